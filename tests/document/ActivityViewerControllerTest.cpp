// The activity viewer panel over a fake activity singleton: polling, rows kept per connection, the
// summary and the stop buttons.
#include "document/ActivityViewerController.h"
#include "client/VornActivityClient.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include "WaitFor.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>

namespace
{

// Stands in for the backend's activity list. set() replaces the entries and raises the change
// flag, which changed() reports once and then clears.
class FakeActivityClient : public VornActivityClient
{
public:
    bool changed() override { return std::exchange(changedFlag, false); }
    QVariantList rootSettings(bool includeParents) override
    {
        // polls and askedIncludeParents let tests see how often the list was read and with which
        // argument.
        ++polls;
        askedIncludeParents = includeParents;
        return entries;
    }
    qint64 connectedCount() override { return connected; }
    qint64 activeCount() override { return active; }

    void set(QVariantList list)
    {
        entries = std::move(list);
        changedFlag = true;
    }

    QVariantList entries;
    bool changedFlag = false;
    int polls = 0;
    bool askedIncludeParents = false;
    qint64 connected = 0;
    qint64 active = 0;
};

QVariant entry(qint64 uid, const QString &state, const QVariantMap &more = {})
{
    QVariantMap settings{{"uid", uid}, {"state", state}};
    settings.insert(more);
    return QVariantMap{{"settings", settings}};
}

class ActivityViewerControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test, so the preference starts true even after an earlier test turned
        // it off.
        UserDefaults::standard().setObject(true, PreferenceKey::activity_viewer_show_inactive);
    }

    // The activity view of the row at index, in the order in which the viewer keeps its states.
    ActivityView *row(int index) const { return viewer.documentStates().at(index).activityView; }

    std::shared_ptr<FakeActivityClient> source = std::make_shared<FakeActivityClient>();
    // The lookup never finds a document, so no row has a document behind it.
    ActivityViewerController viewer{source, [](const QVariant &) -> VornDocument * { return nullptr; }};
};

TEST_F(ActivityViewerControllerTest, ActivatingPollsAtOnceThenOnlyOnChanges)
{
    source->set({entry(1, "IDLE", {{"connectionInfo", "SQLite a.db"}})});
    source->connected = 1;
    // Activation reads the list at once, without waiting for the first tick, and leaves the 100 ms
    // timer running.
    viewer.activate();
    EXPECT_EQ(source->polls, 1);
    EXPECT_TRUE(viewer.isOpen());
    EXPECT_TRUE(viewer.timer().isActive());
    EXPECT_EQ(viewer.timer().interval(), 100);
    // The summary takes its numbers from connected and active, here 1 and 0.
    EXPECT_EQ(viewer.connectionSummary()->text(), "Connections: 1 (0 active)");

    // Several ticks without a change read nothing (the viewer hears each tick before this counter).
    source->changedFlag = false;
    int ticks = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&viewer.timer(), &QTimer::timeout, [&ticks] { ++ticks; });
    ASSERT_WAIT_FOR(ticks >= 3);
    QObject::disconnect(counting);
    EXPECT_EQ(source->polls, 1);

    source->active = 1;
    // Raising active together with a new list lets the next tick poll once and redraw both the row
    // and the summary.
    source->set({entry(1, "EXECUTING_QUERY", {{"activity", "SELECT pg_sleep(5)"}})});
    ASSERT_WAIT_FOR_EQ(source->polls, 2);
    EXPECT_EQ(row(0)->statusLabel()->text(), "Executing SQL statement…");
    EXPECT_EQ(row(0)->messageLabel()->text(), "SELECT pg_sleep(5)");
    // The progress bar shows for the executing row even though no progress value was given.
    EXPECT_FALSE(row(0)->progress()->isHidden());
    EXPECT_EQ(viewer.connectionSummary()->text(), "Connections: 1 (1 active)");

    viewer.close();
    EXPECT_FALSE(viewer.isOpen());
    EXPECT_FALSE(viewer.timer().isActive());
    EXPECT_EQ(viewer.documentStates().size(), 1); // a closed viewer keeps its rows
}

TEST_F(ActivityViewerControllerTest, TheInactivePreferenceChoosesTheBackendsList)
{
    // runUpdate reads the list although no change was raised. With show-inactive on it asks
    // without parents, and turning the preference off makes the argument true.
    viewer.runUpdate();
    EXPECT_FALSE(source->askedIncludeParents);
    UserDefaults::standard().setObject(false, PreferenceKey::activity_viewer_show_inactive);
    viewer.runUpdate();
    EXPECT_TRUE(source->askedIncludeParents);
}

TEST_F(ActivityViewerControllerTest, RowsAreKeptPerConnectionAndVanishWithIt)
{
    // Child 3 of parent 1 is placed right under it, so the rows are 1, 3, 2.
    source->set({entry(1, "IDLE"), entry(2, "IDLE"), entry(3, "CHECK_META_DATA", {{"parentUid", 1}})});
    viewer.runUpdate();
    ASSERT_EQ(viewer.documentStates().size(), 3);
    EXPECT_EQ(row(1)->uid(), 3); // the child under its parent
    // A QPointer turns null when its view is deleted, which shows whether a row was kept or
    // dropped.
    QPointer<ActivityView> first = row(0);
    QPointer<ActivityView> child = row(1);
    QPointer<ActivityView> second = row(2);

    // Connection 3 is gone and connection 1 has changed state. The surviving rows keep their
    // views.
    source->set({entry(1, "EXECUTING_QUERY"), entry(2, "IDLE")});
    viewer.runUpdate();
    ASSERT_EQ(viewer.documentStates().size(), 2);
    EXPECT_EQ(row(0), first.data()); // reused, not rebuilt
    EXPECT_EQ(row(1), second.data());
    // The dropped row's view is not gone at once, hence the wait.
    ASSERT_WAIT_FOR(child.isNull());
}

TEST_F(ActivityViewerControllerTest, RowsWithoutADocumentCannotStop)
{
    // Uid 2 hangs under 1, and uid 3 names parent 77, which is not listed. Both still get helper
    // rows.
    source->set({entry(1, "IDLE"), entry(2, "CHECK_META_DATA", {{"parentUid", 1}}),
                 entry(3, "CHECK_META_DATA", {{"parentUid", 77}})});
    viewer.runUpdate();
    ASSERT_EQ(viewer.documentStates().size(), 3);
    // A top-level connection gets a full row with a disabled stop button.
    ASSERT_NE(row(0)->stopButton(), nullptr);
    // The button exists but is disabled, because no document was found for this row.
    EXPECT_FALSE(row(0)->stopButton()->isEnabled());
    EXPECT_EQ(row(0)->statusLabel()->text(), "Not connected");
    EXPECT_EQ(row(0)->messageLabel()->text(), "Idle");
    EXPECT_TRUE(row(0)->progress()->isHidden());
    // Helper connections have none.
    EXPECT_EQ(row(1)->stopButton(), nullptr);
    EXPECT_EQ(row(2)->stopButton(), nullptr);

    // A helper that is listed as a connection of its own gets a full row.
    source->set({entry(1, "IDLE"), entry(2, "IDLE")});
    viewer.runUpdate();
    // Uid 2, now listed without a parent, gains a stop button on the next update.
    ASSERT_NE(row(1)->stopButton(), nullptr);
}

} // namespace
