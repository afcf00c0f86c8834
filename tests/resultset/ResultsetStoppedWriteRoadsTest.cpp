// A grid write another session holds up (it holds the row, or the key a new row takes) ends with Stop
// on every road that writes: the cell's line, the popup editor, the record editor, a new row and a
// removal, committing each statement or not; on a SQLite file another connection writes to, the write
// ends by itself. Once ended, while the lock is still held, the connection is free again, what the user
// typed stays pending in its row (a removed row stays), and the status and the log say why in the
// database's words (a removal, which the window does not wait for, says it was stopped, and alerts
// nothing); a manual transaction keeps what it wrote before. Once the lock goes the same write
// goes through. Read back by the database's own client.
#include "TableLock.h"
#include "TypedRoads.h"
#include "client/BackgroundRunner.h"
#include "client/VornBrowserClient.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace
{
const QString table = QStringLiteral("roads_writes");
// Typed over the name of the row "two".
const QString typed = QStringLiteral("zwei (2)");

// Stop, pressed from a worker once the write is held up: the window may wait for the write meanwhile.
// What the status bar's Stop calls, once a stoppable statement has run for a while (a read before the
// write passes at once). Where none comes the lock's client is ended, so the write goes on and the test
// fails rather than hangs.
class StopOnceHeld
{
public:
    StopOnceHeld(ResultsetFixture &fixture, const TableLock &lock)
    {
        const std::shared_ptr<VornBrowserClient> browser = fixture.root.browser();
        BackgroundRunner::run(
            fixture.controller->backgroundOwner(), RootLease(), BackgroundTask("roads_stopper"),
            [browser, process = lock.process()] {
                const QDeadlineTimer giveUp(20000);
                while (!giveUp.hasExpired()) {
                    VORN_WAIT_HOLDING_EVENTS_UNTIL(
                        browser->canStopStoppableStatement() || giveUp.hasExpired(), 20000);
                    // Still running a while later: held up, not a read passing.
                    VORN_WAIT_HOLDING_EVENTS_UNTIL(!browser->canStopStoppableStatement(), 300);
                    if (browser->canStopStoppableStatement()) {
                        browser->stopStoppableStatement();
                        return true;
                    }
                }
                TableLock::endFrom(process);
                return false;
            },
            [answer = answer_](bool stopped) { *answer = stopped ? 1 : 0; });
    }

    bool answered() const { return *answer_ >= 0; }
    bool stopped() const { return *answer_ == 1; }

private:
    std::shared_ptr<std::atomic<int>> answer_ = std::make_shared<std::atomic<int>>(-1);
};

class ResultsetStoppedWriteRoadsTest : public TypedRoadsTest
{
public:
    void showRows(bool autoCommit)
    {
        ASSERT_NO_FATAL_FAILURE(
            showTable(table,
                      {QString("CREATE TABLE %1 (id INT PRIMARY KEY, name VARCHAR(40))").arg(table),
                       QString("INSERT INTO %1 VALUES (1, 'one'), (2, 'two'), (3, 'three')").arg(table)},
                      autoCommit ? 1 : 0));
    }

    QString stored(const QString &sql) const { return readWithDatabaseClient(target_, sql.arg(table)); }

    int rowNamed(const QString &name) const
    {
        const QList<int> rows = rowsShowing("name", name);
        return rows.size() == 1 ? rows.first() : -1;
    }

    // The status, and the message logged before it (the database's own); empty, with a failure, where
    // the status was not set.
    QString statusLogged(qint64 loggedBefore, const QString &status) const
    {
        EXPECT_EQ(fixture_->status->connectionStatusText(), status);
        const QStringList log =
            fixture_->status->loggerController()->entriesSince(loggedBefore).value_or(QStringList());
        const auto end = std::find_if(log.cbegin(), log.cend(),
                                      [&](const QString &entry) { return entry.endsWith("- " + status); });
        if (end == log.cbegin() || end == log.cend()) {
            ADD_FAILURE() << "no status logged: " << log.join('\n').toStdString();
            return {};
        }
        return std::prev(end)->section("~ ", 1);
    }

    // A road that writes: what starts the write (it may return only once the write has ended), what
    // the grid shows of it once stopped, what writes it again, and what the table holds then.
    struct Road {
        const char *name;
        std::function<void(int row)> write;
        // Whether the grid still shows what the user asked for, pending.
        std::function<bool(int row)> pending;
        std::function<void(int row)> again;
        // A query of the row written and what it answers afterwards.
        QString query;
        QString written;
        // The status a write that failed leaves, and the one a write the user stopped leaves where that is
        // no failure to alert about (empty: the same).
        QString status;
        QString stoppedStatus = {};
    };

    std::vector<Road> roads()
    {
        const QString updating = QStringLiteral("Error updating resultset");
        const auto typedPending = [this](int row) {
            return fixture_->controller->rowEdits().editingRowNumber() == row + 1 &&
                   shown(row, "name") == typed;
        };
        const auto leaveAgain = [this](int row) { leaveRow(row); };
        const QString typedName = QStringLiteral("SELECT name FROM %1 WHERE id = 2");
        return {
            {"F2 (the cell's line)", [this](int row) { editInLine(row, "name", typed); }, typedPending,
             leaveAgain, typedName, typed, updating},
            {"Ctrl+E (popup)",
             [this](int row) {
                 editInPopup(row, "name", typed);
                 leave(row);
             },
             typedPending, leaveAgain, typedName, typed, updating},
            {"Ctrl+I (record editor)",
             [this](int row) {
                 editInRecordEditor(row, QMap<QString, QString>{{"name", typed}});
                 leave(row);
             },
             typedPending, leaveAgain, typedName, typed, updating},
            {"a new row",
             [this](int row) {
                 goToCell(row, "id");
                 grid_.addRow(nullptr);
                 const auto editor = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
                 VORN_WAIT_UNTIL(editor() != nullptr, 5000);
                 ASSERT_NE(editor(), nullptr) << "no editor in the new row";
                 retype(editor(), "4");
                 // The grid taking the keyboard back hands the text over; leaving the row writes it, once
                 // what adding the row started (the rows counted again) is done.
                 grid_.tableView()->setFocus();
                 ASSERT_WAIT_FOR(!fixture_->client->reserved());
                 VORN_WAIT_EVENTS_HANDLED();
                 leave(int(fixture_->controller->rowEdits().editingRowNumber() - 1));
             },
             [this](int) {
                 const qint64 added = fixture_->controller->rowEdits().editingRowNumber();
                 return added > 0 && shown(int(added - 1), "id") == "4";
             },
             [this](int) { leaveRow(int(fixture_->controller->rowEdits().editingRowNumber() - 1)); },
             "SELECT count(*) FROM %1 WHERE id = 4", "1", updating},
            {"Delete (a removal)",
             [this](int row) {
                 goToCell(row, "id");
                 grid_.deleteRow(nullptr);
                 ASSERT_TRUE(confirmRemoval());
             },
             [this](int) { return rowNamed("two") >= 0; },
             [this](int row) {
                 goToCell(row, "id");
                 grid_.deleteRow(nullptr);
                 ASSERT_TRUE(confirmRemoval());
                 ASSERT_TRUE(fixture_->waitForIdle());
             },
             "SELECT count(*) FROM %1 WHERE id = 2", "0", QStringLiteral("Error removing record"),
             QStringLiteral("Stopped removing record(s)")},
        };
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetStoppedWriteRoadsTest);
} // namespace

TEST_P(ResultsetStoppedWriteRoadsTest, StopEndsAWriteAnotherSessionHoldsUp)
{
    // A SQLite file another connection writes to refuses the write by itself once its wait for the file
    // is over: no Stop is needed there.
    const bool sqlite = GetParam() == "SQLite";
    for (const bool autoCommit : {true, false}) {
        SCOPED_TRACE(autoCommit ? "auto-commit" : "manual commit");
        for (const Road &road : roads()) {
            SCOPED_TRACE(road.name);
            ASSERT_NO_FATAL_FAILURE(showRows(autoCommit));
            // Written before, not committed: it stands whatever the stopped write does. (Another connection
            // cannot write to a SQLite file while it is uncommitted.)
            const bool writtenBefore = !autoCommit && !sqlite;
            if (writtenBefore) {
                ASSERT_NO_FATAL_FAILURE(typeInLine(rowNamed("one"), "name", QString("one before")));
            }
            const int row = rowNamed("two");
            ASSERT_GE(row, 0);
            const qint64 logged = fixture_->status->loggerController()->latestEntries().logged;
            // The row "two" locked and the key 4 taken, in another session's open transaction.
            QStringList holding{QString("INSERT INTO %1 VALUES (4, 'held')").arg(table)};
            if (!sqlite)
                holding.prepend(QString("SELECT * FROM %1 WHERE id = 2 FOR UPDATE").arg(table));
            TableLock lock(target_, holding);
            ASSERT_WAIT_FOR_MS(lock.locked(), 20000);

            std::optional<StopOnceHeld> stop;
            if (!sqlite)
                stop.emplace(*fixture_, lock);
            ASSERT_NO_FATAL_FAILURE(road.write(row));
            if (stop) {
                ASSERT_WAIT_FOR_MS(stop->answered(), 30000);
                EXPECT_TRUE(stop->stopped()) << "Stop found no write to end";
            }
            ASSERT_TRUE(fixture_->waitForIdle()) << "the connection stayed held after Stop";
            VORN_WAIT_EVENTS_HANDLED();
            EXPECT_FALSE(lock.ended()) << "the write ended only once the lock went";
            EXPECT_TRUE(road.pending(row)) << "what the user asked for was lost";
            if (stop && !road.stoppedStatus.isEmpty()) {
                EXPECT_EQ(fixture_->status->connectionStatusText(), road.stoppedStatus);
                EXPECT_FALSE(fixture_->alerts().join('\n').contains("Couldn't remove record"))
                    << "a stop alerted as an error: " << fixture_->alerts().join('\n').toStdString();
            } else {
                const QString said = statusLogged(logged, road.status);
                const QRegularExpression why(sqlite ? "locked" : "cancel|interrupt",
                                             QRegularExpression::CaseInsensitiveOption);
                EXPECT_TRUE(said.contains(why)) << "the database's message: " << said.toStdString();
            }

            lock.release();
            ASSERT_WAIT_FOR_MS(lock.ended(), 20000);
            EXPECT_EQ(lock.failure(), QString());
            ASSERT_NO_FATAL_FAILURE(road.again(row));
            if (!autoCommit) {
                ASSERT_TRUE(fixture_->root.commit()) << fixture_->root.lastErrorMessage().toStdString();
            }
            if (writtenBefore) {
                EXPECT_EQ(stored("SELECT name FROM %1 WHERE id = 1"), "one before");
            }
            EXPECT_EQ(stored(road.query), road.written);
            EXPECT_EQ(stored("SELECT count(*) FROM %1 WHERE id IN (1, 3)"), "2") << "another row went";
            fixture_->root.execute("DROP TABLE " + table);
        }
    }
}

// A write another session holds up for as long as the backend lets the server be silent on its own
// round trips (the fixture's wait for a connection, 10 seconds, and 5 more) is ended by the database:
// the window waits for a row's write, where Stop cannot be reached, and the lock may last for good. The
// connection stays, the typed value stays pending, the status says why, a manual transaction keeps what
// it wrote before, and once the lock goes the same write goes through. Its statements have run often
// enough before to be the server's own prepared ones.
TEST_P(ResultsetStoppedWriteRoadsTest, AWriteHeldUpPastTheSilenceLimitEndsAndKeepsItsConnection)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a SQLite file has no server to be silent";
    for (const bool autoCommit : {true, false}) {
        SCOPED_TRACE(autoCommit ? "auto-commit" : "manual commit");
        ASSERT_NO_FATAL_FAILURE(showRows(autoCommit));
        if (!autoCommit) {
            ASSERT_NO_FATAL_FAILURE(typeInLine(rowNamed("one"), "name", QString("one before")));
        }
        // The same statements written often enough before that a driver runs them as the server's own
        // prepared statements (PostgreSQL's driver from the fifth time on).
        const int third = rowsShowing("id", "3").value(0, -1);
        ASSERT_GE(third, 0);
        for (int k = 1; k <= 6; ++k)
            ASSERT_NO_FATAL_FAILURE(typeInLine(third, "name", QString("three %1").arg(k)));
        const int row = rowNamed("two");
        ASSERT_GE(row, 0);
        const qint64 logged = fixture_->status->loggerController()->latestEntries().logged;
        TableLock lock(target_, QStringList{QString("SELECT * FROM %1 WHERE id = 2 FOR UPDATE").arg(table)});
        ASSERT_WAIT_FOR_MS(lock.locked(), 20000);
        // Returns once the write has ended: the lock is held until released below.
        ASSERT_NO_FATAL_FAILURE(editInLine(row, "name", typed));
        ASSERT_TRUE(fixture_->waitForIdle());
        VORN_WAIT_EVENTS_HANDLED();
        EXPECT_TRUE(fixture_->root.isConnected()) << fixture_->alerts().join('\n').toStdString();
        EXPECT_FALSE(lock.ended()) << "the write ended only once the lock went";
        EXPECT_EQ(fixture_->controller->rowEdits().editingRowNumber(), row + 1);
        EXPECT_EQ(shown(row, "name"), typed) << "what the user typed was lost";
        const QString said = statusLogged(logged, QStringLiteral("Error updating resultset"));
        EXPECT_TRUE(said.contains("did not finish within 15 seconds")) << said.toStdString();

        lock.release();
        ASSERT_WAIT_FOR_MS(lock.ended(), 20000);
        ASSERT_NO_FATAL_FAILURE(leaveRow(row));
        if (!autoCommit) {
            ASSERT_TRUE(fixture_->root.commit()) << fixture_->root.lastErrorMessage().toStdString();
            EXPECT_EQ(stored("SELECT name FROM %1 WHERE id = 1"), "one before");
        }
        EXPECT_EQ(stored("SELECT name FROM %1 WHERE id = 2"), typed);
        EXPECT_EQ(stored("SELECT name FROM %1 WHERE id = 3"), "three 6");
        fixture_->root.execute("DROP TABLE " + table);
    }
}
