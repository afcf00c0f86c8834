// The recycle bin over the fake backend: the controller's actions with their reservations, listings and
// failures, and the sheet's outline, buttons and questions.
#include "BrowserTestSupport.h"
#include "FakeVornRootClient.h"
#include "WaitFor.h"

#include "browser/RecycleBinViewController.h"
#include "browser/RecyclebinController.h"
#include "browser/RecyclebinControllerDelegate.h"
#include "status/StatusManager.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

// Builds one bin row shaped like the backend's listing. canUndrop and canPurge are "YES"/"NO"
// strings. The children key is inserted only when there are children, so a leaf row has no key at
// all, which the leaf check in the refresh test relies on.
QVariantMap entry(const QString &objectName, const QString &originalName, const QString &type,
                  const QString &canUndrop, const QString &canPurge, const QVariantList &children = {})
{
    QVariantMap map{
        {"objectName", objectName},          {"originalName", originalName}, {"type", type},
        {"dropTime", "2026-12-01:10:00:00"}, {"canUndrop", canUndrop},       {"canPurge", canPurge}};
    if (!children.isEmpty())
        map.insert("children", children);
    return map;
}

// Two dropped tables. The first carries an index child that may be purged but not restored.
const QVariantList orders{
    entry("BIN$t1", "ORDERS", "TABLE", "YES", "YES", {entry("BIN$i1", "ORDERS_PK", "INDEX", "NO", "YES")}),
    entry("BIN$t2", "LINES", "TABLE", "YES", "YES")};

// Keeps the controller's callbacks in arrival order, so tests can check both the count and the
// sequence of updates and restores.
class RecordingDelegate : public RecyclebinControllerDelegate
{
public:
    void recyclebinUpdated() override { events << "updated"; }
    void recycledidPerformRestore() override { events << "restored"; }
    QStringList events;
};

class RecyclebinControllerTest : public ::testing::Test
{
protected:
    // Every test starts with the two tables in the bin. The document delegate records
    // reservations, and the fixture supplies the threads and status manager.
    RecyclebinControllerTest()
    {
        bin->setContents(orders);
        controller.setDelegate(&fixture.document);
        controller.setRecyclebinDelegate(&delegate);
        controller.setThreadController(fixture.threads);
        controller.setStatusManager(fixture.status);
    }
    // Releasing held actions first lets a worker blocked by the progress test finish, so waiting
    // for idle cannot hang before the fixture is torn down.
    ~RecyclebinControllerTest() override
    {
        bin->setHoldActions(false);
        fixture.waitForIdle();
    }

    // Runs an action to its end: the bin listed again and the root free.
    void finish()
    {
        // Both conditions are needed: the controller may stop being busy before the root's
        // reservation is released.
        ASSERT_WAIT_FOR(!controller.busy() && !fixture.root->reserved());
        ASSERT_TRUE(fixture.waitForIdle());
    }
    QStringList objectNames() const
    {
        QStringList names;
        for (const QVariant &item : controller.items())
            names << item.toMap().value("objectName").toString();
        return names;
    }

    BrowserFixture fixture;
    // This is declared after the fixture, and members initialise in declaration order, so the
    // fixture's root exists before its bin client and the controller are taken from it.
    std::shared_ptr<FakeVornRecyclebinClient> bin = fixture.root->recyclebinClient;
    RecordingDelegate delegate;
    RecyclebinController controller{fixture.root};
};

TEST_F(RecyclebinControllerTest, RefreshListsTheBinUnderItsReservation)
{
    controller.refresh();
    ASSERT_NO_FATAL_FAILURE(finish());
    // A refresh takes exactly one reservation, under this title.
    EXPECT_EQ(fixture.document.reservations, QStringList{"Refresh recycle bin"});
    EXPECT_EQ(objectNames(), (QStringList{"BIN$t1", "BIN$t2"}));
    EXPECT_EQ(delegate.events, QStringList{"updated"});
    // A null parent asks for the top level, which holds the two tables.
    EXPECT_EQ(controller.numberOfChildrenOfItem(nullptr), 2);
    const QVariantMap first = controller.itemAt(0, nullptr);
    const QVariantMap second = controller.itemAt(1, nullptr);
    EXPECT_EQ(controller.numberOfChildrenOfItem(&first), 1);
    EXPECT_EQ(controller.itemAt(0, &first).value("originalName"), "ORDERS_PK");
    // The second table's row has no children key because entry() omits it.
    EXPECT_EQ(controller.numberOfChildrenOfItem(&second), 0) << "a missing children key is a leaf";
    EXPECT_FALSE(controller.takeFailure());
    // The reservation is given back exactly once.
    EXPECT_EQ(fixture.root->releases, 1);
}

TEST_F(RecyclebinControllerTest, EachActionRunsThenListsTheBinAgain)
{
    struct Case {
        const char *what;
        std::function<void(RecyclebinController &)> start;
        QString reservation;
        QStringList call;
        QStringList left;
        QStringList events;
    };
    // Each call is recorded as action, type, object name; emptying the bin sends empty type and
    // name. The delegate hears of the start and the end of every action, and a restore adds a
    // third event.
    const std::vector<Case> cases{
        {"restore",
         [](auto &c) { c.restoreObject("BIN$t2", "TABLE"); },
         "Restoring object from recycle bin",
         {"restore", "TABLE", "BIN$t2"},
         {"BIN$t1"},
         {"updated", "updated", "restored"}},
        {"purge",
         [](auto &c) { c.purgeObject("BIN$t1", "TABLE"); },
         "Purging object from recycle bin",
         {"purge", "TABLE", "BIN$t1"},
         {"BIN$t2"},
         {"updated", "updated"}},
        {"empty",
         [](auto &c) { c.purgeAll(); },
         "Emptying recycle bin",
         {"purge all", "", ""},
         {},
         {"updated", "updated"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases changed the bin, so each case starts again from both tables.
        bin->setContents(orders);
        fixture.document.reservations.clear();
        delegate.events.clear();
        // The fake's counters accumulate across cases, so the checks below compare against these
        // starting values.
        const int listingsBefore = bin->updatesSoFar();
        const int callsBefore = int(bin->callsSoFar().size());
        c.start(controller);
        ASSERT_NO_FATAL_FAILURE(finish());
        EXPECT_EQ(fixture.document.reservations, QStringList{c.reservation});
        ASSERT_EQ(bin->callsSoFar().size(), callsBefore + 1);
        EXPECT_EQ(bin->callsSoFar().last(), c.call);
        // Each action is followed by exactly one new listing.
        EXPECT_EQ(bin->updatesSoFar(), listingsBefore + 1);
        EXPECT_EQ(objectNames(), c.left);
        EXPECT_EQ(delegate.events, c.events) << "the sheet hears of the start and of the end";
        EXPECT_FALSE(controller.takeFailure());
    }
}

TEST_F(RecyclebinControllerTest, AFailedActionIsReportedWithTheDatabasesMessageAndNeverAsRestored)
{
    const QString refusal = "ORA-38312: original name is used by an existing object";
    // As these tests use it, the first string fails the listing and the second fails the action.
    bin->setErrors(QString(), refusal);
    controller.restoreObject("BIN$t1", "TABLE");
    ASSERT_NO_FATAL_FAILURE(finish());
    EXPECT_FALSE(delegate.events.contains("restored"));
    // The listing after the failure still runs and shows both tables unchanged.
    EXPECT_EQ(objectNames(), (QStringList{"BIN$t1", "BIN$t2"})) << "the bin is listed as the failure left it";
    const std::optional<RecyclebinFailure> failure = controller.takeFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->title, "Error restoring object from recycle bin");
    EXPECT_EQ(failure->message, refusal);
    // takeFailure hands the failure over and clears it, so a second call finds nothing.
    EXPECT_FALSE(controller.takeFailure()) << "a failure is shown once";
    // The failure's title also reaches the status line.
    EXPECT_EQ(fixture.status->connectionStatusText(), "Error restoring object from recycle bin");

    const QString lost = "ORA-03113: end-of-file on communication channel";
    bin->setErrors(lost, QString());
    controller.refresh();
    ASSERT_NO_FATAL_FAILURE(finish());
    // A failed listing leaves no items.
    EXPECT_TRUE(controller.items().isEmpty());
    const std::optional<RecyclebinFailure> listing = controller.takeFailure();
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->title, "Error reading the recycle bin");
    EXPECT_EQ(listing->message, lost);
}

TEST_F(RecyclebinControllerTest, AnActionWhileTheRootIsHeldElsewhereDoesNothing)
{
    controller.refresh();
    ASSERT_NO_FATAL_FAILURE(finish());
    delegate.events.clear();
    fixture.root->reservedByOther = true;
    // With the root held elsewhere, neither call starts: no reservation, no backend call, no
    // delegate event.
    controller.purgeAll();
    controller.restoreObject("BIN$t1", "TABLE");
    EXPECT_FALSE(controller.busy());
    EXPECT_TRUE(bin->callsSoFar().isEmpty());
    EXPECT_EQ(objectNames(), (QStringList{"BIN$t1", "BIN$t2"})) << "the bin keeps its listing";
    EXPECT_TRUE(delegate.events.isEmpty());
    // The flag is cleared so the destructor's wait for idle is not blocked by it.
    fixture.root->reservedByOther = false;
}

class RecycleBinSheetTest : public RecyclebinControllerTest
{
protected:
    // The sheet's delegate replaces the recording one and forwards each update to the sheet, as
    // the document would. The host is shown first so the sheet has a visible window to open on.
    RecycleBinSheetTest()
    {
        host.resize(800, 600);
        host.show();
        sheet.setRecyclebinController(&controller);
        sheetDelegate.sheet = &sheet;
        controller.setRecyclebinDelegate(&sheetDelegate);
    }
    ~RecycleBinSheetTest() override
    {
        // Rejecting any open alert keeps a modal box from outliving the sheet it belongs to.
        if (QMessageBox *box = sheet.alert())
            box->reject();
    }

    // The document's part: the sheet follows the bin.
    struct SheetDelegate : RecyclebinControllerDelegate {
        void recyclebinUpdated() override { sheet->recyclebinUpdated(); }
        void recycledidPerformRestore() override {}
        RecycleBinViewController *sheet = nullptr;
    };

    void open()
    {
        // Opening the sheet starts a listing, so it waits for that listing to finish.
        sheet.startupOnWindow(&host);
        ASSERT_NO_FATAL_FAILURE(finish());
        ASSERT_TRUE(sheet.window()->isVisible());
    }
    QTreeWidgetItem *row(const QString &originalName) const
    {
        // The search covers column 0 and includes children, so an index under its table is found
        // too; a missing row gives null.
        const QList<QTreeWidgetItem *> found =
            sheet.dataview()->findItems(originalName, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QString image(const QTreeWidgetItem *item, int column)
    {
        // Each image is stored as a name under UserRole + 1 of its column.
        return item->data(column, Qt::UserRole + 1).toString();
    }
    void press(const QString &buttonText)
    {
        // This waits for the box to show before clicking, and it fails the test if no button
        // carries the text.
        QMessageBox *box = sheet.alert();
        ASSERT_TRUE(box);
        ASSERT_WAIT_FOR(box->isVisible());
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        FAIL() << "no button " << buttonText.toStdString();
    }

    QWidget host;
    // The sheet is declared after the host and is destroyed first.
    RecycleBinViewController sheet;
    SheetDelegate sheetDelegate;
};

TEST_F(RecycleBinSheetTest, AnEmptyBinOffersNothingButClose)
{
    bin->setContents({});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(sheet.dataview()->topLevelItemCount(), 0);
    // With no rows, all three action buttons stay disabled; only Close works.
    EXPECT_FALSE(sheet.purgeAllButton()->isEnabled());
    EXPECT_FALSE(sheet.purgeButton()->isEnabled());
    EXPECT_FALSE(sheet.restoreButton()->isEnabled());
    EXPECT_FALSE(sheet.progress()->isVisible());
    sheet.closeButton()->click();
    EXPECT_FALSE(sheet.window()->isVisible());
}

TEST_F(RecycleBinSheetTest, TheOutlineShowsObjectsWithWhatWentWithThem)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(sheet.dataview()->topLevelItemCount(), 2);
    QTreeWidgetItem *table = row("ORDERS");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->text(1), "TABLE");
    // Column 2 shows the drop time exactly as the backend gave it.
    EXPECT_EQ(table->text(2), "2026-12-01:10:00:00");
    ASSERT_EQ(table->childCount(), 1);
    QTreeWidgetItem *index = table->child(0);
    EXPECT_EQ(index->text(0), "ORDERS_PK");
    EXPECT_TRUE(sheet.purgeAllButton()->isEnabled());
    EXPECT_FALSE(sheet.purgeButton()->isEnabled()) << "nothing selected";

    // An index may be purged, not restored.
    sheet.dataview()->setCurrentItem(index);
    // The index's canUndrop of "NO" shows as "Error" in column 3, and its canPurge of "YES" shows
    // as "NoError" in column 4; this drives which buttons are enabled.
    EXPECT_EQ(image(index, 3), "Error");
    EXPECT_EQ(image(index, 4), "NoError");
    EXPECT_TRUE(sheet.purgeButton()->isEnabled());
    EXPECT_FALSE(sheet.restoreButton()->isEnabled());
    sheet.dataview()->setCurrentItem(table);
    EXPECT_TRUE(sheet.restoreButton()->isEnabled());
}

TEST_F(RecycleBinSheetTest, PurgeAndEmptyAskFirstAndCancelChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    sheet.dataview()->setCurrentItem(row("LINES"));
    sheet.purgeButton()->click();
    ASSERT_TRUE(sheet.alert());
    EXPECT_EQ(sheet.alert()->text(), "Are you sure you want to purge LINES?");
    ASSERT_NO_FATAL_FAILURE(press("Cancel"));
    sheet.purgeAllButton()->click();
    ASSERT_TRUE(sheet.alert());
    EXPECT_EQ(sheet.alert()->text(), "Are you sure you want to empty the Recycle bin?");
    ASSERT_NO_FATAL_FAILURE(press("Cancel"));
    // Cancelling either question sends nothing and leaves the outline as it was.
    EXPECT_TRUE(bin->callsSoFar().isEmpty());
    EXPECT_EQ(sheet.dataview()->topLevelItemCount(), 2);

    sheet.dataview()->setCurrentItem(row("LINES"));
    sheet.purgeButton()->click();
    ASSERT_NO_FATAL_FAILURE(press("Purge"));
    ASSERT_NO_FATAL_FAILURE(finish());
    ASSERT_EQ(bin->callsSoFar().size(), 1);
    // LINES is the object named BIN$t2, so the purge is sent under its bin name and type.
    EXPECT_EQ(bin->callsSoFar().first(), (QStringList{"purge", "TABLE", "BIN$t2"}));
    EXPECT_FALSE(row("LINES"));

    sheet.purgeAllButton()->click();
    ASSERT_NO_FATAL_FAILURE(press("Empty bin"));
    ASSERT_NO_FATAL_FAILURE(finish());
    EXPECT_EQ(sheet.dataview()->topLevelItemCount(), 0);
    EXPECT_FALSE(sheet.purgeAllButton()->isEnabled());
}

TEST_F(RecycleBinSheetTest, WhileAnActionRunsTheSheetShowsProgressAndOffersNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Holding actions keeps the worker blocked in the fake, so the busy state can be observed.
    bin->setHoldActions(true);
    sheet.dataview()->setCurrentItem(row("ORDERS"));
    sheet.restoreButton()->click();
    ASSERT_WAIT_FOR(bin->waiting());
    EXPECT_TRUE(controller.busy());
    EXPECT_TRUE(sheet.progress()->isVisible());
    // While busy, the outline is cleared and the actions are disabled.
    EXPECT_EQ(sheet.dataview()->topLevelItemCount(), 0);
    EXPECT_FALSE(sheet.purgeAllButton()->isEnabled());
    EXPECT_FALSE(sheet.restoreButton()->isEnabled());
    bin->setHoldActions(false);
    ASSERT_NO_FATAL_FAILURE(finish());
    EXPECT_FALSE(sheet.progress()->isVisible());
    // Restoring ORDERS removes it from the bin, leaving only LINES.
    EXPECT_EQ(sheet.dataview()->topLevelItemCount(), 1);
}

TEST_F(RecycleBinSheetTest, AFailedRestoreIsShownOnTheSheet)
{
    ASSERT_NO_FATAL_FAILURE(open());
    bin->setErrors(QString(), "ORA-38312: original name is used by an existing object");
    sheet.dataview()->setCurrentItem(row("ORDERS"));
    sheet.restoreButton()->click();
    ASSERT_NO_FATAL_FAILURE(finish());
    QMessageBox *box = sheet.alert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Error restoring object from recycle bin");
    EXPECT_EQ(box->informativeText(), "ORA-38312: original name is used by an existing object");
    // The alert is parented to the sheet's window rather than the host.
    EXPECT_EQ(box->parentWidget(), sheet.window());
    // A failed restore changes nothing, so both tables are still listed.
    EXPECT_EQ(sheet.dataview()->topLevelItemCount(), 2);
}

} // namespace
