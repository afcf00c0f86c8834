/*
 * Drives the real message boxes of ConnectionsBackupAlerts from inside their own modal loops.
 * answerNextMessageBox polls every 5 ms for the active modal widget. Once a visible QMessageBox is
 * there, it stops polling, schedules the timer's deletion and hands the box to a callback that
 * records what was shown and clicks a button, which lets the blocking call under test return with
 * that answer. Each test arms the answer before the blocking call, since the box exists only while
 * that call runs.
 */
#include "connection/ConnectionsBackupAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Answers the next application-modal message box as soon as it is shown.
void answerNextMessageBox(std::function<void(QMessageBox &)> answer)
{
    // The timer has no parent and frees itself with deleteLater once it has found a box; if no box
    // ever appears, it keeps polling.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The modal widget may be set before the box is shown, or may be another kind of dialog,
        // so polling goes on until a visible message box is there.
        if (!box || !box->isVisible())
            return;
        // Stopping before answering keeps a later tick from answering the same box a second time.
        timer->stop();
        timer->deleteLater();
        answer(*box);
    });
    timer->start(5);
}

// Returns the first button whose text matches exactly, or nullptr when none does; callers
// dereference the result without checking.
QAbstractButton *buttonTitled(QMessageBox &box, const QString &title)
{
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

} // namespace

TEST(ConnectionsBackupAlerts, ConfirmReportsTheButtonAndTheCheckbox)
{
    ConnectionsBackupAlerts alerts;
    // Runs once clicking Import and once clicking Cancel; both runs tick the checkbox first, so
    // the checkbox state must be reported whichever button ends the box.
    for (const bool import : {true, false}) {
        QString shownText, shownInformative;
        Qt::WindowModality modality = Qt::NonModal;
        answerNextMessageBox([&](QMessageBox &box) {
            shownText = box.text();
            shownInformative = box.informativeText();
            modality = box.windowModality();
            // Rejecting ends the modal loop, so the test fails instead of hanging.
            if (!box.checkBox()) {
                ADD_FAILURE() << "no checkbox";
                box.reject();
                return;
            }
            EXPECT_FALSE(box.checkBox()->isChecked());
            EXPECT_EQ(box.checkBox()->text(), "Replace all");
            // The cast lets the default QPushButton be compared with the QAbstractButton that
            // buttonTitled returns.
            EXPECT_EQ(static_cast<QAbstractButton *>(box.defaultButton()), buttonTitled(box, "Import"));
            box.checkBox()->setChecked(true);
            buttonTitled(box, import ? "Import" : "Cancel")->click();
        });
        bool checked = false;
        const bool answer =
            alerts.confirm("Question", "Details", "Import", "Cancel", "Replace all", &checked);
        EXPECT_EQ(answer, import);
        EXPECT_TRUE(checked);
        EXPECT_EQ(shownText, "Question");
        EXPECT_EQ(shownInformative, "Details");
        EXPECT_EQ(modality, Qt::ApplicationModal);
    }
}

// Work done is told as information, trouble as a warning.
TEST(ConnectionsBackupAlerts, AlertHasOneOkButtonAndTheIconOfItsStyle)
{
    using Style = ConnectionsBackupPrompt::AlertStyle;
    // Pairs each alert style with the icon its box must carry.
    const struct {
        Style style;
        QMessageBox::Icon icon;
    } cases[] = {{Style::Information, QMessageBox::Information}, {Style::Warning, QMessageBox::Warning}};
    for (const auto &c : cases) {
        ConnectionsBackupAlerts alerts;
        int buttons = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerNextMessageBox([&](QMessageBox &box) {
            buttons = int(box.buttons().size());
            icon = box.icon();
            buttonTitled(box, "OK")->click();
        });
        alerts.showAlert(c.style, "Done", "All stored.");
        EXPECT_EQ(buttons, 1);
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(ConnectionsBackupAlerts, CancelSheetsRejectsWindowModalDialogs)
{
    QMainWindow window;
    window.show();
    auto *sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    QSignalSpy rejected(sheet, &QDialog::rejected);
    sheet->open();
    ASSERT_TRUE(sheet->isVisible());

    // A temporary is enough. The call must reject the open window-modal dialog, emitting rejected
    // exactly once and hiding it, while the main window stays shown.
    ConnectionsBackupAlerts().cancelSheets();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(window.isVisible());
}

// The first choice is the default and what closing the alert answers.
TEST(ConnectionsBackupAlerts, ChooseAnswersTheClickedButtonAndTheFirstOnEscape)
{
    ConnectionsBackupAlerts alerts;
    const QStringList buttons{"Keep", "Replace", "Add"};
    // clicked runs from -1 to 2. Here -1 stands for pressing Escape, whose answer std::max(0,
    // clicked) expects to be 0, the first button.
    for (int clicked = -1; clicked < int(buttons.size()); ++clicked) {
        Qt::WindowModality modality = Qt::NonModal;
        answerNextMessageBox([&](QMessageBox &box) {
            modality = box.windowModality();
            EXPECT_EQ(static_cast<QAbstractButton *>(box.defaultButton()), buttonTitled(box, "Keep"));
            if (clicked < 0)
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                buttonTitled(box, buttons[clicked])->click();
        });
        EXPECT_EQ(alerts.choose("Question", "Details", buttons), std::max(0, clicked));
        EXPECT_EQ(modality, Qt::ApplicationModal);
    }
}
