// A resizable step wizard: it opens with room for its largest page, keeps its size from step to
// step, and every page takes the room the window has, at once and after the user resized it.
#include "kit/AssistantWindowController.h"
#include "kit/AssistantWindowControllerDelegate.h"
#include "kit/AssistantWindowSubViewController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// PrintTo sits in Qt's namespace so googletest finds it by argument-dependent lookup and prints a
// failing QSize as width x height.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << "x" << size.height();
}
QT_END_NAMESPACE

namespace
{

// A page that asks for a size and needs a smaller one.
class SizedView : public QWidget
{
public:
    // Both hints are fixed, so each page's requested and minimum sizes are known numbers in every
    // test.
    SizedView(QSize hint, QSize minimum) : hint_(hint), minimum_(minimum) {}
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return minimum_; }

private:
    QSize hint_, minimum_;
};

struct SizedPage : AssistantWindowSubViewController {
    // The page owns its view; the QPointer turns null if Qt deletes the widget first, and deleting
    // null does nothing.
    SizedPage(QSize hint, QSize minimum) : widget(new SizedView(hint, minimum)) {}
    ~SizedPage() override { delete widget.data(); }
    QWidget *view() override { return widget; }
    void updateInterface() override {}
    QPointer<QWidget> widget;
};

struct Assistant : AssistantWindowControllerDelegate {
    // Page identifiers are the vector's indexes as strings: "0", "1" and "2".
    std::vector<std::unique_ptr<SizedPage>> pages;

    void add(QSize hint, QSize minimum = QSize(100, 80))
    {
        pages.push_back(std::make_unique<SizedPage>(hint, minimum));
    }
    QString titleForAssistantWindowController(AssistantWindowController *) override { return "Import"; }
    QStringList pageIdentifiersForAssistantWindowController(AssistantWindowController *) override
    {
        QStringList ids;
        for (size_t i = 0; i < pages.size(); ++i)
            ids << QString::number(i);
        return ids;
    }
    QString nameForPageIdentifier(const QString &id, AssistantWindowController *) override
    {
        return "Step " + id;
    }
    AssistantWindowSubViewController *viewControllerForPageIdentifier(const QString &id,
                                                                      AssistantWindowController *) override
    {
        // Converts the identifier back to an index; pages keeps ownership of the returned
        // controller.
        return pages[id.toUInt()].get();
    }
    // Every move and cancel is allowed and auto skip is off, so navigation never depends on the
    // delegate.
    bool canNavigateToPageIdentifier(const QString &, AssistantWindowController *) override { return true; }
    bool canMoveForwardForAssistantWindowController(AssistantWindowController *) override { return true; }
    bool canMoveBackwardForAssistantWindowController(AssistantWindowController *) override { return true; }
    bool canCancelAssistantWindowController(AssistantWindowController *) override { return true; }
    QString titleForForwardButtonForAssistantWindowController(AssistantWindowController *) override
    {
        return "Next";
    }
    void cancelledAssistantWindowController(AssistantWindowController *) override {}
    bool forwardButtonCancelsAssistantWindowController(AssistantWindowController *) override { return false; }
    bool supportAutoSkipForAssistantWindowController(AssistantWindowController *) override { return false; }
    QString autoSkipPreferenceKeyForAssistantWindowController(AssistantWindowController *) override
    {
        return {};
    }
    bool supportAutoSkipForPageIdentifier(const QString &, AssistantWindowController *) override
    {
        return false;
    }
};

class ResizableAssistantWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pages ask for 300 x 200, 560 x 400 and 200 x 150. Only the second has a minimum
        // above the default 100 x 80: 540 x 300.
        assistant.add(QSize(300, 200));
        assistant.add(QSize(560, 400), QSize(540, 300));
        assistant.add(QSize(200, 150));
        wizard.setDelegate(&assistant);
        // The room equals the largest page's hint, so every page is expected to get exactly 560 x
        // 400.
        wizard.setResizable(room);
        // The document is the sheet's parent window, shown before any sheet runs.
        document.resize(900, 700);
        document.show();
    }
    QWidget *page() { return wizard.currentViewController()->view(); }

    const QSize room{560, 400};
    Assistant assistant;
    QWidget document;
    // Members are destroyed in reverse order, so the wizard goes first and its delegate and pages
    // outlive it.
    AssistantWindowController wizard;
};

// Checked right after each step, before anything else runs: a page never waits for its room.
TEST_F(ResizableAssistantWindowTest, EveryStepHasTheRoomOfTheLargestPage)
{
    wizard.runAsSheet(&document);
    // The first page asks for only 300 x 200 but gets the full room at once.
    EXPECT_EQ(page()->size(), room) << "the first page, smaller than the largest";
    const QSize window = wizard.size();
    for (int step = 1; step < 3; ++step) {
        SCOPED_TRACE(step);
        wizard.next();
        EXPECT_EQ(wizard.size(), window);
        EXPECT_EQ(page()->size(), room);
    }
    wizard.previous();
    EXPECT_EQ(page()->size(), room);
}

TEST_F(ResizableAssistantWindowTest, PagesTakeTheRoomTheUserGivesOrTakes)
{
    wizard.runAsSheet(&document);
    const QSize window = wizard.size();
    struct Case {
        const char *what;
        QSize change;
    };
    // Grown by 200 x 150 the page becomes 760 x 550. Shrunk by 20 x 60 it becomes 540 x 340, still
    // above the largest minimum of 540 x 300, so the next page fits without the window growing.
    const Case cases[] = {{"larger", QSize(200, 150)}, {"smaller", QSize(-20, -60)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wizard.resize(window + c.change);
        EXPECT_EQ(page()->size(), room + c.change) << "the page shown";
        wizard.next();
        EXPECT_EQ(wizard.size(), window + c.change);
        EXPECT_EQ(page()->size(), room + c.change) << "the next page";
        // Goes back to the first page so that the next case starts there.
        wizard.previous();
    }
}

// The user made the window small; the next page needs more and the window grows, once.
TEST_F(ResizableAssistantWindowTest, APageThatNeedsMoreRoomGrowsTheWindow)
{
    wizard.runAsSheet(&document);
    wizard.resize(wizard.size() - QSize(40, 120));
    // Taking 40 x 120 off leaves the first page at 520 x 280, less than the second page's minimum
    // of 540 x 300.
    ASSERT_EQ(page()->size(), QSize(520, 280));
    const QSize small = wizard.size();
    wizard.next();
    EXPECT_EQ(page()->size(), QSize(540, 300));
    // The second page is raised to its minimum, 20 points more each way, and the window grows by
    // the same 20 x 20; going back keeps that size.
    EXPECT_EQ(wizard.size(), small + QSize(20, 20));
    wizard.previous();
    EXPECT_EQ(wizard.size(), small + QSize(20, 20)) << "the window keeps its size";
    EXPECT_EQ(page()->size(), QSize(540, 300));
}

TEST_F(ResizableAssistantWindowTest, TheWindowStaysOnTheScreen)
{
    // The room is far beyond any screen: the window must be clamped to the available area, yet the
    // page keeps at least its minimum width.
    wizard.setResizable(QSize(20000, 20000));
    wizard.runAsSheet(&document);
    const QSize screen = document.screen()->availableGeometry().size();
    EXPECT_LE(wizard.width(), screen.width());
    EXPECT_LE(wizard.height(), screen.height());
    EXPECT_GE(page()->width(), page()->minimumSizeHint().width());
}

TEST_F(ResizableAssistantWindowTest, AModalRunOpensWithTheRoomAsWell)
{
    AssistantWindowController modal;
    modal.setDelegate(&assistant);
    modal.setResizable(room);
    QSize shown;
    // The timer fires from inside the modal run. It reads the page size while the window is open,
    // then cancels so that runAsModalWindow returns and the check can run.
    QTimer::singleShot(0, &modal, [&] {
        shown = modal.currentViewController()->view()->size();
        modal.cancel();
    });
    modal.runAsModalWindow();
    EXPECT_EQ(shown, room);
}

} // namespace
