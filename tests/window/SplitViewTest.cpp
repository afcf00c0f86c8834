/*
 * Tests the main and content split views and the controller that joins them: divider limits,
 * showing and collapsing sides with and without animation, how a resize is shared out, saving the
 * collapse state per tab, defaults taken from user preferences, and swapping the centre view. Each
 * test builds its own view. SetUp first turns on both startup panel preferences, so a main view
 * given its default state shows both sides at 220 pixels. Notifications are counted with
 * PostCounter, which observes one name on the default center for exactly as long as it lives.
 */
#include "WaitFor.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "window/ContentSplitView.h"
#include "window/MainSplitView.h"
#include "window/SplitViewController.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Counts the posts of one notification name while alive.
struct PostCounter {
    // The callback holds this, so posts are counted on this very object. No object is passed to
    // the observer, only the name.
    explicit PostCounter(const QString &name)
        : id(NotificationCenter::defaultCenter().addObserver(name, nullptr,
                                                             [this](const Notification &) { ++count; }))
    {
    }
    // Removing the observer here means the callback never runs after count is gone.
    ~PostCounter() { NotificationCenter::defaultCenter().removeObserver(id); }
    NotificationCenter::ObserverId id;
    int count = 0;
};

class SplitViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These preferences live in the shared defaults, so every test starts with them set. A
        // test that wants a different default sets it after SetUp.
        UserDefaults::standard().setObject(true, "startWithBrowserPanel");
        UserDefaults::standard().setObject(true, "startWithInfoPanel");
    }
    // A main split view of the given width with both sides visible at their defaults.
    std::unique_ptr<MainSplitView> shownMainSplitView(int width)
    {
        // The view is resized and exposed before setDefaultInterfaceState, so the defaults are
        // laid out in a real frame of the given width. A failed expose is reported, but the view
        // is still returned.
        auto view = std::make_unique<MainSplitView>();
        view->resize(width, 400);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->setDefaultInterfaceState();
        return view;
    }
};

TEST_F(SplitViewTest, DividerLimitsKeepMinimumSizes)
{
    auto view = shownMainSplitView(1000);
    // With the defaults, A and B take 220 pixels each and the centre gets 1000 − 440 − two
    // handles.
    ASSERT_EQ(view->extentOf(view->viewA()), 220);
    ASSERT_EQ(view->extentOf(view->viewB()), 220);
    // proposed is the position a drag asks for. Divider 0 lies between A and the centre, and
    // divider 1 between the centre and B. expected is the position the view allows. The table
    // implies these minimums: A at least 200, centre at least 300, B at least 200.
    struct Case {
        double proposed;
        int divider;
        int expected;
    };
    // Read from the view because the expectations for divider 1 that are measured from A's side
    // include one handle.
    const int handle = view->handleWidth();
    const Case cases[] = {
        {150.7, 0, 200},              // below minimum A
        {300.9, 0, 300},              // rounded down, inside the limits
        {700, 0, 1000 - 220 - 300},   // centre keeps its minimum: 480
        {900, 1, 1000 - 200},         // B keeps its minimum
        {400, 1, 220 + 300 - handle}, // centre keeps its minimum behind A
        {42, 5, 42},                  // no such divider: unchanged
    };
    for (const Case &c : cases)
        EXPECT_EQ(view->constrainSplitPosition(c.proposed, c.divider), c.expected)
            << "proposed " << c.proposed << " divider " << c.divider;

    // Once A is collapsed without animation, the lower bound for divider 1 is the centre minimum
    // alone: 0 + 300 − handle.
    view->setViewAEnabled(false, false);
    EXPECT_EQ(view->constrainSplitPosition(100, 1), 300 - handle) << "a collapsed A counts as 0";
}

TEST_F(SplitViewTest, EnablingAVisibleSidePostsButChangesNothing)
{
    auto view = shownMainSplitView(1000);
    // The counters are created after the view is set up, so only posts from the calls below are
    // counted.
    PostCounter a("MainSplitViewABecameVisible");
    PostCounter updates("SplitViewUpdates");
    // A is already shown, so the only effect expected is the became-visible post: no animation
    // starts and SplitViewUpdates is not posted.
    view->setViewAEnabled(true);
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(updates.count, 0);
    view->setViewAEnabled(true, true);
    EXPECT_EQ(a.count, 1) << "the variant with an animate flag does not post";
}

TEST_F(SplitViewTest, CollapseAnimatesAndIgnoresASecondToggle)
{
    auto view = shownMainSplitView(1000);
    PostCounter updates("SplitViewUpdates");
    // The one-argument call animates the collapse of B. While the animation runs, both calls below
    // are expected to be ignored, so B ends collapsed and A stays shown.
    view->setViewBEnabled(false);
    ASSERT_TRUE(view->isAnimating());
    view->setViewBEnabled(true);
    view->setViewAEnabled(false);
    EXPECT_TRUE(view->viewAEnabled()) << "a toggle during the animation is ignored";
    ASSERT_WAIT_FOR(!view->isAnimating());
    EXPECT_FALSE(view->viewBEnabled());
    // SplitViewUpdates is posted once for the whole collapse, not once per frame.
    EXPECT_EQ(updates.count, 1);
    // The splitter lays its panes out anew when the hidden pane's layout request comes round.
    ASSERT_WAIT_FOR_EQ(
        view->extentOf(view->viewA()) + view->extentOf(view->viewCenter()) + view->handleWidth(), 1000);

    // Showing B again animates it back to the 220 pixels it had before the collapse.
    view->setViewBEnabled(true);
    ASSERT_WAIT_FOR(!view->isAnimating());
    EXPECT_TRUE(view->viewBEnabled());
    EXPECT_EQ(view->extentOf(view->viewB()), 220) << "expands back to its former extent";
}

TEST_F(SplitViewTest, ResizeGoesToTheCentreUntilItReachesItsMinimum)
{
    auto view = shownMainSplitView(1000);
    // Growing from 1000 to 1200 gives all 200 extra pixels to the centre, and the sides keep 220.
    view->resize(1200, 400);
    EXPECT_EQ(view->extentOf(view->viewA()), 220);
    EXPECT_EQ(view->extentOf(view->viewB()), 220);
    EXPECT_TRUE(view->isGrowing());
    // At 700 wide the centre gets 700 − 440 − two handles, which is under its 300 minimum. On this
    // step the sides still keep 220.
    view->resize(700, 400);
    EXPECT_FALSE(view->isGrowing());
    EXPECT_EQ(view->extentOf(view->viewA()), 220) << "centre still took the change";
    // Now the centre is below its minimum: the sides give way, but only above their minimums.
    EXPECT_TRUE(view->shouldAdjustSizeOfSubview(view->viewA()));
    EXPECT_FALSE(view->shouldAdjustSizeOfSubview(view->viewCenter()));
    // Shrinking further while the centre is already below its minimum takes width from A.
    view->resize(650, 400);
    EXPECT_LT(view->extentOf(view->viewA()), 220);
}

TEST_F(SplitViewTest, CollapseStateIsSavedPerTabAndRestored)
{
    auto view = shownMainSplitView(1000);
    // Divider 0 at 300 gives A 300 pixels. This differs from the default, so a restored position
    // can be told apart from a reset one.
    view->setPosition(300, 0);
    ASSERT_EQ(view->extentOf(view->viewA()), 300);
    QVariantMap tab1;
    // The test reads only the collapse flags stored under MainSplitView1 and MainSplitView2.
    view->encodeInferfaceState(tab1);
    EXPECT_EQ(tab1.value("MainSplitView1").toBool(), false);

    view->setViewBEnabled(false, false);
    QVariantMap tab2;
    view->encodeInferfaceState(tab2);
    EXPECT_EQ(tab2.value("MainSplitView2").toBool(), true);

    // Decoding into the same 1000-pixel frame brings back B shown and the divider at 300.
    view->decodeInferfaceState(tab1);
    EXPECT_TRUE(view->viewBEnabled());
    EXPECT_EQ(view->extentOf(view->viewA()), 300) << "same frame: saved positions come back";
    view->decodeInferfaceState(tab2);
    EXPECT_FALSE(view->viewBEnabled());

    // After a resize to 1100 the saved positions no longer apply, and the dividers return to 220.
    // The collapse state still comes from the archive.
    view->resize(1100, 400);
    view->decodeInferfaceState(tab1);
    EXPECT_TRUE(view->viewBEnabled());
    EXPECT_EQ(view->extentOf(view->viewA()), 220) << "another frame: dividers at their defaults";
}

TEST_F(SplitViewTest, DefaultStateFollowsThePreferencesButTheContentViewHidesBoth)
{
    // Set after SetUp, so only the info panel default is off. The main view then starts with A
    // shown and B hidden.
    UserDefaults::standard().setObject(false, "startWithInfoPanel");
    auto main = shownMainSplitView(1000);
    EXPECT_TRUE(main->viewAEnabled());
    EXPECT_FALSE(main->viewBEnabled());

    // The content view ignores both preferences and starts with its upper and lower panes hidden.
    ContentSplitView content;
    content.resize(600, 800);
    content.show();
    content.setDefaultInterfaceState();
    EXPECT_FALSE(content.viewAEnabled());
    EXPECT_FALSE(content.viewBEnabled());
}

TEST_F(SplitViewTest, ContentViewSwapsTheCentrePane)
{
    MainSplitView main;
    auto *content = new ContentSplitView;
    // Index 1 puts the content split view in the centre slot, as the last check confirms.
    main.setView(content, 1);
    SplitViewController controller;
    controller.setMainSplitView(&main);
    controller.setContentSplitView(content);
    main.resize(1000, 600);
    main.show();

    QLabel first("first"), second("second");
    // Setting a content view shows it. The second call passes true, and the view it replaces ends
    // up hidden.
    controller.setContentView(&first);
    EXPECT_EQ(content->contentView(), &first);
    EXPECT_TRUE(first.isVisible());
    controller.setContentView(&second, true);
    EXPECT_EQ(content->contentView(), &second);
    EXPECT_FALSE(first.isVisible());
    // A null view leaves the current one in place.
    controller.setContentView(nullptr);
    EXPECT_EQ(content->contentView(), &second) << "a null view is only logged";
    EXPECT_EQ(main.viewCenter(), content);
}

} // namespace
