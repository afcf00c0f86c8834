// Commit in manual-commit mode while a row edit waits to be written (a popup edit ended with Return, a
// copy made with Duplicate): Commit is offered, writes the row first and then commits, as the database's
// own client sees; a write the database refuses is said and nothing is committed.
#include "TypedRoads.h"
#include "browser/BrowserTransactions.h"
#include "connection/ConnectedController.h"
#include "connection/ConnectedControllerDelegate.h"

#include <functional>

namespace
{
const QString table = QStringLiteral("commit_pending");

// The browser's side of the document: its reservations are the document's, and a change of focus ends the
// grid's row edit, as the document's does.
class EndingRowEditDocument : public ConnectedControllerDelegate
{
public:
    EndingRowEditDocument(FakeResultsetDocument &document, ResultsetViewController &grid)
        : document_(document), grid_(grid)
    {
    }
    bool connectedControllerWantsRootReservationFor(ConnectedController *controller,
                                                    const QString &description) override
    {
        return document_.connectedControllerWantsRootReservationFor(controller, description);
    }
    void connectedControllerWantsEndRootReservation(ConnectedController *controller) override
    {
        document_.connectedControllerWantsEndRootReservation(controller);
    }
    bool connectedControllerWantsToChangeFocus(ConnectedController *, bool) override
    {
        return grid_.endRowEdit();
    }
    bool connectedControllerWantsClearRootSelection(ConnectedController *) override { return true; }
    ConnectionParametersPtr connectedControllerWantsConnectionParameters(ConnectedController *) override
    {
        return nullptr;
    }
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *) override
    {
        return "RESULTSET_TEST";
    }

private:
    FakeResultsetDocument &document_;
    ResultsetViewController &grid_;
};

class ResultsetCommitPendingRowTest : public TypedRoadsTest
{
public:
    // The table with rows 1 "one" and 2 "two", committed, shown in the grid of a manual-commit connection.
    void showManualTable()
    {
        const QString type = GetParam();
        const QString key = type == "PostgreSQL" ? "id SERIAL PRIMARY KEY"
                            : type == "MySQL"    ? "id INT AUTO_INCREMENT PRIMARY KEY"
                                                 : "id INTEGER PRIMARY KEY";
        grid_.setResultsetController(nullptr);
        // The status manager the connection shares goes with the fixture's notifier.
        transactions_.reset();
        connection_.reset();
        commits_ = 0;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 0);
        TestRootClient &root = fixture_->root;
        root.execute("DROP TABLE " + table);
        for (const QString &statement : {QString("CREATE TABLE %1 (%2, a VARCHAR(20))").arg(table, key),
                                         QString("INSERT INTO %1 (a) VALUES ('one')").arg(table),
                                         QString("INSERT INTO %1 (a) VALUES ('two')").arg(table)})
            ASSERT_TRUE(root.run(statement));
        ASSERT_TRUE(root.commit().successful);
        ASSERT_TRUE(fixture_->showTable(table));
        ASSERT_NO_FATAL_FAILURE(showGrid(1000));
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_TRUE(fixture_->waitForIdle());
        VORN_WAIT_EVENTS_HANDLED();
        connection_ = std::make_unique<ConnectedController>(fixture_->client);
        document_ = std::make_unique<EndingRowEditDocument>(fixture_->document, grid_);
        connection_->setDelegate(document_.get());
        connection_->setThreadController(fixture_->threads);
        connection_->setStatusManager(fixture_->status);
        transactions_ = std::make_unique<BrowserTransactions>(*connection_, [this](bool) { ++commits_; });
    }

    // Ctrl+E, a new text and Return: the row stays in edit, unwritten.
    void editInPopup(int row, const QString &column, const QString &text)
    {
        ASSERT_NO_FATAL_FAILURE(goToCell(row, column));
        QTest::keyClick(grid_.tableView(), Qt::Key_E, Qt::ControlModifier);
        VORN_WAIT_UNTIL(grid_.cellEditor() && grid_.cellEditor()->isVisible() &&
                            !grid_.cellEditor()->textView()->isFilling(),
                        20000);
        CellEditorControllerViewController *popup = grid_.cellEditor();
        ASSERT_TRUE(popup && popup->isVisible());
        retype(popup->textView(), text);
        QTest::keyClick(popup->textView(), Qt::Key_Return);
        ASSERT_FALSE(popup->isVisible());
        ASSERT_GT(fixture_->controller->rowEdits().editingRowNumber(), 0);
    }

    // Ctrl+D: the copy stays in edit, unwritten.
    void duplicatePending(int row, const QString &column)
    {
        ASSERT_NO_FATAL_FAILURE(goToCell(row, column));
        grid_.duplicate(nullptr);
        ASSERT_WAIT_FOR(fixture_->controller->rowEdits().editingRowNumber() > 0);
    }

    QString read(const QString &query) const { return readWithDatabaseClient(target_, query); }

    void TearDown() override
    {
        transactions_.reset();
        connection_.reset();
        if (fixture_)
            fixture_->root.execute("DROP TABLE " + table);
        TypedRoadsTest::TearDown();
    }

    std::unique_ptr<ConnectedController> connection_;
    std::unique_ptr<EndingRowEditDocument> document_;
    std::unique_ptr<BrowserTransactions> transactions_;
    int commits_ = 0;
};

VORN_FOR_EVERY_DATABASE(ResultsetCommitPendingRowTest);
} // namespace

TEST_P(ResultsetCommitPendingRowTest, CommitWritesThePendingRowFirst)
{
    struct Road {
        const char *name;
        std::function<void(ResultsetCommitPendingRowTest &)> leavePending;
        const char *stored; // what the database's own client reads afterwards
    };
    const Road roads[] = {
        {"popup", [](ResultsetCommitPendingRowTest &t) { t.editInPopup(0, "a", "changed"); },
         "2|changed,two"},
        {"duplicate", [](ResultsetCommitPendingRowTest &t) { t.duplicatePending(1, "a"); }, "3|one,two,two"},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(showManualTable());
        ASSERT_NO_FATAL_FAILURE(road.leavePending(*this));
        EXPECT_TRUE(transactions_->canCommit()) << "Commit is not offered for the pending row";
        transactions_->commit();
        ASSERT_WAIT_FOR(commits_ == 1);
        ASSERT_TRUE(fixture_->waitForIdle());
        EXPECT_EQ(fixture_->controller->rowEdits().editingRowNumber(), -1);
        EXPECT_EQ(read(QString("SELECT count(*), %1 FROM %2")
                           .arg(GetParam() == "PostgreSQL" ? "string_agg(a, ',' ORDER BY a)"
                                : GetParam() == "MySQL"    ? "group_concat(a ORDER BY a)"
                                                           : "(SELECT group_concat(a) FROM (SELECT a FROM "
                                                             "commit_pending ORDER BY a))",
                                table)),
                  road.stored);
    }
}

// A write the database refuses (a key another row holds) stays in edit, with the database's reason; the
// commit does not run, so the transaction is left for the user to mend.
TEST_P(ResultsetCommitPendingRowTest, ARefusedWriteIsNotCommitted)
{
    ASSERT_NO_FATAL_FAILURE(showManualTable());
    ASSERT_NO_FATAL_FAILURE(editInPopup(0, "id", "2"));
    ASSERT_TRUE(transactions_->canCommit());
    transactions_->commit();
    ASSERT_TRUE(fixture_->waitForIdle());
    VORN_WAIT_EVENTS_HANDLED();
    EXPECT_EQ(commits_, 0);
    EXPECT_GT(fixture_->controller->rowEdits().editingRowNumber(), 0);
    ASSERT_TRUE(fixture_->controller->rowEdits().refusedEdit().has_value());
    EXPECT_EQ(read(QString("SELECT count(*) FROM %1 WHERE id = 1").arg(table)), "1");
    grid_.cancel(nullptr);
}
