// Questions and error messages on a real desktop with openbox take the keyboard as they open, so
// that Return and Escape answer them without a click: a question sheet on a document window, a plain
// message box opened on a window, and one that opens while another window has the keyboard.
#include "DesktopChild.h"
#include "WaitFor.h"

#include "kit/AdvancedWindow.h"
#include "kit/DocumentAlertSheet.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

class DialogKeyboardUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!DesktopChild::isChild())
            return;
        window.setCentralWidget(new QPlainTextEdit);
        window.setWindowTitle(QStringLiteral("Document"));
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        ASSERT_WAIT_FOR(QApplication::activeWindow() == &window);
        ASSERT_WAIT_FOR_MS(DesktopChild::focusedWindow() == window.winId(), 20000);
    }

    // The dialog, once it is shown and the desktop gives it the keyboard.
    void waitForKeyboard(QWidget *dialog)
    {
        ASSERT_WAIT_FOR(dialog->isVisible());
        ASSERT_WAIT_FOR_MS(DesktopChild::focusedWindow() == dialog->winId(), 20000);
    }

    AdvancedWindow window;
};

// The keys and the answer each gives; the sheet opens from a timer, as a queued alert does.
struct Answer {
    const char *keys;
    int index;
};

} // namespace

TEST_F(DialogKeyboardUnderXTest, ReturnAndEscapeAnswerAQuestionSheet)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    for (const Answer answer : {Answer{"Return", 0}, Answer{"Escape", 2}}) {
        SCOPED_TRACE(answer.keys);
        int answered = -1;
        QMessageBox *sheet = nullptr;
        QTimer::singleShot(50, &window, [&] {
            sheet = DocumentAlertSheet::begin(&window, "Commit the changes?", "They are not committed yet.",
                                              {"Commit", "Rollback", "Cancel"}, 2,
                                              [&](int index) { answered = index; });
        });
        ASSERT_WAIT_FOR(sheet != nullptr);
        ASSERT_NO_FATAL_FAILURE(waitForKeyboard(sheet));
        ASSERT_TRUE(DesktopChild::key(answer.keys));
        ASSERT_WAIT_FOR(answered != -1);
        EXPECT_EQ(answered, answer.index);
    }
}

// A message box of another part of the program, opened on the window without asking for the keyboard.
TEST_F(DialogKeyboardUnderXTest, AMessageBoxOpenedOnAWindowTakesTheKeyboard)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Critical, "Recycle bin", "The object could not be purged.",
                                QMessageBox::Ok, &window);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    bool closed = false;
    QObject::connect(box, &QMessageBox::finished, [&] { closed = true; });
    QTimer::singleShot(50, box, [box] { box->open(); });
    ASSERT_NO_FATAL_FAILURE(waitForKeyboard(box));
    ASSERT_TRUE(DesktopChild::key("Return"));
    ASSERT_WAIT_FOR(closed);
}

// The questions of a quit come one document after another: the second opens on a window that does
// not have the keyboard, and must take it all the same.
TEST_F(DialogKeyboardUnderXTest, AQuestionOnAWindowBehindTakesTheKeyboard)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    AdvancedWindow other;
    other.setCentralWidget(new QPlainTextEdit);
    other.setWindowTitle(QStringLiteral("Other document"));
    other.resize(600, 400);
    // The desktop may give a window the keyboard when it maps it: let that happen first, so that the
    // document's window taking it back is not undone behind the test's back.
    other.show();
    other.activateWindow();
    ASSERT_WAIT_FOR_MS(DesktopChild::focusedWindow() == other.winId(), 20000);
    window.activateWindow();
    ASSERT_WAIT_FOR_MS(DesktopChild::focusedWindow() == window.winId(), 20000);
    int answered = -1;
    QMessageBox *sheet = nullptr;
    QTimer::singleShot(50, &other, [&] {
        sheet = DocumentAlertSheet::begin(&other, "Commit the changes?", "", {"Commit", "Rollback", "Cancel"},
                                          2, [&](int index) { answered = index; });
    });
    ASSERT_WAIT_FOR(sheet != nullptr);
    ASSERT_NO_FATAL_FAILURE(waitForKeyboard(sheet));
    ASSERT_TRUE(DesktopChild::key("Escape"));
    ASSERT_WAIT_FOR(answered != -1);
    EXPECT_EQ(answered, 2);
}

// A question that belongs to no window (the application asks it) is a window of its own.
TEST_F(DialogKeyboardUnderXTest, AQuestionOfTheApplicationTakesTheKeyboard)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    int answered = -1;
    QMessageBox *alert = nullptr;
    QTimer::singleShot(50, &window, [&] {
        alert = DocumentAlertSheet::begin(nullptr, "Quit now?", "", {"Quit", "Cancel"}, 1,
                                          [&](int index) { answered = index; });
    });
    ASSERT_WAIT_FOR(alert != nullptr);
    ASSERT_NO_FATAL_FAILURE(waitForKeyboard(alert));
    ASSERT_TRUE(DesktopChild::key("Return"));
    ASSERT_WAIT_FOR(answered != -1);
    EXPECT_EQ(answered, 0);
}
