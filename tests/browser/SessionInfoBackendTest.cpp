// A management session in its info panel over the real backend and the test servers: choosing another
// connection's session shows its pages, and its confirmed Cancel action, pressed in the panel, stops
// that connection's running query.
#include "BackendTestSupport.h"
#include "MessageBoxes.h"
#include "SessionRoots.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "browser/IndependentInfoColumnViewController.h"
#include "browser/InfoColumnDataView.h"
#include "browser/InfoColumnViewController.h"
#include "browser/InfoController.h"
#include "browser/InfoControllerDelegate.h"
#include "client/SqlConnectionClient.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Stands in for the document: each session chosen opens a real floating panel.
class PanelOpener : public InfoControllerDelegate
{
public:
    // Always true, so each controller that asks this delegate is told to load its extended info.
    bool infoControllerShouldLoadExtendedInfo(InfoController *) override { return true; }
    void infoHasBeenUpdated(qint64) override {}
    void requestSeparatedViewOfInfoController(std::shared_ptr<InfoController> controller) override
    {
        // The panel gets no parent widget and is shown at once; the assertion after
        // referToManagement in the test relies on this happening before that call returns.
        auto opened = IndependentInfoColumnViewController::create(std::move(controller), nullptr);
        opened->showWithSuggestedOrigin(QPoint(20, 20));
        // Only a weak reference is kept, so TearDown can tell from its expiry that the panel has
        // closed.
        panel = opened;
    }
    qint64 infoControllerNeedsTabLabel(InfoController *) override { return 0; }
    QString infoControllerNeedsActiveConnectionName(InfoController *) override { return "Vorn session test"; }

    // The panel keeps itself alive while open; the test only looks at it.
    std::weak_ptr<IndependentInfoColumnViewController> panel;
};

class SessionInfoBackendTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp does not end this override, so its state has to be checked
        // before going on.
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // Only the PostgreSQL and MySQL parameters are instantiated, so this guards against other
        // targets.
        if (target_.type == "SQLite")
            GTEST_SKIP() << "a SQLite file has no sessions";
        ASSERT_TRUE(startedBackend());
        // Two connections under one name: root_ drives the info column, and other_ is the session
        // that is inspected and whose query gets cancelled.
        root_ = connectedSessionRoot(target_, "Vorn session test");
        other_ = connectedSessionRoot(target_, "Vorn session test");
        ASSERT_TRUE(root_ && other_);
    }

    // The panel is closed and waited on before both sessions end, so it never outlives the
    // connections it shows.
    void TearDown() override
    {
        if (auto panel = opener_.panel.lock())
            panel->performCloseTab(nullptr);
        ASSERT_WAIT_FOR_MS(opener_.panel.expired(), 20000);
        endSessionRoots({root_, other_});
    }

    // The id is read the way the given database type reports it.
    QVariant otherSessionId() { return sessionIdOf(*other_, target_.type); }

    VornRootClientPtr root_;
    VornRootClientPtr other_;
    PanelOpener opener_;
};

TEST_P(SessionInfoBackendTest, TheConfirmedCancelActionStopsTheOtherConnectionsQuery)
{
    const QVariant otherId = otherSessionId();
    // An invalid id means other_'s session could not be found, and nothing below would make sense.
    ASSERT_TRUE(otherId.isValid());
    std::atomic<bool> done{false};
    // done turns true only when executeQuery returns; with a 60 s sleep and a 20 s wait below,
    // returning in time shows the cancel reached it.
    JavaThread sleeper([&] {
        other_->sqlConnection()->executeQuery(
            target_.type == "PostgreSQL" ? "SELECT pg_sleep(60)" : "SELECT SLEEP(60)", {});
        done = true;
    });

    // Shared so the test can later wait for every thread the action registered to go away.
    auto threads = std::make_shared<ThreadController>();
    InfoController column(root_);
    column.setThreadController(threads);
    column.setInfoDelegate(&opener_);
    column.setResourceFolder(qEnvironmentVariable("VORN_BUILD_DIR") + "/share/vorn/resources");
    column.setManagementMode(true);
    // Referring to the other session's id makes the delegate open a floating panel for it.
    column.referToManagement({otherId});
    const std::shared_ptr<IndependentInfoColumnViewController> panel = opener_.panel.lock();
    ASSERT_NE(panel, nullptr);
    const std::shared_ptr<InfoController> info = panel->infoController();
    ASSERT_WAIT_FOR_MS(info->fullyLoaded() && !info->loading(), 20000);
    // Both instantiated databases name the session "Process: <id>".
    EXPECT_EQ(info->name(), "Process: " + otherId.toString());

    // The general page shows the session's own id, and offers its actions.
    const InfoItemSectionPtr general = info->findSection(InfoItemSection::General);
    ASSERT_NE(general, nullptr);
    QStringList lines;
    // Each item of the general section is flattened to "name=value" so the id row can be found
    // whatever group holds it.
    for (const InfoItemGroup &group : general->groups)
        for (const InfoItem &item : group.items)
            lines << item.name + "=" + item.value;
    // PostgreSQL labels the id row "Process", MySQL "Id".
    EXPECT_TRUE(lines.contains((target_.type == "PostgreSQL" ? "Process=" : "Id=") + otherId.toString()))
        << lines.join(", ").toStdString();

    // The Cancel action's button in the panel, confirmed in its sheet.
    InfoColumnDataView *cancel = nullptr;
    // The first row carrying a valid action is taken as Cancel; the !cancel check keeps that first
    // match on every poll.
    VORN_WAIT_UNTIL(([&] {
                        for (InfoColumnDataView *row : panel->viewController()->dataViews())
                            if (row && row->referingAction().isValid() && !cancel)
                                cancel = row;
                        return cancel != nullptr;
                    }()),
                    10000);
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(cancel->referButton(), nullptr);
    cancel->referButton()->click();
    ASSERT_WAIT_FOR(MessageBoxes::visible() != nullptr);
    QMessageBox *confirm = MessageBoxes::visible();
    // The first button of the confirmation sheet is taken as the confirming one.
    confirm->buttons().value(0)->click();
    ASSERT_WAIT_FOR_MS(done.load(), 20000);
    sleeper.join();
    // A message box still showing after the query ended would be the action's failure report.
    EXPECT_EQ(MessageBoxes::visible(), nullptr) << "the action was reported as failed";
    // Waits for the action's threads to unregister before the panel is closed.
    ASSERT_WAIT_FOR_MS(threads->numberOfRegisteredThreads(true) == 0, 20000);
    panel->performCloseTab(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Databases, SessionInfoBackendTest, ::testing::Values("PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });
} // namespace
