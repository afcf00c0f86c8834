// The browser's drop targets during a grid drag, switched by the grid's announcements, also for a
// browser taken on while the drag lasts.
#include "BrowserTestSupport.h"

#include "browser/BrowserElementStore.h"
#include "browser/BrowserGridDragMode.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/GridDrags.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
class BrowserGridDragModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setObject(5, PreferenceKey::browser_recent_count);
        // Both browsers are set up the same way, each reset from its root with resources in a
        // temporary folder, so either one can be the browser the mode drives.
        for (BrowserFixture *fixture : {&first, &second}) {
            fixture->browser->addObjects("HR", "TABLE", {"Customers", "Orders"});
            fixture->root->setFullyLoaded("HR");
            fixture->browser->setSimilarTables({{"HR", "Customers"}});
            fixture->controller->setResourceFolder(resources.path());
            fixture->controller->resetBrowserFromRoot();
        }
        dragged = std::make_shared<Filter>();
        // The dragged filter refers to the Orders element found in the first browser's data store.
        dragged->setElement(
            first.controller->dataBrowserElementStore()->findElementInStoreWithName("Orders", "HR"));
        dragged->setColumnName("CUSTOMER_ID");
    }

    // Records the begin, began and end callbacks in the order they run.
    BrowserGridDragMode::Steps recordingSteps()
    {
        return {[this] { steps << "beginning"; }, [this] { steps << "began"; }, [this] { steps << "ended"; }};
    }

    // Posts with no sender on the default center, as a grid announcement does.
    static void announce(const QString &name, const QVariantMap &userInfo = {})
    {
        NotificationCenter::defaultCenter().postNotification(name, nullptr, userInfo);
    }

    QTemporaryDir resources;
    BrowserFixture first;
    BrowserFixture second;
    FilterPtr dragged;
    // Read by the mode's provider each time it is called, so a test can switch browsers halfway
    // through.
    BrowserController *browser = nullptr;
    QStringList steps;
};

TEST_F(BrowserGridDragModeTest, TheGridsAnnouncementsSwitchTheTargetsOnAndOff)
{
    browser = first.controller.get();
    BrowserGridDragMode mode([this] { return browser; }, recordingSteps());

    // An end without a drag is nobody's business.
    announce(GridDrags::endedDragNotification);
    EXPECT_TRUE(steps.isEmpty());

    // The filter comes as its archive or as itself.
    for (const QVariant &filter : {QVariant(dragged->archive()), QVariant::fromValue(dragged)}) {
        steps.clear();
        announce(GridDrags::beganDragNotification, {{"filter", filter}});
        EXPECT_TRUE(mode.active());
        ASSERT_TRUE(first.controller->temporaryBrowserElementStore());
        EXPECT_EQ(first.controller->activeElementStore(), first.controller->temporaryBrowserElementStore());
        announce(GridDrags::endedDragNotification);
        EXPECT_FALSE(mode.active());
        EXPECT_EQ(first.controller->temporaryBrowserElementStore(), nullptr);
        EXPECT_EQ(steps, (QStringList{"beginning", "began", "ended"}));
    }

    // An announcement without a filter begins nothing.
    steps.clear();
    // A begin announcement without a filter key leaves the mode inactive and runs no step.
    announce(GridDrags::beganDragNotification);
    EXPECT_FALSE(mode.active());
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(BrowserGridDragModeTest, ABrowserTakenOnDuringTheDragOffersItsTargets)
{
    browser = nullptr;
    BrowserGridDragMode mode([this] { return browser; }, recordingSteps());
    // Without a browser the drag is still followed.
    mode.begin(dragged);
    EXPECT_TRUE(mode.active());

    browser = second.controller.get();
    // The targets appear in the newly taken browser, and the first browser never gets any.
    mode.browserChanged();
    EXPECT_TRUE(second.controller->temporaryBrowserElementStore());
    EXPECT_EQ(first.controller->temporaryBrowserElementStore(), nullptr);

    mode.end();
    EXPECT_EQ(second.controller->temporaryBrowserElementStore(), nullptr);
    // After the drag a new browser is left as it is.
    browser = first.controller.get();
    // Once the drag is over, a browser change adds no store and runs no step, so only one round of
    // steps is recorded.
    mode.browserChanged();
    EXPECT_EQ(first.controller->temporaryBrowserElementStore(), nullptr);
    EXPECT_EQ(steps, (QStringList{"beginning", "began", "ended"}));
}

TEST_F(BrowserGridDragModeTest, AGoneModeNoLongerListens)
{
    browser = first.controller.get();
    {
        // The mode is destroyed at the end of this scope, so the announcement below reaches no
        // observer of it.
        BrowserGridDragMode mode([this] { return browser; }, recordingSteps());
    }
    announce(GridDrags::beganDragNotification, {{"filter", dragged->archive()}});
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(first.controller->temporaryBrowserElementStore(), nullptr);
}
} // namespace
