// Statements typed in the editor run through the real backend against a SQLite file and the test servers:
// parameters, a result set, an error and a cancelled long statement.
#include "EditorBackendFixture.h"
#include "LongStatements.h"
#include "TcpProxy.h"
#include "TestServers.h"
#include "WaitFor.h"

#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <gtest/gtest.h>

namespace
{

// A parameterised suite over the three database names; the fixture supplies run, runSelected,
// start, waitForEnd, lastResult and the document_, controller_, root_ and statusManager_ members
// used below, and each test reads its database through GetParam().
class SQLEditorControllerBackendTest : public EditorBackendTest
{
protected:
    // Picks a statement that runs long on the database under test, so a Stop has something to
    // interrupt.
    QString longStatement() const { return longStatementFor(GetParam()); }

    // The table is this test's own: test programs run side by side on the shared servers.
    void TearDown() override
    {
        // The drop is skipped when no controller exists, which leaves nothing to send it through.
        if (controller_)
            run("DROP TABLE IF EXISTS vse_items");
    }
};

// The name generator turns each parameter into the suffix of the test's name, so a run reads as,
// for example, Databases/SQLEditorControllerBackendTest.ALongStatementIsStopped/MySQL.
INSTANTIATE_TEST_SUITE_P(Databases, SQLEditorControllerBackendTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace

TEST_P(SQLEditorControllerBackendTest, CreateInsertWithParametersAndSelectIntoAResultSet)
{
    // Starts from no table, so rows left behind by an earlier, failed run cannot change the counts
    // checked below.
    run("DROP TABLE IF EXISTS vse_items");
    // Parameter names in the text are matched regardless of case: :id, :name, :next and :Name all
    // find these upper-case keys, which gives the rows (7, seven) and (8, seven).
    document_.parameters = {{"ID", "7"}, {"NAME", "seven"}, {"NEXT", "8"}};
    run("CREATE TABLE vse_items (id INTEGER, name VARCHAR(40));\n"
        "INSERT INTO vse_items VALUES (:id, :name);\n"
        "INSERT INTO vse_items VALUES (:next, :Name);\n"
        "SELECT id, name FROM vse_items\n  WHERE name = :NAME ORDER BY id");
    // Only the SELECT hands over a result set; the CREATE and the two INSERTs report none, so
    // exactly one is loaded.
    ASSERT_EQ(document_.loaded.size(), 1) << document_.results.join('|').toStdString();
    // The source kept for the result set is the text after the previous separator, including the
    // newline that follows the semicolon.
    EXPECT_EQ(document_.loaded.first().source,
              "\nSELECT id, name FROM vse_items\n  WHERE name = :NAME ORDER BY id");
    EXPECT_GE(document_.loaded.first().timing, 0.0);
    EXPECT_EQ(statusManager_->connectionStatusText(), "SQL statement executed successfully");
    EXPECT_TRUE(controller_->ddlDirtyFlag());
    // The result set the root holds is that of the last SELECT: both rows have the name "seven",
    // so it has two rows.
    const VornResultsetPtr rows = root_->resultset();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 2);
    // Rows are numbered from 1 here, so this is the first row by ORDER BY id, the one with id 7.
    const QVariantMap first = rows->rowValues(1);
    // The key's case follows the database's spelling of the column name, so both spellings are
    // tried.
    EXPECT_EQ(first.value(first.contains("id") ? "id" : "ID").toInt(), 7);

    // A new parameter set replaces the whole earlier one, so NEXT is no longer defined for this
    // run.
    document_.parameters = {{"ID", "9"}, {"NAME", "nine"}};
    run("INSERT INTO vse_items VALUES (:id, :name)");
    EXPECT_EQ(lastResult(), "Successfully inserted 1 row");
    // Rows 8 and 9 have id above 7, hence the two updated rows in the message.
    run("UPDATE vse_items SET name = 'x' WHERE id > 7");
    EXPECT_EQ(lastResult(), "Successfully updated 2 rows");
    // The controller's cache keeps the value last used for each name, here the second run's
    // "nine".
    EXPECT_EQ(controller_->getSqlParameterCache().value("NAME"), "nine");
}

// The second of three statements fails, and the third must not run after it.
TEST_P(SQLEditorControllerBackendTest, AFailingStatementEndsTheRunWithItsError)
{
    run("DROP TABLE IF EXISTS vse_items");
    // The DROP after the failing SELECT is never sent, so vse_items is still there afterwards.
    run("CREATE TABLE vse_items (id INTEGER);\nSELECT * FROM vse_missing_table;\nDROP TABLE vse_items");
    const QString result = lastResult();
    EXPECT_TRUE(result.startsWith("An error occurred while executing the SQL statement.\n\n"))
        << result.toStdString();
    EXPECT_TRUE(result.contains("vse_missing_table", Qt::CaseInsensitive)) << result.toStdString();
    EXPECT_EQ(statusManager_->connectionStatusText(), "Error executing SQL Statement");
    ASSERT_EQ(statusManager_->messageQueue().size(), 1);
    EXPECT_EQ(statusManager_->messageQueue().first()->title, "Error executing SQL Statement");
    // This SELECT succeeds only because the table survived the failed run, and it loads one
    // (empty) result set.
    run("SELECT id FROM vse_items");
    EXPECT_EQ(document_.loaded.size(), 1) << "the table after the failure was not dropped";
}

// The place the database names in its error is marked in the text, and it is where the caret goes.
// The statement that fails is the second of the run, behind an emoji and a parameter, so that its
// place counts from its own start in characters as the database counts them.
TEST_P(SQLEditorControllerBackendTest, AnErrorsPlaceIsMarkedInTheText)
{
    run("DROP TABLE IF EXISTS vse_items");
    run("CREATE TABLE vse_items (id INTEGER, name VARCHAR(40))");
    // Each case is a text that fails in its second statement, together with the text the error
    // mark should cover.
    const struct {
        QString sql;
        QString marked; // the text the mark covers; null: the end of the text
    } cases[] = {
        {"SELECT 1;\nSELECT '😀' AS e, :p AS q\n  FRM vse_items", "FRM"},
        {"SELECT 1;\n\nSELECT id FROM vse_items WHERE (id = 1", QString()},
    };
    // Every case runs against the same table, created once above.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // The :p parameter changes the statement text before it is sent, so the database's error
        // position no longer matches the editor's text unless it is mapped back.
        document_.parameters = {{"P", "v"}};
        runSelected(c.sql);
        ASSERT_TRUE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
        const SQLEditorTextStorage &storage = *controller_->sqlEditorTextStorage();
        const std::optional<TextRange> mark = storage.lastMarkedErrorRange();
        ASSERT_TRUE(mark.has_value()) << lastResult().toStdString();
        // The expected mark starts at the editor offset of the marked word in the whole text, here
        // the FRM of the second statement after the emoji's two UTF-16 units; an unclosed
        // parenthesis fails at the end, so the mark sits at the text's size.
        const qint64 expected = c.marked.isNull() ? c.sql.size() : c.sql.indexOf(c.marked);
        EXPECT_EQ(mark->location, expected) << lastResult().toStdString();
        // A mark at the end has length 0 and so covers the empty string.
        EXPECT_EQ(storage.string().mid(mark->location, mark->length), c.marked.isNull() ? "" : c.marked);
    }
    // Replacing the contents counts as an edit and must clear the last error mark.
    controller_->setContents("SELECT 1");
    EXPECT_FALSE(controller_->sqlEditorTextStorage()->lastMarkedErrorRange().has_value())
        << "an edit removes the mark";
}

// A MySQL script with the system scripts' shape: blocks of comment lines, "--" alone among them, beside
// DELIMITER lines, and executable comments. The comment blocks are not sent (the server would answer
// "Query was empty" and end the run); the executable comments run.
TEST_P(SQLEditorControllerBackendTest, AScriptsCommentPiecesAreNotSentButItsExecutableCommentsRun)
{
    // Only the MySQL run takes this script, whose DELIMITER lines and executable comments are that
    // client's forms.
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "the MySQL client's script form";
    // Five statements reach the server: the DROP, the CREATE ended by $$, and the three
    // executable-comment INSERTs; the comment lines, the lone "--" lines and the DELIMITER lines
    // are not sent.
    runSelected("-- Copyright (c) 2014, 2015, Oracle and/or its affiliates.\n"
                "--\n"
                "-- GNU General Public License for more details.\n"
                "\n"
                "DROP TABLE IF EXISTS vse_items;\n"
                "\n"
                "DELIMITER $$\n"
                "\n"
                "CREATE TABLE vse_items (id INTEGER)$$\n"
                "\n"
                "DELIMITER ;\n"
                "\n"
                "-- Copyright (c) 2014, 2016, Oracle and/or its affiliates.\n"
                "--\n"
                "-- Foundation, Inc., 51 Franklin St, Fifth Floor, Boston, MA 02110-1301 USA\n"
                "\n"
                "/*!40101 INSERT INTO vse_items VALUES (1) */;\n"
                "/*!40101 INSERT INTO vse_items VALUES (2) */;\n"
                "/*M!100100 INSERT INTO vse_items VALUES (3) */;\n"
                "--\n"
                "-- the end\n");
    // The count matches the five statements named above, so neither a DELIMITER line nor a comment
    // block was counted as a statement.
    EXPECT_EQ(lastResult(), "Successfully executed 5 SQL statements");
    run("SELECT count(*) AS n FROM vse_items");
    const VornResultsetPtr rows = root_->resultset();
    ASSERT_TRUE(rows);
    // Three rows means each of the three executable-comment INSERTs ran, the one with the M! form
    // included.
    EXPECT_EQ(rows->rowValues(1).value("n").toInt(), 3) << "the executable comments ran, MariaDB's too";
}

// Text the database cannot take is refused before sending, and the message names the place counted
// from the start of the statement it is in.
TEST_P(SQLEditorControllerBackendTest, HalfACharacterOrANulIsRefusedWithWhereItIsAndNothingIsSent)
{
    run("DROP TABLE IF EXISTS vse_items");
    run("CREATE TABLE vse_items (id INTEGER, name VARCHAR(40))");
    // A high and a low UTF-16 surrogate, each used alone to make half a character.
    const QChar high(0xD83D), low(0xDE42);
    // Each case gives the text, the parameters and the place the message must name, with lines and
    // columns counted from 1.
    const struct {
        const char *name;
        QString sql;
        QVariantMap parameters;
        QString where;
    } cases[] = {
        {"a high surrogate in the text",
         "INSERT INTO vse_items\nVALUES (1, 'a" + QString(high) + "b')",
         {},
         "at line 2, column 14."},
        {"a low surrogate first",
         "INSERT INTO vse_items VALUES (2, '" + QString(low) + "')",
         {},
         "at line 1, column 35."},
        {"a second statement, on an indented line",
         "SELECT 1;\n  SELECT '" + QString(high),
         {},
         "at line 1, column 9."},
        {"a NUL character in the text, which would drop a PostgreSQL connection",
         "INSERT INTO vse_items VALUES (5,\n 'a" + QString(QChar(0)) + "b')",
         {},
         "NUL character (code 0) at line 2, column 4."},
        {"a parameter's value",
         "INSERT INTO vse_items VALUES (3, :name)",
         {{"NAME", "xy" + QString(low)}},
         "parameter :name holds half a character (an unpaired UTF-16 surrogate) at position 3."},
    };
    // After each refusal the table must still be empty; the final DELETE checks this.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty map clears the parameters a previous case set.
        document_.parameters = c.parameters;
        run(c.sql);
        const QString result = lastResult();
        EXPECT_TRUE(result.startsWith("An error occurred while executing the SQL statement.\n\n"))
            << result.toStdString();
        EXPECT_TRUE(result.contains(c.where)) << result.toStdString();
        // Every refusal says the statement was not sent, which the row count at the end confirms.
        EXPECT_TRUE(result.contains("was not sent")) << result.toStdString();
        EXPECT_EQ(statusManager_->connectionStatusText(), "Error executing SQL Statement");
    }
    // A whole character of two surrogates is text like any other.
    document_.parameters = {{"NAME", QString(high) + low}};
    // A surrogate pair in a parameter is sent and stored, giving the only row in the table.
    run("INSERT INTO vse_items VALUES (4, :name)");
    EXPECT_EQ(lastResult(), "Successfully inserted 1 row");
    // One deleted row proves that none of the five refused INSERTs stored anything.
    run("DELETE FROM vse_items");
    EXPECT_EQ(lastResult(), "Successfully deleted 1 row") << "none of the refused rows reached the table";
}

TEST_P(SQLEditorControllerBackendTest, ALongStatementIsStopped)
{
    // The release count before the run lets waitForEnd recognise this run's release.
    const int releases = document_.releases;
    start(longStatement());
    // start returns at once; the test waits until the browser offers Stop, which means the
    // statement is under way.
    ASSERT_WAIT_FOR_MS(root_->browser()->canStopStoppableStatement(), 10000);
    ASSERT_TRUE(controller_->canCancelExecution());
    // While the run holds the root, no other run can start, even one at a caret.
    EXPECT_FALSE(controller_->canExecuteSQLInRange({0, 0})) << "the root is reserved while it runs";
    controller_->cancelExecution();
    // The connection must be usable afterwards, which the SELECT below checks.
    waitForEnd(releases);
    EXPECT_EQ(lastResult(), "Stopped execution of SQL statement");
    EXPECT_EQ(statusManager_->connectionStatusText(), "Stopped execution of SQL statement");
    EXPECT_TRUE(statusManager_->messageQueue().isEmpty()) << "a stop is no error to alert about";
    run("SELECT 1");
    EXPECT_EQ(document_.loaded.size(), 1) << "the connection works after the stop";
}

TEST_P(SQLEditorControllerBackendTest, AStopRightAfterTheStartIsNeverLost)
{
    // Sleeps where the server has them: a statement that ran on would only wait, not burn the server.
    const QString statement = GetParam() == "PostgreSQL" ? "SELECT pg_sleep(60)"
                              : GetParam() == "MySQL"    ? "SELECT SLEEP(60)"
                                                         : longStatement();
    // A Stop sent right after the start can meet the statement before it reaches the server, so
    // the race is tried five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        const int releases = document_.releases;
        start(statement);
        ASSERT_WAIT_FOR(controller_->isExecuting());
        controller_->cancelExecution();
        // The 20 s bound is well below the 60 s sleep, so a lost Stop fails here instead of ending
        // with the statement.
        ASSERT_WAIT_FOR_MS(document_.releases > releases, 20000);
        waitForEnd(releases);
        EXPECT_EQ(lastResult(), "Stopped execution of SQL statement");
    }
}

TEST_P(SQLEditorControllerBackendTest, AStopThatOvertakesItsStatementIsSentAgain)
{
    // A local SQLite file has no network for a cancel to overtake the statement on.
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a local file has no network on which a cancel could overtake";
    // The proxy sits between client and server, and the connection is opened through its port so
    // that the proxy's traffic can be held back.
    const DatabaseTarget server = *serverTarget(GetParam());
    TcpProxy proxy(server.server, server.port);
    ConnectRequestFields request = autoCommitRequest(server, proxy.port());
    ASSERT_TRUE(root_->startNewConnection(request));

    // The statement waits in the network while the cancel, on a connection of its own, gets through:
    // the server has nothing to stop yet and forgets it.
    proxy.holdOpenConnections();
    // Connections counted before the Stop, so the cancel's own connection can be recognised below.
    const int accepted = proxy.acceptedConnections();
    const int releases = document_.releases;
    // Sleeps that last 60 s, long beyond the waits below, so only a Stop can end the run in time.
    start(GetParam() == "PostgreSQL" ? "SELECT pg_sleep(60)" : "SELECT SLEEP(60)");
    ASSERT_WAIT_FOR_MS(root_->browser()->canStopStoppableStatement(), 10000);
    controller_->cancelExecution();
    // Waits until the proxy has accepted a further connection and only one is open, before the
    // held statement is let through.
    ASSERT_WAIT_FOR_MS(proxy.acceptedConnections() > accepted && proxy.openConnections() == 1, 10000);
    // The statement reaches the server only now, after the server has already dealt with a cancel
    // that found nothing to stop.
    proxy.resume();

    ASSERT_WAIT_FOR_MS(document_.releases > releases, 20000); // else the Stop was lost
    waitForEnd(releases);
    EXPECT_EQ(lastResult(), "Stopped execution of SQL statement");
}

// A script's COPY … FROM stdin is stopped like any statement: Stop is offered while it runs, the server
// keeps none of its rows and the statement after it does not run. A trigger holds the copy on the server.
TEST_P(SQLEditorControllerBackendTest, AScriptsCopyIsStoppedLikeAnyStatement)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "COPY … FROM stdin";
    // Clears what an earlier run may have left, function and table both.
    run("DROP TABLE IF EXISTS vse_copied;\nDROP FUNCTION IF EXISTS vse_slow_row()");
    // The BEFORE INSERT trigger sleeps 40 s for each row, which keeps the COPY busy on the server
    // long enough to be stopped.
    run("CREATE TABLE vse_copied (id integer);\n"
        "CREATE FUNCTION vse_slow_row() RETURNS trigger LANGUAGE plpgsql AS $$\n"
        "BEGIN PERFORM pg_sleep(40); RETURN NEW; END $$;\n"
        "CREATE TRIGGER vse_slow BEFORE INSERT ON vse_copied FOR EACH ROW EXECUTE FUNCTION vse_slow_row()");
    ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();

    const int releases = document_.releases;
    // The script holds a COPY with one data row, the \. end marker, and an INSERT that must not
    // run after the Stop.
    start("COPY vse_copied (id) FROM stdin;\n1\n\\.\nINSERT INTO vse_copied VALUES (2);\n");
    ASSERT_WAIT_FOR_MS(root_->browser()->canStopStoppableStatement(),
                       10000); // Stop is offered during the copy
    controller_->cancelExecution();
    // The 15 s bound is shorter than the trigger's 40 s sleep, so a copy that ran on would miss
    // it.
    ASSERT_WAIT_FOR_MS(document_.releases > releases, 15000); // else the copy ran on after the Stop
    waitForEnd(releases);
    EXPECT_EQ(lastResult(), "Stopped execution of SQL statement");

    // The trigger goes first so that the count and the cleanup below are not held up by it.
    run("DROP TRIGGER vse_slow ON vse_copied");
    run("SELECT count(*) AS n FROM vse_copied");
    const VornResultsetPtr rows = root_->resultset();
    ASSERT_TRUE(rows) << lastResult().toStdString();
    // Zero rows: neither the copied row nor the INSERT after the COPY was kept.
    EXPECT_EQ(rows->rowValues(1).value("n").toInt(), 0)
        << "the stopped copy and what followed it kept nothing";
    run("DROP TABLE vse_copied;\nDROP FUNCTION vse_slow_row()");
}

TEST_P(SQLEditorControllerBackendTest, AStopTheServerLeavesUnansweredCanDropTheConnection)
{
    // A local file has no network that a proxy could stall.
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a local file has no network to stall";
    const DatabaseTarget server = *serverTarget(GetParam());
    TcpProxy proxy(server.server, server.port);
    ConnectRequestFields request = autoCommitRequest(server, proxy.port());
    ASSERT_TRUE(root_->startNewConnection(request));
    // A hand-set clock: the controller reads time through it, so the test moves time forward by
    // changing now.
    double now = 100;
    controller_->setClock([&] { return now; });

    const int releases = document_.releases;
    start(GetParam() == "PostgreSQL" ? "SELECT pg_sleep(60)" : "SELECT SLEEP(60)");
    ASSERT_WAIT_FOR_MS(root_->browser()->canStopStoppableStatement(), 10000);
    // From here on the proxy passes nothing, so no Stop can get an answer.
    proxy.stall();
    controller_->cancelExecution();
    EXPECT_TRUE(controller_->canCancelExecution()) << "Stop stays available after a Stop";
    // One second after the first Stop, well inside the wait for an answer, so no offer is made
    // yet.
    now += 1;
    controller_->cancelExecution(); // soon after the first: the cancel only goes out again
    EditorTestSupport::processEvents();
    EXPECT_TRUE(statusManager_->messageQueue().isEmpty());

    // Once unansweredStopSeconds have passed since the first Stop, a further Stop offers to drop
    // the connection.
    now += SQLEditorController::unansweredStopSeconds;
    controller_->cancelExecution();
    ASSERT_WAIT_FOR(!statusManager_->messageQueue().isEmpty());
    // The offer is the last message in the queue; its two actions are tried in turn below.
    const std::shared_ptr<StatusManagerMessage> offer = statusManager_->messageQueue().last();
    EXPECT_EQ(offer->title, "The database does not answer");
    EXPECT_EQ(offer->defaultButton, "Drop Connection");
    EXPECT_EQ(offer->alternateButton, "Keep Waiting");
    // Action 0 keeps waiting: the run goes on and the offer does nothing else.
    offer->action(0);
    EXPECT_TRUE(controller_->isExecuting()) << "keeping on waiting changes nothing";
    // Action 1 drops the connection, which ends the run as a stop and leaves the root without a
    // connection.
    offer->action(1);
    ASSERT_WAIT_FOR_MS(document_.releases > releases, 5000);
    waitForEnd(releases);
    EXPECT_EQ(lastResult(), "Stopped execution of SQL statement");
    // With no connection there is nothing left to stop, so Stop is no longer offered.
    EXPECT_FALSE(root_->hasConnection());
    EXPECT_FALSE(controller_->canCancelExecution());

    // With the network back, the connection comes back; then it leaves the proxy before the proxy goes.
    proxy.resume();
    // A reconnect through the proxy, now passing traffic again, must give a connection that runs
    // statements.
    ASSERT_TRUE(root_->startNewConnection(request));
    run("SELECT 1");
    EXPECT_EQ(document_.loaded.size(), 1);
    // The last connection goes straight to the server port, so the live connection does not depend
    // on the proxy when the proxy is destroyed at the end of the test.
    request.port = server.port;
    ASSERT_TRUE(root_->startNewConnection(request));
}

// A script that defines routines runs as the database's own client would run it: bodies are never
// cut at their inner separators (a piece "END" alone would commit the user's transaction).
TEST_P(SQLEditorControllerBackendTest, AScriptWithRoutineBodiesRunsAsItsStatements)
{
    // Each database gets the script form its own client would take; SQLite is skipped.
    QString script;
    if (GetParam() == "PostgreSQL") {
        script = "DROP TABLE IF EXISTS vse_items;\n"
                 "CREATE TABLE vse_items (id INTEGER);\n"
                 "CREATE OR REPLACE FUNCTION vse_add(i int) RETURNS int AS $$\n"
                 "BEGIN\n"
                 "    INSERT INTO vse_items VALUES (i);\n"
                 "    RETURN i + 1;\n"
                 "END\n"
                 "$$ LANGUAGE plpgsql;\n"
                 "CREATE OR REPLACE PROCEDURE vse_two() LANGUAGE sql\n"
                 "BEGIN ATOMIC\n"
                 "    INSERT INTO vse_items VALUES (20);\n"
                 "    INSERT INTO vse_items VALUES (CASE WHEN 1 = 1 THEN 21 ELSE 0 END);\n"
                 "END;\n"
                 "CALL vse_two();\n"
                 "SELECT vse_add(10);\n"
                 "SELECT count(*) AS n FROM vse_items";
    } else if (GetParam() == "MySQL") {
        script = "DROP TABLE IF EXISTS vse_items;\n"
                 "DROP PROCEDURE IF EXISTS vse_two;\n"
                 "CREATE TABLE vse_items (id INTEGER);\n"
                 "DELIMITER //\n"
                 "CREATE PROCEDURE vse_two()\n"
                 "BEGIN\n"
                 "    INSERT INTO vse_items VALUES (20);\n"
                 "    INSERT INTO vse_items VALUES (21);\n"
                 "END//\n"
                 "INSERT INTO vse_items VALUES (10)//\n"
                 "DELIMITER ;\n"
                 "CALL vse_two();\n"
                 "SELECT count(*) AS n FROM vse_items";
    } else {
        GTEST_SKIP() << "SQLite has no routines";
    }
    // In PostgreSQL the function adds 10 and the procedure 20 and 21; in MySQL the procedure adds
    // 20 and 21 and the INSERT ended by // adds 10: three rows either way.
    run(script);
    // The routines to drop at the end differ by database: PostgreSQL created a function and a
    // procedure, MySQL only a procedure.
    const QString routines = GetParam() == "PostgreSQL" ? "DROP PROCEDURE IF EXISTS vse_two; DROP FUNCTION "
                                                          "IF EXISTS vse_add"
                                                        : "DROP PROCEDURE IF EXISTS vse_two";
    // The results are printed if no result set was loaded, which shows where the script was cut.
    ASSERT_FALSE(document_.loaded.isEmpty()) << document_.results.join('|').toStdString();
    // The last loaded result set must come from the final SELECT, so the routine bodies were not
    // split into statements of their own.
    EXPECT_EQ(document_.loaded.last().source.trimmed(), "SELECT count(*) AS n FROM vse_items");
    const VornResultsetPtr rows = root_->resultset();
    ASSERT_TRUE(rows);
    const QVariantMap counted = rows->rowValues(1);
    // As in the first test, the column key's case depends on the database.
    EXPECT_EQ(counted.value(counted.contains("n") ? "n" : "N").toInt(), 3)
        << document_.results.join('|').toStdString();
    run(routines);
}
