// Explain, format and "Copy as" of the SQL editor model: the statement they take, explain's outcomes on the
// background runner against the fake root, and the export formats of the shipped resource.
#include "../status/StatusManagerFakes.h"
#include "EditorControllerFakes.h"
#include "EditorTestSupport.h"
#include "FakeVornRootClient.h"
#include "WaitFor.h"

#include "bridge/QoJavaBridge.h"
#include "bridge/ThreadController.h"
#include "editor/SQLCodeExport.h"
#include "editor/SQLCompletion.h"
#include "editor/SQLCompletionSource.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

namespace
{

// Records the status manager's connection status text at each update that arrives while no status
// is active, so the tests can read the message that was left standing after a command ended.
class StatusTexts : public FakeDocument
{
public:
    void statusManagerHasStatusUpdate(StatusManager *manager) override
    {
        // Updates that come while a status is still active are skipped, so a text shown during the
        // work never becomes the last entry that a test compares.
        if (!manager->activeStatus())
            finals << manager->connectionStatusText();
    }
    // Entries are kept in arrival order. The tests read last() or value(size - 1), so a check made
    // after nothing was recorded either needs an entry to exist or reads an empty string.
    QStringList finals;
};

// Answers a question for columns with the tables it asks about.
class ColumnsOfTables : public SQLCompletionSource
{
public:
    // Every question other than the one for columns gets no names, so the only item this source
    // can add to a completion list is the COLUMNS(...) marker.
    QStringList autoCompleteNeedsObjectNamesForAutoCompleteOfType(const QString &) override { return {}; }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoComplete() override { return {}; }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema(const QString &) override
    {
        return {};
    }
    QStringList autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables(
        const QStringList &tables, bool, const std::optional<QList<SQLCompletionAlias>> &) override
    {
        // The tables are joined by commas in the order completion passes them. For example, kk and
        // keep give COLUMNS(kk,keep), which the caret test finds without regard to case.
        return {"COLUMNS(" + tables.join(u',') + ")"};
    }
};

// Members are initialised in the order they are declared, and that order is needed: bridge before
// threads (built on its address), clock before notifier, notifier before statusManager, and root
// before controller.
class SQLEditorStatementToolsTest : public ::testing::Test
{
protected:
    SQLEditorStatementToolsTest()
    {
        EditorTestSupport::writeDefaultPreferences();
        // The destructor clears this delegate. statusTexts is declared after statusManager, so it
        // is destroyed first, and the manager must not report to it after that.
        statusManager->setDelegate(&statusTexts);
        document.root = root;
        // The one fake document serves as both of the controller's delegates, so alerts,
        // reservations, releases, plans and parameter questions all land on it.
        controller.setDelegate(&document);
        controller.setSqlEditorDelegate(&document);
        controller.setStatusManager(statusManager);
        controller.setThreadController(threads);
    }
    ~SQLEditorStatementToolsTest() override { statusManager->setDelegate(nullptr); }

    // Runs Explain on a range and waits until it has ended. When nothing was reserved, the work
    // never reached the background runner and only queued events remain. Otherwise it waits up to
    // ten seconds for one more release and for every registered thread to end.
    void analyse(const QString &sql, TextRange range)
    {
        controller.setContents(sql);
        EditorTestSupport::processEvents();
        // The release count is read before the call, so a later increase shows that this analysis
        // ended, not an earlier one.
        const int releases = document.releases;
        controller.analyseSQLInRange(range, &extended);
        if (document.reservations.isEmpty()) {
            EditorTestSupport::processEvents(); // alerts are queued
            return;
        }
        ASSERT_WAIT_FOR_MS(document.releases > releases, 10000);
        ASSERT_WAIT_FOR_MS(threads->numberOfRegisteredThreads(true) == 0, 10000);
        EditorTestSupport::processEvents();
    }
    QStringList alertTitles() const { return EditorControllerFakes::alertTitles(*statusManager); }

    QoJavaBridge bridge{QVariantMap(), QString()};
    // Built on the bridge's address, so the bridge member must come first.
    std::shared_ptr<ThreadController> threads = std::make_shared<ThreadController>(&bridge);
    FakeClock clock;
    FakeNotifier notifier{clock};
    std::shared_ptr<StatusManager> statusManager =
        std::make_shared<StatusManager>(std::make_shared<FakeVornRootClient>(), notifier.notifier);
    StatusTexts statusTexts;
    // This fake root is separate from the one handed to the status manager. The controller and the
    // document use this one, so its analyserClient and connection record what the tests check.
    std::shared_ptr<FakeVornRootClient> root = std::make_shared<FakeVornRootClient>();
    FakeEditorDocument document;
    BeepCountingController controller{root};
    // Receives the range that each execute or analyse call reports. It is shared across calls, so
    // a check reads the range of the latest call.
    TextRange extended;
};

} // namespace

TEST_F(SQLEditorStatementToolsTest, ExplainSendsTheStatementAtTheCaret)
{
    // Every analysis returns this one-entry plan, and the test reads its OPERATION back from the
    // document.
    root->analyserClient->plan = {{"info", QVariantMap{{"OPERATION", "SELECT STATEMENT"}}}};
    // Separated by a separator but not by a blank line: a run would take both.
    analyse("select a from t where b = 1;\nselect 2", {3, 0});
    // Only the first statement, without its separator, is sent, and the reported range starts at
    // its beginning.
    EXPECT_EQ(root->analyserClient->analysed, QStringList{"select a from t where b = 1"});
    EXPECT_EQ(extended.location, 0);
    EXPECT_EQ(document.reservations, QStringList{"Analysing SQL statement"});
    ASSERT_EQ(document.plans.size(), 1);
    EXPECT_EQ(document.plans.first().value("info").toMap().value("OPERATION"), "SELECT STATEMENT");
    EXPECT_EQ(statusTexts.finals.last(), "Successfully analysed SQL Statement");
    EXPECT_TRUE(controller.planTableAvailable());
}

// A statement's parameters are asked for as a run asks for them, and explained with their values (a
// database cannot type a parameter it has no value for); a cancelled form explains nothing.
TEST_F(SQLEditorStatementToolsTest, ExplainAsksForTheParametersAndSendsTheirValues)
{
    root->analyserClient->plan = {{"info", QVariantMap{{"OPERATION", "SELECT STATEMENT"}}}};
    // :b appears twice, but the form asks for each name once, upper-cased, in order of first
    // appearance: B, C.
    controller.setContents("select a from t where b = :b || :c and d = :b");
    EditorTestSupport::processEvents();
    controller.analyseSQLInRange({3, 0}, &extended);
    ASSERT_EQ(document.parameterNames, (QStringList{"B", "C"}));
    EXPECT_TRUE(document.reservations.isEmpty()) << "nothing runs before the values are known";
    // The answer gives the names, their values and the document's own user info, as the form hands
    // them back.
    document.parameterAction(
        ParameterAnswer{{"B", "C"}, {{"B", "x"}, {"C", "y"}}, document.parameterUserInfo});
    ASSERT_WAIT_FOR_MS(document.releases == 1, 10000);
    ASSERT_WAIT_FOR_MS(threads->numberOfRegisteredThreads(true) == 0, 10000);
    EditorTestSupport::processEvents();
    // Each occurrence of a named parameter becomes a positional marker, so the values repeat x for
    // the second :b, giving x, y, x. analysedParameters holds one list per analysis.
    EXPECT_EQ(root->analyserClient->analysed, QStringList{"select a from t where b = ? || ? and d = ?"});
    const QVariantList values{"x", "y", "x"};
    EXPECT_EQ(root->analyserClient->analysedParameters, QVariantList{QVariant(values)});
    EXPECT_EQ(document.plans.size(), 1);
    EXPECT_EQ(controller.getSqlParameterCache().value("C"), "y") << "remembered for the next form";

    document.parameterNames.clear();
    // The second form is offered the remembered values. Cancelling it with nullopt sends nothing,
    // so the analysed list still holds one statement.
    controller.analyseSQLInRange({3, 0}, &extended);
    ASSERT_EQ(document.parameterNames, (QStringList{"B", "C"}));
    EXPECT_EQ(document.parameterCache.value("B"), "x");
    const qsizetype notExecuted = document.notExecuted.size();
    document.parameterAction(std::nullopt);
    EXPECT_EQ(document.notExecuted.size(), notExecuted + 1) << "the document puts its pane back";
    EXPECT_EQ(root->analyserClient->analysed.size(), 1);
}

TEST_F(SQLEditorStatementToolsTest, ExplainOfTwoStatementsAlertsAndOfNoneBeeps)
{
    // A selection of 18 characters covers "select 1;", the newline and "select 2", so it spans
    // both statements and Explain alerts instead of beeping.
    analyse("select 1;\nselect 2", {0, 18});
    EXPECT_EQ(alertTitles(), QStringList{"Cannot analyse multiple SQL statements"});
    EXPECT_EQ(controller.beeps, 0);

    // Position 14 falls inside "-- nothing": "select 1;" takes 9 characters, the two newlines
    // bring it to 11, and the two spaces to 13. There is no statement at the caret, so Explain
    // beeps.
    analyse("select 1;\n\n  -- nothing\n", {14, 0});
    EXPECT_EQ(controller.beeps, 1);
    EXPECT_TRUE(document.reservations.isEmpty()) << "nothing reached the backend";
    EXPECT_TRUE(root->analyserClient->analysed.isEmpty());
    // willExecute counts both calls, the alerted one and the beeped one.
    EXPECT_EQ(document.willExecute, 2) << "the document switches its pane before the statement is known";
    EXPECT_EQ(document.notExecuted.size(), 2) << "and is told to switch it back";
}

// Every command that takes the statement at the caret takes it whole, in every dialect: a blank line
// inside an ordinary statement is no break. Run, Explain, "Copy as" and format take the whole statement,
// the blank line inside it shows no break mark, and completion after it knows the statement's tables.
// Where the words cannot tell, Explain sends nothing and says so.
TEST_F(SQLEditorStatementToolsTest, TheStatementAtTheCaretIsWholeOnEveryRoad)
{
    // Export reads its formats from the resource under the build directory, so the test needs
    // VORN_BUILD_DIR. The prefix is cleared again after the loop.
    const QString build = QString::fromUtf8(qgetenv("VORN_BUILD_DIR"));
    ASSERT_FALSE(build.isEmpty());
    Bundle::setMainBundlePrefix(build);
    root->analyserClient->plan = {{"info", QVariantMap{{"OPERATION", "DELETE"}}}};
    ColumnsOfTables columns;
    // Each case gives the text, a substring whose first occurrence places the caret, and the
    // statement every command must take. The two completion fields are empty where completion is
    // not checked.
    const struct {
        QString text;
        QString caretAt;
        QString statement;
        QString completedAt; // where completion asks, empty for none
        QString columnsOf;   // the tables completion asks the columns of there
    } cases[] = {
        {"CREATE TABLE keep (id int); INSERT INTO keep VALUES (1),(2),(3);\n\nDELETE FROM keep\n\nWHERE id = "
         "2;",
         "\nWHERE", "DELETE FROM keep\n\nWHERE id = 2", "id = 2", "keep"},
        {"DELETE FROM keep\n\nWHERE id = 2;", "keep", "DELETE FROM keep\n\nWHERE id = 2", "id = 2", "keep"},
        {"UPDATE t SET x = 0\n\nWHERE id = 2;", "UPDATE", "UPDATE t SET x = 0\n\nWHERE id = 2", "id = 2",
         "t"},
        {"CREATE TABLE t (a int,\n\nb int);", "b int", "CREATE TABLE t (a int,\n\nb int)", "", ""},
        {"INSERT INTO t\n\nSELECT * FROM s;", "INSERT", "INSERT INTO t\n\nSELECT * FROM s", "", ""},
        {"select a from t\n\nwhere b = 1", "where", "select a from t\n\nwhere b = 1", "b = 1", "t"},
        {"select 1\n\nselect 2", "select 2", "select 2", "", ""},
        {"WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep);", "DELETE",
         "WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep)", "id IN",
         "kk,keep"},
        {"WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep);", "WITH",
         "WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep)", "", ""},
        {"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3)\n\nSELECT n FROM r;",
         "SELECT n",
         "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3)\n\nSELECT n FROM r", "",
         ""},
        {"WITH a AS (SELECT 1 AS x),\n\nb AS MATERIALIZED (SELECT 2 AS x)\n\nDELETE FROM t WHERE x = 1;",
         "DELETE",
         "WITH a AS (SELECT 1 AS x),\n\nb AS MATERIALIZED (SELECT 2 AS x)\n\nDELETE FROM t WHERE x = 1", "",
         ""},
        {"EXPLAIN\n\nSELECT 1;", "SELECT", "EXPLAIN\n\nSELECT 1", "", ""},
        {"EXPLAIN WITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;", "SELECT a",
         "EXPLAIN WITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w", "", ""},
        {"CREATE VIEW v AS\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;", "SELECT a",
         "CREATE VIEW v AS\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w", "", ""},
        {"CREATE TABLE t2 AS\n\nSELECT 1 AS a;", "SELECT", "CREATE TABLE t2 AS\n\nSELECT 1 AS a", "", ""},
        {"PREPARE p AS UPDATE t\n\nSET x = 0;", "SET", "PREPARE p AS UPDATE t\n\nSET x = 0", "", ""},
        {"DECLARE c CURSOR FOR\n\nSELECT 1;", "SELECT", "DECLARE c CURSOR FOR\n\nSELECT 1", "", ""},
        {"COPY (SELECT 1) TO\n\nSTDOUT;", "STDOUT", "COPY (SELECT 1) TO\n\nSTDOUT", "", ""},
        {"INSERT INTO t (a)\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;", "SELECT a",
         "INSERT INTO t (a)\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w", "", ""},
        {"select 1\n\nUNION select 2\n\nEXCEPT select 3;", "EXCEPT",
         "select 1\n\nUNION select 2\n\nEXCEPT select 3", "", ""},
        {"INSERT INTO t VALUES (1)\n\nON CONFLICT DO NOTHING\n\nRETURNING a;", "RETURNING",
         "INSERT INTO t VALUES (1)\n\nON CONFLICT DO NOTHING\n\nRETURNING a", "", ""},
        {"WITH w AS (SELECT 1 AS a) SELECT a FROM w\n\nselect 2", "select 2", "select 2", "", ""},
    };
    // Every case runs under each dialect the text storage is told of, so the whole-statement
    // reading must hold in all three.
    for (const QString dialect : {"PostgreSQL", "MySQL", "SQLite"}) {
        controller.sqlEditorTextStorage()->setDialectForConnectionType(dialect);
        for (const auto &c : cases) {
            SCOPED_TRACE((dialect + ": " + c.text).toStdString());
            // The caret sits at the first occurrence of caretAt. In "select 1\n\nselect 2" that is
            // position 10, in the second statement, which alone is taken.
            const qint64 caret = c.text.indexOf(c.caretAt);
            const TextRange wanted{c.text.indexOf(c.statement), c.statement.size()};
            const int releases = document.releases;
            controller.setContents(c.text);
            ASSERT_TRUE(controller.executeSQLInRange({caret, 0}, &extended));
            ASSERT_WAIT_FOR_MS(document.releases > releases, 10000);
            ASSERT_WAIT_FOR_MS(threads->numberOfRegisteredThreads(true) == 0, 10000);
            EditorTestSupport::processEvents();
            // The last text the fake connection received must be exactly the statement, without
            // its separator. value() yields an empty string when nothing was sent, and that fails
            // the comparison.
            EXPECT_EQ(root->connection->sentTexts().value(root->connection->sentTexts().size() - 1),
                      c.statement);
            analyse(c.text, {caret, 0});
            ASSERT_FALSE(root->analyserClient->analysed.isEmpty());
            // takeLast removes this case's entry, so the list does not grow from case to case.
            EXPECT_EQ(root->analyserClient->analysed.takeLast(), c.statement);
            TextRange range;
            // Export and format may report a longer range because the separator comes with it, but
            // the range must start where the statement starts.
            const QString code = controller.exportedSQLInRange({caret, 0}, &range, "java");
            EXPECT_EQ(range.location, wanted.location);
            EXPECT_GE(range.length, wanted.length) << "the separator goes with it";
            // When the statement has a WHERE after its blank line, the exported code must contain
            // it, which shows that the text past the blank line was taken.
            EXPECT_TRUE(code.contains("WHERE") || !c.statement.contains("WHERE")) << code.toStdString();
            controller.formattedSQLInRange({caret, 0}, &range);
            EXPECT_EQ(range.location, wanted.location);
            EXPECT_GE(range.length, wanted.length);
            // The blank line inside the statement, or else the one before it, which ends a statement.
            const bool inside = c.statement.contains("\n\n");
            // This is the second newline of the blank line: the one inside the statement, or the
            // first in the text. For "DELETE FROM keep\n\nWHERE id = 2;" it is 0 + 16 + 1 = 17.
            const qint64 blankLine =
                (inside ? wanted.location + c.statement.indexOf("\n\n") : c.text.indexOf("\n\n")) + 1;
            // No break mark inside a statement, and a mark at a blank line that ends one.
            EXPECT_EQ(controller.sqlEditorTextStorage()->queryBreakEndsStatementAt(blankLine), !inside)
                << "the break mark";
            if (!c.completedAt.isEmpty()) {
                // Completion is built on the controller's own text storage, with ColumnsOfTables
                // answering its questions for columns.
                const SQLCompletion completion(*controller.sqlEditorTextStorage(), &columns);
                const QStringList items =
                    completion.autoCompleteItemsAtLocation(c.text.indexOf(c.completedAt));
                EXPECT_TRUE(items.contains("COLUMNS(" + c.columnsOf + ")", Qt::CaseInsensitive))
                    << items.join(' ').toStdString();
            }
        }
    }
    Bundle::setMainBundlePrefix(QString());

    const int beeps = controller.beeps;
    // This text is 35 characters long. Whether "k" continues the DELETE cannot be told, so Explain
    // returns false, sends nothing and beeps once, yet still reports the whole text as the range
    // it would have taken.
    controller.setContents("DELETE FROM keep\n\nk WHERE k.id = 2;");
    EXPECT_FALSE(controller.analyseSQLInRange({3, 0}, &extended));
    EditorTestSupport::processEvents();
    EXPECT_EQ(extended, (TextRange{0, 35})) << "what would be explained, for the pane to select";
    EXPECT_TRUE(root->analyserClient->analysed.isEmpty());
    EXPECT_EQ(controller.beeps, beeps + 1);
    EXPECT_EQ(statusTexts.finals.last(), "Nothing was executed");
}

// A caret right after a statement's separator at the end of a line, or on the empty line just below it,
// explains that statement, as a run takes it; where there is no statement at the caret, Explain says so in
// its own words, from the menu as from the controller.
TEST_F(SQLEditorStatementToolsTest, AnalyseTakesTheStatementARunTakes)
{
    root->analyserClient->plan = {{"info", QVariantMap{{"OPERATION", "SELECT STATEMENT"}}}};
    const QString sql = "select 1;\nselect 2;";
    // Caret 9 is just past the first separator and takes "select 1". The end of the text takes
    // "select 2". Caret 10 lies on the empty line right below "select 3;" and below "select 4;",
    // and takes those, not "select 5".
    analyse(sql, {9, 0});
    analyse(sql, {sql.size(), 0});
    analyse("select 3;\n", {10, 0});
    analyse("select 4;\n\nselect 5;", {10, 0});
    EXPECT_EQ(root->analyserClient->analysed, (QStringList{"select 1", "select 2", "select 3", "select 4"}));
    EXPECT_EQ(document.plans.size(), 4);

    const QString selectOne =
        "You need to select exactly one SQL statement. You can do this by narrowing your "
        "selection, or by placing the cursor in the statement without a selection.";
    int beeps = controller.beeps;
    // In "select 1;\n\n\n", caret 11 is on the second empty line below the statement, a gap with
    // no statement. Explain beeps, sends nothing and leaves the selectOne text.
    controller.setContents("select 1;\n\n\n");
    controller.analyseSQLInRange({11, 0}, &extended);
    EditorTestSupport::processEvents();
    EXPECT_EQ(controller.beeps, beeps + 1);
    EXPECT_EQ(root->analyserClient->analysed.size(), 4);
    EXPECT_EQ(statusTexts.finals.last(), selectOne);

    // The same gap goes through the pane's Explain action. The pane is detached at the end so that
    // it keeps no pointer to the fixture's controller.
    SQLEditorViewController pane;
    pane.setSqlEditorController(&controller);
    statusTexts.finals.clear();
    pane.setSelectedRange({11, 0});
    pane.analyseSql(nullptr);
    EditorTestSupport::processEvents();
    EXPECT_EQ(statusTexts.finals.value(statusTexts.finals.size() - 1), selectOne);
    EXPECT_EQ(root->analyserClient->analysed.size(), 4);
    pane.setSqlEditorController(nullptr);
}

// Format and "Copy as" offer themselves for, and take, the statement Explain and a run take at a caret:
// right after its separator, on the empty line just below it; in a gap between statements, none.
TEST_F(SQLEditorStatementToolsTest, FormatAndCopyAsTakeTheStatementARunTakes)
{
    Bundle::setMainBundlePrefix(QString::fromUtf8(qgetenv("VORN_BUILD_DIR")));
    root->analyserClient->plan = {{"info", QVariantMap{{"OPERATION", "SELECT STATEMENT"}}}};
    const struct {
        const char *where;
        QString sql;
        qint64 caret;
        QString statement; // empty: none
    } cases[] = {
        {"after the separator", "select 1;\nselect 2;", 9, "select 1"},
        {"the empty last line below", "select 3;\n", 10, "select 3"},
        {"the empty line below, a statement after", "select 4;\n\nselect 5;", 10, "select 4"},
        {"in the statement", "select 6;\n\nselect 7;", 13, "select 7"},
        {"a gap of blank lines", "select 8;\n\n\n", 11, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const bool some = !c.statement.isEmpty();
        controller.setContents(c.sql);
        EditorTestSupport::processEvents();
        if (some) { // the gap's Explain is told so (above)
            analyse(c.sql, {c.caret, 0});
            EXPECT_EQ(root->analyserClient->analysed.value(0), c.statement) << "explained";
            root->analyserClient->analysed.clear();
        }
        // Both commands offer themselves exactly where a statement is found at the caret.
        EXPECT_EQ(controller.canFormatSQLInRange({c.caret, 0}), some);
        EXPECT_EQ(controller.canExportSQLInRange({c.caret, 0}), some);
        // Only the text before the first ";" of the formatted output is compared, since the
        // replaced range includes the separator. For the gap, both sides are empty.
        EXPECT_EQ(controller.formattedSQLInRange({c.caret, 0}, nullptr).section(u';', 0, 0).trimmed(),
                  c.statement);
        // With the java format, one statement becomes one String assignment. For example, caret 13
        // in "select 6;\n\nselect 7;" gives String query = "select 7";.
        EXPECT_EQ(controller.exportedSQLInRange({c.caret, 0}, nullptr, "java"),
                  some ? "String query = \"" + c.statement + "\";\n" : QString());
    }
    Bundle::setMainBundlePrefix(QString());
}

TEST_F(SQLEditorStatementToolsTest, AMissingPlanTableIsRequestedAndAskedAgainNextTime)
{
    // Without a plan table the statement is never sent. The document is asked once to provide the
    // table, its pane is put back, and the error stays as the final status.
    root->analyserClient->hasPlanTable = false;
    analyse("select 1", {0, 0});
    EXPECT_EQ(document.planTableRequests, 1);
    EXPECT_EQ(document.notExecuted.size(), 1);
    EXPECT_TRUE(document.plans.isEmpty());
    EXPECT_TRUE(root->analyserClient->analysed.isEmpty());
    EXPECT_EQ(statusTexts.finals.last(), "Error analysing SQL statement");
    EXPECT_FALSE(controller.planTableAvailable());

    root->analyserClient->hasPlanTable = true;
    // The first analysis here asks and finds the table, and the second relies on the remembered
    // answer, so there are two questions in all, counting the failed one.
    analyse("select 1", {0, 0});
    analyse("select 1", {0, 0});
    EXPECT_EQ(root->analyserClient->planTableQuestions, 2) << "once found, the table is not asked for again";
    EXPECT_EQ(document.plans.size(), 2);
    // Resetting from the root forgets that the table was found.
    controller.resetSqlEditorFromRoot();
    EXPECT_FALSE(controller.planTableAvailable()) << "a new connection may lack it";
}

TEST_F(SQLEditorStatementToolsTest, ABackendErrorIsAlertedWithItsText)
{
    root->analyserClient->error = "relation \"t\" does not exist";
    analyse("select * from t", {0, 0});
    EXPECT_EQ(alertTitles(), QStringList{"Error analysing SQL statement"});
    EXPECT_TRUE(statusManager->messageQueue().first()->message.contains("relation \"t\" does not exist"));
    EXPECT_TRUE(document.plans.isEmpty());
    // The reservation is released once even though the backend failed.
    EXPECT_EQ(document.releases, 1);
}

TEST_F(SQLEditorStatementToolsTest, AnalyseNeedsADatabaseThatExplains)
{
    controller.setContents("select 1");
    EXPECT_TRUE(controller.canAnalyseSQLInRange({0, 0}, false));
    // The same text and caret can no longer be analysed once the root reports that it does not
    // explain.
    root->analyses = false;
    EXPECT_FALSE(controller.canAnalyseSQLInRange({0, 0}, false));
}

TEST_F(SQLEditorStatementToolsTest, FormatReplacesOnlyTheStatementAtTheCaret)
{
    // "select   a ,b from t;" is 21 characters including its separator, so only range 0..21 is
    // replaced and "select 2" is left as it is.
    controller.setContents("select   a ,b from t;\nselect 2");
    EditorTestSupport::processEvents();
    TextRange range;
    // The statement's separator is part of the range replaced, so the formatted text keeps it.
    const QString formatted = controller.formattedSQLInRange({2, 0}, &range);
    EXPECT_TRUE(formatted.startsWith("select a, b from t")) << formatted.toStdString();
    EXPECT_TRUE(formatted.endsWith(";")) << formatted.toStdString();
    EXPECT_EQ(range.location, 0);
    EXPECT_EQ(range.length, 21);
    EXPECT_TRUE(controller.canFormatSQLInRange({2, 0}));

    // Text made only of spaces holds no statement: format is not offered and yields an empty
    // string.
    controller.setContents("   ");
    EXPECT_FALSE(controller.canFormatSQLInRange({1, 0}));
    EXPECT_EQ(controller.formattedSQLInRange({1, 0}, &range), "");
}

TEST_F(SQLEditorStatementToolsTest, ExportTurnsLineCommentsIntoBlockCommentsOfTheDialect)
{
    const QString build = QString::fromUtf8(qgetenv("VORN_BUILD_DIR"));
    ASSERT_FALSE(build.isEmpty());
    Bundle::setMainBundlePrefix(build);
    controller.setContents("select 1 -- one\nfrom dual");
    EditorTestSupport::processEvents();
    EXPECT_EQ(controller.exportedSQLInRange({0, 0}, nullptr, "java"),
              "String query = \"select 1 /* one */ from dual\";\n");
    Bundle::setMainBundlePrefix(QString());
}

namespace
{
// A format in the keys the shipped resource uses. %d in the first-line prefix takes the statement
// number, which is dropped for a single statement, as "q = " in the first case shows.
QVariantMap cFormat(bool printable = false, bool array = false)
{
    return {{"name", "C"},
            {"array", array},
            {"printable", printable},
            {"first_line_prefix", "q%d = "},
            {"second_line_prefix", "  "},
            {"literal_quote", "\""},
            {"literal_quote_escape", "\\\""},
            {"line_postfix", "\n"},
            {"last_line_postfix", ";\n"},
            {"newline", "\\n"}};
}
} // namespace

TEST(SQLCodeExportTest, StatementsAsLiterals)
{
    struct Case {
        const char *what;
        QStringList statements;
        QVariantMap format;
        bool multiLine;
        QString expected;
    };
    // %t in first_query_prefix is replaced by the number of statements, written once before the
    // first one.
    QVariantMap withCount = cFormat();
    withCount.insert("first_query_prefix", "n = %t;\n");
    // A quote escaped by doubling, as in SQL literals, where a backslash needs no escape of its
    // own.
    QVariantMap sqlQuotes = cFormat();
    sqlQuotes.insert("literal_quote", "'");
    sqlQuotes.insert("literal_quote_escape", "''");
    // In multi-line output, continuation literals start four spaces in, under the first quote
    // after the four characters of "q = ". An empty source line still yields its separating space.
    const std::vector<Case> cases{
        {"one statement: no number",
         {"select a,\n  b\nfrom t"},
         cFormat(),
         false,
         "q = \"select a, b from t\";\n"},
        {"two statements: numbered from 1",
         {"select 1", "select 2"},
         cFormat(),
         false,
         "q1 = \"select 1\";\nq2 = \"select 2\";\n"},
        {"array: numbered from 0",
         {"select 1", "select 2"},
         cFormat(false, true),
         false,
         "q0 = \"select 1\";\nq1 = \"select 2\";\n"},
        {"multi-line: continuation lines aligned under the first literal",
         {"select a\nfrom t"},
         cFormat(),
         true,
         "q = \"select a \"\n    \"from t\";\n"},
        {"printable: untrimmed and joined by the newline text",
         {"select a\n  from t"},
         cFormat(true),
         false,
         "q = \"select a\\n  from t\";\n"},
        {"%t: the number of statements",
         {"a", "b", "c"},
         withCount,
         false,
         "n = 3;\nq1 = \"a\";\nq2 = \"b\";\nq3 = \"c\";\n"},
        {"the quote is escaped",
         {"select \"x\" from t"},
         cFormat(),
         false,
         "q = \"select \\\"x\\\" from t\";\n"},
        {"a backslash is escaped before the quote",
         {"select '\\\"' from t"},
         cFormat(),
         false,
         "q = \"select '\\\\\\\"' from t\";\n"},
        {"a lone backslash stays one character of the literal",
         {"select 'a\\' from t"},
         cFormat(),
         false,
         "q = \"select 'a\\\\' from t\";\n"},
        {"a doubling escape doubles only the quote",
         {"select 'a''b\\'"},
         sqlQuotes,
         false,
         "q = 'select ''a''''b\\''';\n"},
        {"an empty line: no text but its separator",
         {"select a\n\nfrom t"},
         cFormat(),
         false,
         "q = \"select a  from t\";\n"},
        {"an empty line, multi-line: a literal of its own",
         {"select a\n\nfrom t"},
         cFormat(),
         true,
         "q = \"select a \"\n    \" \"\n    \"from t\";\n"},
    };
    // Each case exports its statements with its own format and line mode, and compares the exact
    // text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SQLCodeExport::exportStatements(c.statements, c.format, c.multiLine).toStdString(),
                  c.expected.toStdString());
    }
}

TEST(SQLCodeExportTest, MenuOfTheShippedFormats)
{
    Bundle::setMainBundlePrefix(QString::fromUtf8(qgetenv("VORN_BUILD_DIR")));
    const QVariantMap resource = SQLCodeExport::readResource();
    // The resource lists its format keys under "formats", and each format's description is stored
    // under its own key.
    const QStringList formats = resource.value("formats").toStringList();
    ASSERT_FALSE(formats.isEmpty()) << "the resource is installed beside the program";
    for (const QString &format : formats) {
        // An empty entry in the list has no description and is skipped.
        if (format.isEmpty())
            continue;
        const QVariantMap description = resource.value(format).toMap();
        for (const char *key : {"name", "first_line_prefix", "second_line_prefix", "literal_quote",
                                "literal_quote_escape", "line_postfix", "last_line_postfix", "newline"})
            EXPECT_TRUE(description.contains(key)) << format.toStdString() << " lacks " << key;
    }
    // The menu identifiers are a single-line heading, the n formats, one more entry at index n +
    // 1, a multi-line heading at n + 2, and then every format again with "-MULTI-" in front: 2n +
    // 3 in all. For example, 5 formats give 13, with the first "-MULTI-" entry at index 8.
    const QStringList identifiers = SQLCodeExport::sqlExportFormats();
    ASSERT_EQ(identifiers.size(), 2 * formats.size() + 3);
    EXPECT_EQ(identifiers.first(), "--SingleLine");
    EXPECT_EQ(identifiers.at(formats.size() + 2), "--MultiLine");
    EXPECT_EQ(identifiers.at(formats.size() + 3), "-MULTI-" + formats.first());

    struct Title {
        QString format;
        QString title;
    };
    // A known identifier maps to its title, and an unknown one maps to an empty string.
    for (const Title &t : std::vector<Title>{{"--SingleLine", "Single query line"},
                                             {"--MultiLine", "Multiple query lines"},
                                             {"c", "C"},
                                             {"-MULTI-c-printable", "C - Printable"},
                                             {"java-array", "Java - Array"},
                                             {"objc-mutablearray", "Objective-C - NSMutableArray"},
                                             {"sql-literal", "SQL string literal"},
                                             {"no-such-format", ""}})
        EXPECT_EQ(SQLCodeExport::displayNameForSqlExportFormat(t.format), t.title) << t.format.toStdString();

    QVariantMap variants;
    // When both flags are set, NSMutableArray is named instead of Array, and Printable follows it.
    // With no flags set, the title is the bare name.
    const auto flagged = [](bool array, bool mutableArray, bool printable) {
        return QVariantMap{
            {"name", "N"}, {"array", array}, {"nsmutablearray", mutableArray}, {"printable", printable}};
    };
    variants.insert("a", flagged(true, true, true));
    variants.insert("b", flagged(true, false, true));
    variants.insert("c", flagged(false, false, false));
    EXPECT_EQ(SQLCodeExport::displayNameForSqlExportFormat("a", variants), "N - NSMutableArray Printable");
    EXPECT_EQ(SQLCodeExport::displayNameForSqlExportFormat("b", variants), "N - Array Printable");
    EXPECT_EQ(SQLCodeExport::displayNameForSqlExportFormat("c", variants), "N");
    // The bundle prefix is cleared so that later tests start without the build directory.
    Bundle::setMainBundlePrefix(QString());
}
