/*
 * Drives the stored-code editor controller against real PostgreSQL and MariaDB servers. A routine
 * made by a second session is selected in the root's browser, loaded into the editor, edited in
 * its text storage, built with compileAndCommit, reverted, and run with parameter values.
 * ProcedureDocumentStandIn takes the delegate callbacks, answering parameter and consent questions
 * at once and counting every call. Because builds and runs finish asynchronously, tests wait on
 * those counters and on the root's reservation. ProcedureEditorManualCommitTest reruns the cases
 * that depend on commits with a root in manual-commit mode.
 */
#include "DdlBackendSupport.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "client/VornProcedureClient.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"
#include "ddl/ProcedureEditorController.h"
#include "ddl/ProcedureEditorControllerDelegate.h"
#include "editor/SQLEditorTextStorage.h"
#include "status/StatusManager.h"

#include <tuple>

// The stored-code editor over the real backend: a routine is loaded as the browser loads it, edited in
// the editor's text, built, reverted and run with its parameter values.
namespace
{

// Records every callback the editor makes and answers its questions synchronously from fields that
// each test sets beforehand.
class ProcedureDocumentStandIn : public ProcedureEditorControllerDelegate
{
public:
    // Parameter values keyed by name, handed back whenever the editor asks for values.
    QVariantMap answers;
    int compiled = 0;
    bool stillAvailable = false;
    int reverted = 0;
    int renamed = 0;
    int updated = 0;
    QStringList askedNames;

    // available is the editor's report that the routine is still there after a build; it stays
    // true even after a failed build.
    void procedureEditorCompiledProcedure(ProcedureEditorController *, bool available) override
    {
        stillAvailable = available;
        ++compiled;
    }
    void procedureEditorRevertedProcedure(ProcedureEditorController *) override { ++reverted; }
    void procedureEditorBuiltUnderAnotherName(ProcedureEditorController *) override { ++renamed; }
    void procedureEditorControllerNeedsParameters(const QStringList &names, ParameterAction action,
                                                  const QVariantMap &) override
    {
        askedNames = names;
        // The answer is given inside the callback, so the run goes on without waiting; the third
        // member is left an empty QVariant.
        action(ParameterAnswer{names, answers, QVariant()});
    }
    void procedureUpdated() override { ++updated; }

    // The question before a build that would commit other changes: asked how often, with which count,
    // and the answer given.
    int consentsAsked = 0;
    // Set to -1 where the backend does not count the rows, as it is on MariaDB.
    qint64 otherRowChanges = 0;
    bool consent = false;
    void procedureEditorNeedsConsentToCommit(qint64 rows, std::function<void(bool)> answer) override
    {
        ++consentsAsked;
        otherRowChanges = rows;
        // The answer is chosen before compileAndCommit, by setting consent.
        answer(consent);
    }
};

class ProcedureEditorBackendTest : public DdlDatabaseTest
{
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp, so no connection is opened for SQLite.
        if (GetParam() == "SQLite")
            GTEST_SKIP() << "SQLite has no stored code";
        DdlDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A second connection; cleanUp and every routine the tests open are made through it.
        other = connectedClient(1);
        ASSERT_TRUE(other);
        schema = root->browser()->selectedSchema();
        // Leftovers are dropped before the editor exists, so nothing stale can be loaded.
        cleanUp();
        // The editor works on the root and is wired to every delegate, the threads and the status
        // before any load.
        editor = std::make_unique<ProcedureEditorController>(root);
        editor->setDelegate(document.get());
        editor->setProcedureDelegate(&stored);
        editor->setThreadController(threads);
        editor->setStatusManager(status);
    }
    void TearDown() override
    {
        // Edits left held would keep the focus: the test's own end lets them go.
        if (testRoot)
            if (const auto procedure = root->procedure())
                procedure->revert();
        editor.reset();
        // The test's connection ends first: what it left uncommitted would hold the routine.
        DdlDatabaseTest::TearDown();
        // other is empty when SetUp stopped before or at the second connection.
        if (other) {
            cleanUp();
            other->endConnection();
        }
    }
    // Another session (in auto-commit mode) makes and drops the routines.
    void cleanUp()
    {
        if (GetParam() == "PostgreSQL") {
            // PostgreSQL tells functions apart by argument types, so they are dropped with those
            // types.
            other->execute("DROP FUNCTION IF EXISTS vproc_add(int, int)");
            other->execute("DROP SCHEMA IF EXISTS vproc_second CASCADE");
            other->execute("DROP SCHEMA IF EXISTS pgvproc CASCADE");
            other->execute("DROP FUNCTION IF EXISTS vproc_meanwhile()");
            other->execute("DROP TABLE IF EXISTS vproc_held");
            other->execute("DROP FUNCTION IF EXISTS vproc_rows(integer)");
            other->execute("DROP TABLE IF EXISTS vproc_fruit CASCADE");
            // Drops both argument types and both spellings, the quoted one keeping its case and
            // space.
            for (const char *type : {"integer", "bigint"})
                other->execute(QStringLiteral("DROP FUNCTION IF EXISTS vproc_twice(%1), \"Vproc Twice\"(%1)")
                                   .arg(QLatin1String(type)));
        } else {
            other->execute("DROP PROCEDURE IF EXISTS vproc_twice");
        }
    }
    void load(const QString &type, const QString &name, const QString &in = QString())
    {
        // An empty in means the session's schema; the root's message explains a failed selection.
        ASSERT_TRUE(root->browser()->selectElement(in.isEmpty() ? schema : in, type, name).successful)
            << root->lastErrorMessage().toStdString();
        // The editor takes the browser's selection; an empty procedure means nothing was loaded.
        editor->resetProcedureFromRoot();
        ASSERT_TRUE(editor->procedure());
    }
    void edit(const QString &from, const QString &to)
    {
        QString text = editor->sqlEditorTextStorage()->string();
        // Asserting first gives a readable failure with the whole text; QString::replace then
        // changes every occurrence of from.
        ASSERT_TRUE(text.contains(from)) << text.toStdString();
        editor->sqlEditorTextStorage()->replaceContents(text.replace(from, to));
        // Without this call the editor does not act on the new text; before any edit, canCompile
        // is false.
        editor->sourceUpdated();
    }
    void compile()
    {
        // The snapshot makes the wait see this build's callback, not an earlier one.
        const int before = stored.compiled;
        ASSERT_TRUE(editor->canCompile());
        editor->compileAndCommit();
        ASSERT_WAIT_FOR(stored.compiled > before);
        // Waiting for the reservation's release ensures the build's work on the root is over
        // before the test reads the database.
        ASSERT_WAIT_FOR(!root->reserved());
    }
    void execute()
    {
        const int before = stored.updated;
        ASSERT_TRUE(editor->canExecute());
        editor->execute();
        // Runs get 15 seconds, since one run returns 5000 rows.
        ASSERT_WAIT_FOR_MS(stored.updated > before, 15000);
    }
    QStringList alerts() const
    {
        QStringList texts;
        // Each queued message becomes "title: message"; tests mostly compare the last one with the
        // run's result.
        for (const auto &message : status->messageQueue())
            texts << message->title + ": " + message->message;
        return texts;
    }
    void createAdd()
    {
        // The dollar-quoted body holds one line, SELECT a + b, which the edits replace.
        ASSERT_TRUE(other->run("CREATE FUNCTION vproc_add(a int, b int) RETURNS int\nLANGUAGE sql\n"
                               "AS $$\n  SELECT a + b\n$$"));
    }

    void createTwice()
    {
        // The body is one statement with no BEGIN or END; edits replace x * 2.
        ASSERT_TRUE(other->run("CREATE PROCEDURE vproc_twice(IN x INT, OUT y INT)\n  SET y = x * 2"));
    }

    // A build whose text must wait for another session, which meanwhile makes a routine of its own and
    // commits: the build names the routine its own text made, not the other session's. Also when the
    // user's script began a transaction of its own before the routine was opened; the build commits it.
    void buildWhileAnotherSessionMakesARoutine()
    {
        // Each variant starts from cleanUp, because both make the same routines and table.
        for (const bool scriptBegins : {false, true}) {
            SCOPED_TRACE(scriptBegins ? "after the script's own BEGIN" : "without a BEGIN of the script's");
            cleanUp();
            ASSERT_NO_FATAL_FAILURE(buildWhileAnotherSessionMakesARoutine(scriptBegins));
            // Two rows: the integer function the other session made and the bigint one the build
            // added beside it, since a new argument type makes a new function.
            EXPECT_EQ(firstValue(*other, "SELECT count(*) FROM pg_proc WHERE proname = 'vproc_twice'"), "2");
            // Not dirty: the build committed, the script's own BEGIN included.
            EXPECT_FALSE(root->dirty());
        }
    }
    void buildWhileAnotherSessionMakesARoutine(bool scriptBegins)
    {
        // The table that the edited body will read, and the routine to open.
        ASSERT_TRUE(other->run("CREATE TABLE vproc_held (n integer)"));
        ASSERT_TRUE(other->run("CREATE FUNCTION vproc_twice(x integer) RETURNS integer LANGUAGE sql "
                               "AS $$ SELECT x * 2 $$"));
        if (scriptBegins) {
            // The test's session opens its own transaction before the routine is loaded.
            ASSERT_TRUE(testRoot->run("BEGIN"));
        }
        ASSERT_NO_FATAL_FAILURE(load("FUNCTION", "vproc_twice"));
        ASSERT_NO_FATAL_FAILURE(edit("x integer", "x bigint"));
        ASSERT_NO_FATAL_FAILURE(edit("x * 2", "x * 2 + (SELECT count(*) FROM vproc_held)"));

        // The other session's open transaction makes vproc_meanwhile and holds the exclusive lock
        // until its COMMIT below.
        ASSERT_TRUE(other->run("BEGIN"));
        ASSERT_TRUE(
            other->run("CREATE FUNCTION vproc_meanwhile() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$"));
        ASSERT_TRUE(other->run("LOCK TABLE vproc_held IN ACCESS EXCLUSIVE MODE"));
        const int before = stored.compiled;
        ASSERT_TRUE(editor->canCompile());
        editor->compileAndCommit();
        // The build's text reads the table the other session holds: it waits until that session commits.
        ASSERT_WAIT_FOR_MS(firstValue(*other, "SELECT count(*) FROM pg_locks WHERE NOT granted") == "1",
                           15000);
        ASSERT_TRUE(other->run("COMMIT"));
        ASSERT_WAIT_FOR_MS(stored.compiled > before, 15000);
        ASSERT_WAIT_FOR(!root->reserved());

        EXPECT_TRUE(stored.stillAvailable);
        // The build names the bigint function its own text made, not vproc_meanwhile.
        EXPECT_EQ(editor->procedure()->name(), "vproc_twice(bigint)");
        // One warning, naming the old integer function that still exists.
        ASSERT_EQ(editor->warnings().size(), 1);
        EXPECT_TRUE(
            editor->warnings().at(0).toMap().value("message").toString().contains("vproc_twice(integer)"));
    }

    // A function that returns rows, of a table's type, a table of its own or records of its out
    // parameters, shows every column of every row it returned; a plain value stays the function's result.
    void runFunctionsReturningRows()
    {
        // With k = 2 the query keeps n 1 and 2, so the row (2, NULL) checks how a null is shown.
        ASSERT_TRUE(other->run("CREATE TABLE vproc_fruit (n integer, label text)"));
        ASSERT_TRUE(other->run("INSERT INTO vproc_fruit VALUES (1, 'apple'), (2, NULL), (3, 'pear')"));
        const QString rows = "SELECT * FROM vproc_fruit WHERE n <= k ORDER BY n";
        // shown is the last alert after its fixed prefix: column names, then rows, tab-separated,
        // with NULL as null; a single-row return shows only the first row.
        const struct {
            const char *what;
            QString create;
            QString shown;
        } cases[] = {
            {"a table's row", "(k integer) RETURNS vproc_fruit LANGUAGE sql AS $$ " + rows + " $$",
             "n\tlabel\n1\tapple"},
            {"rows of a table's type",
             "(k integer) RETURNS SETOF vproc_fruit LANGUAGE sql AS $$ " + rows + " $$",
             "n\tlabel\n1\tapple\n2\tnull"},
            {"a table of its own",
             "(k integer) RETURNS TABLE(n integer, label text) LANGUAGE sql AS $$ " + rows + " $$",
             "n\tlabel\n1\tapple\n2\tnull"},
            {"records of out parameters",
             "(k integer, OUT n integer, OUT label text) RETURNS SETOF record LANGUAGE sql AS $$ " + rows +
                 " $$",
             "n\tlabel\n1\tapple\n2\tnull"},
            {"values of one column",
             "(k integer) RETURNS SETOF integer LANGUAGE sql AS $$ SELECT n FROM vproc_fruit "
             "WHERE n <= k ORDER BY n $$",
             "vproc_rows\n1\n2"},
            {"one value", "(k integer) RETURNS integer LANGUAGE sql AS $$ SELECT k * 2 $$",
             "Function result: 4"},
            // As psql shows them: days of the Julian calendar and before year 1, the largest double,
            // leading zeros and a line break of CR LF kept.
            {"values at the edges of their types",
             "(k integer) RETURNS TABLE(early date, bc date, largest double precision, code text, "
             "lines text) LANGUAGE sql AS $$ SELECT DATE '1500-03-01', DATE '0044-03-15 BC', "
             "1.7976931348623157e308::float8, '007'::text, E'a\\r\\nb' $$",
             "early\tbc\tlargest\tcode\tlines\n1500-03-01\t0044-03-15 "
             "BC\t1.7976931348623157e+308\t007\ta\r\nb"},
        };
        // Each case makes vproc_rows anew and loads it again, so the editor reads its new result
        // type.
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            other->execute("DROP FUNCTION IF EXISTS vproc_rows(integer)");
            ASSERT_TRUE(other->run("CREATE FUNCTION vproc_rows" + c.create));
            ASSERT_NO_FATAL_FAILURE(load("FUNCTION", "vproc_rows"));
            stored.answers = {{"k", "2"}};
            ASSERT_NO_FATAL_FAILURE(execute());
            EXPECT_EQ(alerts().last(), "The function 'vproc_rows' executed successfully: " + c.shown);
        }

        other->execute("DROP FUNCTION IF EXISTS vproc_rows(integer)");
        ASSERT_TRUE(
            other->run("CREATE FUNCTION vproc_rows(k integer) RETURNS TABLE(n integer, square integer) "
                       "LANGUAGE sql AS $$ SELECT g, g * g FROM generate_series(1, k) g $$"));
        ASSERT_NO_FATAL_FAILURE(load("FUNCTION", "vproc_rows"));
        // 5000 rows are more than the 1000 that are shown.
        stored.answers = {{"k", "5000"}};
        ASSERT_NO_FATAL_FAILURE(execute());
        const QStringList lines = alerts().last().split('\n');
        EXPECT_EQ(lines.size(), 1002) << "the names, the rows shown and what says more followed";
        EXPECT_EQ(lines.value(1000), "1000\t1000000");
        EXPECT_EQ(lines.last(), "Only the first 1000 row(s) are shown; more followed.");
    }

    // The driver prepares a call on the server once it ran five times; the function made anew with another
    // result type refuses that plan. The run still gives what the new function returns.
    void runPastThePrepareThreshold()
    {
        ASSERT_TRUE(other->run("CREATE FUNCTION vproc_rows(k integer) RETURNS integer LANGUAGE sql "
                               "AS $$ SELECT k * 2 $$"));
        ASSERT_NO_FATAL_FAILURE(load("FUNCTION", "vproc_rows"));
        stored.answers = {{"k", "2"}};
        // Six runs take the call past five; each must give 2 * 2 = 4.
        for (int run = 1; run <= 6; ++run) {
            SCOPED_TRACE(run);
            ASSERT_NO_FATAL_FAILURE(execute());
            ASSERT_EQ(alerts().last(), "The function 'vproc_rows' executed successfully: Function result: 4");
        }
        // Same name and argument, new result type: a plan prepared for the old function no longer
        // fits.
        ASSERT_TRUE(other->run("DROP FUNCTION vproc_rows(integer)"));
        ASSERT_TRUE(other->run("CREATE FUNCTION vproc_rows(k integer) RETURNS TABLE(n integer, twice bigint) "
                               "LANGUAGE sql AS $$ SELECT k, k * 2::bigint $$"));
        // Loaded again so the editor reads the new result columns.
        ASSERT_NO_FATAL_FAILURE(load("FUNCTION", "vproc_rows"));
        ASSERT_NO_FATAL_FAILURE(execute());
        // k = 2 gives n 2 and twice 4.
        EXPECT_EQ(alerts().last(), "The function 'vproc_rows' executed successfully: n\ttwice\n2\t4");
    }

    // The second session, in auto-commit, that makes and drops routines and reads what other
    // sessions see.
    std::unique_ptr<TestRootClient> other;
    QString schema;
    ProcedureDocumentStandIn stored;
    // Owned here and reset in TearDown before the base fixture ends the connection.
    std::unique_ptr<ProcedureEditorController> editor;
};

// The routine's root works in manual-commit mode.
class ProcedureEditorManualCommitTest : public ProcedureEditorBackendTest
{
protected:
    // Set in the constructor so that the base SetUp connects with it.
    ProcedureEditorManualCommitTest() { connectionFlags = 0; }
};

TEST_P(ProcedureEditorBackendTest, EditedFunctionIsBuiltAndRunWithItsInputValues)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "the function with IN parameters is PostgreSQL's case";
    createAdd();
    load("FUNCTION", "vproc_add");
    EXPECT_TRUE(editor->sqlEditorTextStorage()->string().contains("SELECT a + b"));
    EXPECT_FALSE(editor->canCompile()) << "nothing edited yet";

    edit("SELECT a + b", "SELECT a + b + 100");
    EXPECT_TRUE(editor->canRevert());
    EXPECT_FALSE(editor->canExecute()) << "an unbuilt edit is not run";
    EXPECT_FALSE(root->allowFocusChange()) << "unbuilt edits keep the focus";
    // The root gives this code as its message when it refuses the focus change.
    EXPECT_EQ(root->lastErrorMessage(), "PROCEDURE_NEEDS_COMMIT_OR_REVERT");

    compile();
    EXPECT_TRUE(stored.stillAvailable);
    // renamed counts procedureEditorBuiltUnderAnotherName and stays 0 for a build under the same
    // name.
    EXPECT_EQ(stored.renamed, 0) << "built under the name it was opened by";
    EXPECT_TRUE(editor->warnings().isEmpty());
    EXPECT_FALSE(editor->procedure()->sourceIsDirty());
    EXPECT_TRUE(editor->sqlEditorTextStorage()->string().contains("a + b + 100"));
    EXPECT_TRUE(root->allowFocusChange());

    stored.answers = {{"a", "2"}, {"b", "3"}};
    execute();
    EXPECT_EQ(stored.askedNames, QStringList({"a", "b"}));
    // 2 + 3 + 100 = 105 is the function's result, at value 0.
    EXPECT_EQ(editor->procedure()->value(0).toString(), "105");
    // The editor keeps the answers it was given in its parameter cache.
    EXPECT_EQ(editor->parameterCache().value("a").toString(), "2");
    EXPECT_TRUE(alerts().contains("The function 'vproc_add' executed successfully: Function result: 105"))
        << alerts().join(" | ").toStdString();
}

// Functions that share a name are told apart by their argument types: the browser lists each, the editor
// opens the one chosen, runs it, and after a build that changed an argument type (a new function beside
// the old one) shows the new one and says the old one is still there.
TEST_P(ProcedureEditorBackendTest, EachFunctionOfASharedNameOpensAndABuildShowsTheOneItMade)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL's routines share names";
    // Both schemas are made by the other session; pgvproc begins like the system's pg_ schemas.
    ASSERT_TRUE(other->run("CREATE SCHEMA vproc_second"));
    ASSERT_TRUE(other->run("CREATE SCHEMA pgvproc"));
    struct Case {
        const char *what;
        QString schema;
        QString name;
        bool backslashEscapes = false;
    };
    const Case cases[] = {
        {"the session's schema", schema, "vproc_twice"},
        {"another schema", "vproc_second", "vproc_twice"},
        {"a name that needs quotes", schema, "Vproc Twice"},
        {"a schema named like the system's, in a session that reads backslashes", "pgvproc", "vproc_twice",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With the setting off, the session reads backslash escapes in plain literals, and the
        // editor's catalogue lookups must still find the routine.
        ASSERT_TRUE(testRoot->run(c.backslashEscapes ? "SET standard_conforming_strings = off"
                                                     : "SET standard_conforming_strings = on"));
        // Quoted, so "Vproc Twice" keeps its case and space.
        const QString routine = "\"" + c.schema + "\".\"" + c.name + "\"";
        ASSERT_TRUE(other->run("CREATE FUNCTION " + routine +
                               "(x integer) RETURNS integer LANGUAGE sql AS $$ SELECT x * 2 $$"));
        ASSERT_TRUE(other->run("CREATE FUNCTION " + routine +
                               "(x bigint) RETURNS bigint LANGUAGE sql AS $$ SELECT x * 3 $$"));
        // The metadata and the schema's types are read again so the browser sees the new
        // functions.
        root->reloadConnectionMetaDataCache();
        root->browser()->typesInSchema(c.schema);
        const QStringList listed = root->browser()->elementsOfTypeInSchemaLike("FUNCTION", c.schema, c.name);
        // Functions sharing a name are listed with their argument types, bigint first.
        EXPECT_EQ(listed, QStringList({c.name + "(bigint)", c.name + "(integer)"}));

        for (const auto &[arguments, factor, result] :
             {std::tuple{"(integer)", "x * 2", "10"}, std::tuple{"(bigint)", "x * 3", "15"}}) {
            ASSERT_NO_FATAL_FAILURE(load("FUNCTION", c.name + arguments, c.schema));
            EXPECT_TRUE(editor->sqlEditorTextStorage()->string().contains(factor))
                << editor->sqlEditorTextStorage()->string().toStdString();
            stored.answers = {{"x", "5"}};
            ASSERT_NO_FATAL_FAILURE(execute());
            EXPECT_EQ(editor->procedure()->value(0).toString(), result) << arguments;
        }

        ASSERT_TRUE(other->run("DROP FUNCTION " + routine + "(bigint)"));
        root->reloadConnectionMetaDataCache();
        root->browser()->typesInSchema(c.schema);
        // With a single function left, it is listed by its name alone.
        EXPECT_EQ(root->browser()->elementsOfTypeInSchemaLike("FUNCTION", c.schema, c.name),
                  QStringList({c.name}));
        ASSERT_NO_FATAL_FAILURE(load("FUNCTION", c.name, c.schema));
        // A new argument type makes the build create a function beside the old one.
        ASSERT_NO_FATAL_FAILURE(edit("x integer", "x bigint"));
        ASSERT_NO_FATAL_FAILURE(compile());
        EXPECT_TRUE(stored.stillAvailable);
        EXPECT_EQ(editor->procedure()->name(), c.name + "(bigint)");
        EXPECT_TRUE(editor->sqlEditorTextStorage()->string().contains("(x bigint)"))
            << editor->sqlEditorTextStorage()->string().toStdString();
        EXPECT_FALSE(editor->procedure()->sourceIsDirty());
        ASSERT_EQ(editor->warnings().size(), 1) << "the new function beside the old one is told";
        EXPECT_TRUE(
            editor->warnings().at(0).toMap().value("message").toString().contains(c.name + "(integer)"));
        // Reset so the next case counts its own rename.
        EXPECT_EQ(stored.renamed, 1) << "the schema's list is read again";
        stored.renamed = 0;
        stored.answers = {{"x", "5"}};
        ASSERT_NO_FATAL_FAILURE(execute()) << "what was built runs at once";
        // The new function kept x * 2: 5 * 2 = 10.
        EXPECT_EQ(editor->procedure()->value(0).toString(), "10");
        // Read in oid order, the old integer function comes first, untouched, and the new bigint
        // one after it.
        EXPECT_EQ(firstValue(*other, "SELECT string_agg(oidvectortypes(p.proargtypes), ',' ORDER BY p.oid) "
                                     "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                     "WHERE n.nspname = '" +
                                         c.schema + "' AND p.proname = '" + c.name + "'"),
                  "integer,bigint");
        // Both are dropped so the next case makes them anew.
        ASSERT_TRUE(other->run("DROP FUNCTION " + routine + "(integer), " + routine + "(bigint)"));
    }
}

TEST_P(ProcedureEditorBackendTest, ABuildNamesTheRoutineItsTextMadeWhileAnotherSessionMakesOne)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL's build reads back which routine it made";
    buildWhileAnotherSessionMakesARoutine();
}

TEST_P(ProcedureEditorBackendTest, AFunctionReturningRowsShowsEveryColumnOfEveryRow)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "functions return rows on PostgreSQL";
    runFunctionsReturningRows();
}

TEST_P(ProcedureEditorBackendTest, AFunctionMadeAnewRunsPastTheDriversPrepareThreshold)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "PostgreSQL's driver prepares calls on the server";
    runPastThePrepareThreshold();
}

// A procedure shows the rows of every query it ran, in order, each result apart; they come before its out
// values.
TEST_P(ProcedureEditorBackendTest, AProcedureReturningRowsShowsThemBeforeItsOutValues)
{
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "procedures return rows on MariaDB";
    // With x = 14 each result shows its column names and rows, results are set apart by an empty
    // line, NULL is shown as null, and out values follow as y: 28.
    const struct {
        const char *what;
        QString create;
        QString shown;
    } cases[] = {
        {"rows alone", "(IN x INT) SELECT x AS given, NULL AS nothing UNION ALL SELECT x * 2, 'b'",
         "given\tnothing\n14\tnull\n28\tb"},
        {"rows and an out value",
         "(IN x INT, OUT y INT) BEGIN SELECT x AS given, x * 2 AS twice; SET y = x * 2; END",
         "given\ttwice\n14\t28\n\nThe procedure resulted in the following out and inout values:\n\ny: 28"},
        {"two queries", "(IN x INT) BEGIN SELECT x AS first; SELECT x * 2 AS second, 'b' AS label; END",
         "first\n14\n\nsecond\tlabel\n28\tb"},
        {"a query without rows between a write and a query",
         "(IN x INT) BEGIN SELECT x AS none FROM DUAL WHERE x < 0; SET @vproc_seen = x; "
         "DO 1; SELECT @vproc_seen AS seen; END",
         "none\n\nseen\n14"},
        {"two queries and an out value",
         "(IN x INT, OUT y INT) BEGIN SELECT x AS first; SELECT x * 3 AS second; SET y = x * 2; END",
         "first\n14\n\nsecond\n42\n\nThe procedure resulted in the following out and inout values:\n\ny: "
         "28"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops vproc_twice so that each case creates it anew.
        cleanUp();
        ASSERT_TRUE(other->run("CREATE PROCEDURE vproc_twice" + c.create));
        ASSERT_NO_FATAL_FAILURE(load("PROCEDURE", "vproc_twice"));
        stored.answers = {{"x", "14"}};
        ASSERT_NO_FATAL_FAILURE(execute());
        EXPECT_EQ(alerts().last(), "The procedure 'vproc_twice' executed successfully: " + c.shown);
    }
}

TEST_P(ProcedureEditorBackendTest, ProcedureWithAnOutParameterGivesItsValue)
{
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "the procedure with an OUT parameter is MariaDB's case";
    createTwice();
    load("PROCEDURE", "vproc_twice");
    // 14 * 3 = 42 once the edit is built.
    edit("x * 2", "x * 3");
    compile();
    ASSERT_TRUE(stored.stillAvailable) << alerts().join(" | ").toStdString();

    stored.answers = {{"x", "14"}};
    execute();
    // Only the IN parameter x is asked for, not the OUT y.
    EXPECT_EQ(stored.askedNames, QStringList({"x"}));
    EXPECT_TRUE(alerts().contains("The procedure 'vproc_twice' executed successfully: The procedure resulted "
                                  "in the following out and inout values:\n\ny: 42"))
        << alerts().join(" | ").toStdString();
}

// A body with statements and a blank line between them is built whole: the stored text is the edited
// text, and a run gives what its last statement gives.
TEST_P(ProcedureEditorBackendTest, ABodyWithABlankLineIsBuiltWhole)
{
    const bool postgres = GetParam() == "PostgreSQL";
    // On PostgreSQL the last statement gives 2 + 3 + 1 = 6; on MariaDB y = 14, then 14 * 3 = 42.
    const QString body =
        postgres ? "SELECT 1;\n\n  SELECT a + b + 1" : "BEGIN\n  SET y = x;\n\n  SET y = y * 3;\nEND";
    if (postgres) {
        createAdd();
        load("FUNCTION", "vproc_add");
        edit("SELECT a + b", body);
        stored.answers = {{"a", "2"}, {"b", "3"}};
    } else {
        createTwice();
        load("PROCEDURE", "vproc_twice");
        edit("SET y = x * 2", body);
        stored.answers = {{"x", "14"}};
    }
    compile();
    ASSERT_TRUE(stored.stillAvailable) << alerts().join(" | ").toStdString();
    EXPECT_TRUE(editor->warnings().isEmpty());
    const QString definition =
        postgres
            ? "SELECT prosrc FROM pg_proc WHERE proname = 'vproc_add'"
            : "SELECT routine_definition FROM information_schema.routines WHERE routine_schema = DATABASE() "
              "AND routine_name = 'vproc_twice'";
    ASSERT_TRUE(other->execute(definition));
    // The stored definition holds the edited body whole, blank line included.
    EXPECT_TRUE(other->resultset()->rowValues(1).values().value(0).toString().contains(body))
        << other->resultset()->rowValues(1).values().value(0).toString().toStdString();
    execute();
    EXPECT_TRUE(alerts().join(" | ").contains(postgres ? "Function result: 6" : "y: 42"))
        << alerts().join(" | ").toStdString();
}

// A routine's text may begin with blank lines and comments of every form MariaDB reads as comments: the
// build still replaces the routine, rather than being refused as one that exists.
TEST_P(ProcedureEditorBackendTest, ATextBeginningWithACommentReplacesTheRoutine)
{
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "the text is replaced by CREATE OR REPLACE on MariaDB";
    // Three forms of comment and blank lines, each put before CREATE so the text begins with it.
    for (const char *start :
         {"-- why it triples\n", "# why it triples\n", "/* why\n it triples */ ", "\n\n"}) {
        SCOPED_TRACE(start);
        cleanUp();
        createTwice();
        load("PROCEDURE", "vproc_twice");
        edit("CREATE", QString::fromLatin1(start) + "CREATE");
        edit("x * 2", "x * 3");
        compile();
        EXPECT_TRUE(editor->warnings().isEmpty()) << alerts().join(" | ").toStdString();
        ASSERT_TRUE(other->execute("SELECT routine_definition FROM information_schema.routines "
                                   "WHERE routine_schema = DATABASE() AND routine_name = 'vproc_twice'"));
        // The stored definition has the new body, so the routine was replaced.
        EXPECT_TRUE(other->resultset()->rowValues(1).values().value(0).toString().contains("x * 3"));
        EXPECT_FALSE(editor->procedure()->sourceIsDirty());
    }
}

TEST_P(ProcedureEditorBackendTest, FailedBuildKeepsTheEditsAndRevertRestoresTheStoredText)
{
    if (GetParam() == "PostgreSQL")
        createAdd();
    else
        createTwice();
    load(GetParam() == "PostgreSQL" ? "FUNCTION" : "PROCEDURE",
         GetParam() == "PostgreSQL" ? "vproc_add" : "vproc_twice");
    const QString storedText = editor->sqlEditorTextStorage()->string();
    const QString from = GetParam() == "PostgreSQL" ? "SELECT a + b" : "SET y = x * 2";
    // SELECT (( is unbalanced, so the database refuses the build.
    edit(from, "SELECT ((");
    const QString edited = editor->sqlEditorTextStorage()->string();

    compile();
    // The stored routine is untouched by the failed build, so it is still there.
    EXPECT_TRUE(stored.stillAvailable);
    EXPECT_EQ(editor->sqlEditorTextStorage()->string(), edited) << "the edits stay";
    EXPECT_TRUE(editor->procedure()->sourceIsDirty());
    ASSERT_EQ(editor->warnings().size(), 1);
    // The warning's position, up to its first colon, is past 1, pointing below the text's first
    // line into the edited body.
    EXPECT_GT(editor->warnings().first().toMap().value("position").toString().section(':', 0, 0).toInt(), 1)
        << "the warning points into the text";
    EXPECT_FALSE(editor->canExecute());
    EXPECT_TRUE(
        alerts().join("\n").contains("A database error occurred while trying to update the procedure."));

    // Revert brings back the stored text, clears the warnings and releases the focus.
    editor->revert();
    EXPECT_EQ(stored.reverted, 1);
    EXPECT_EQ(editor->sqlEditorTextStorage()->string(), storedText);
    EXPECT_FALSE(editor->procedure()->sourceIsDirty());
    EXPECT_TRUE(editor->warnings().isEmpty());
    EXPECT_TRUE(root->allowFocusChange());
}

TEST_P(ProcedureEditorManualCommitTest, CompileCommitsSoOtherSessionsRunTheNewText)
{
    const bool postgres = GetParam() == "PostgreSQL";
    if (postgres)
        createAdd();
    else
        createTwice();
    load(postgres ? "FUNCTION" : "PROCEDURE", postgres ? "vproc_add" : "vproc_twice");
    edit(postgres ? "SELECT a + b" : "x * 2", postgres ? "SELECT a + b + 100" : "x * 3");
    compile();
    ASSERT_TRUE(stored.stillAvailable) << alerts().join(" | ").toStdString();
    EXPECT_TRUE(editor->warnings().isEmpty());
    // In manual-commit mode the build committed, so nothing is left for Commit.
    EXPECT_FALSE(root->dirty()) << "nothing is left for Commit";
    if (postgres) {
        EXPECT_EQ(firstValue(*other, "SELECT vproc_add(2, 3)"), "105");
    } else {
        // The other session calls the new text: 14 * 3 = 42.
        ASSERT_TRUE(other->run("CALL vproc_twice(14, @vproc_y)"));
        EXPECT_EQ(firstValue(*other, "SELECT @vproc_y"), "42");
    }
}

// Work of the transaction that has nothing to do with the routine is committed by a build only when
// the user agrees; declined, nothing is built or committed and the edits stay.
TEST_P(ProcedureEditorManualCommitTest, ABuildAsksBeforeItCommitsOtherUncommittedWork)
{
    const bool postgres = GetParam() == "PostgreSQL";
    // The table is made and committed by the other session; the test's session then adds rows it
    // does not commit.
    const QString pending = name("pending");
    other->execute("DROP TABLE IF EXISTS " + pending);
    ASSERT_TRUE(other->run("CREATE TABLE " + pending + " (id INTEGER)"));
    if (postgres)
        createAdd();
    else
        createTwice();
    load(postgres ? "FUNCTION" : "PROCEDURE", postgres ? "vproc_add" : "vproc_twice");
    ASSERT_TRUE(testRoot->run("INSERT INTO " + pending + " VALUES (1), (2)"));
    // The uncommitted INSERT on the manual-commit root leaves it dirty.
    ASSERT_TRUE(root->dirty());
    edit(postgres ? "SELECT a + b" : "x * 2", postgres ? "SELECT a + b + 100" : "x * 3");
    // What the other session gets from the committed routine: the old text before a build, the new
    // one after.
    const auto storedResult = [&] {
        if (postgres)
            return firstValue(*other, "SELECT vproc_add(2, 3)");
        EXPECT_TRUE(other->run("CALL vproc_twice(14, @vproc_y)"));
        return firstValue(*other, "SELECT @vproc_y");
    };

    const struct {
        bool consent;
        QString storedRows;
        QString storedResult;
    } cases[] = {{false, "0", postgres ? "5" : "28"}, {true, "2", postgres ? "105" : "42"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.consent ? "Commit All" : "Cancel");
        stored.consent = c.consent;
        const int asked = stored.consentsAsked;
        const int compiled = stored.compiled;
        ASSERT_TRUE(editor->canCompile());
        editor->compileAndCommit();
        ASSERT_WAIT_FOR(stored.consentsAsked > asked);
        // PostgreSQL counts the two inserted rows; MariaDB gives -1.
        EXPECT_EQ(stored.otherRowChanges, postgres ? 2 : -1) << "MariaDB does not count them";
        // A declined build makes no compiled callback, so the wait ends on the reservation's
        // release instead.
        ASSERT_WAIT_FOR(stored.compiled > compiled || (!c.consent && !root->reserved()));
        ASSERT_WAIT_FOR(!root->reserved());
        EXPECT_EQ(stored.consentsAsked, asked + 1) << "asked once, not again for the agreed build";
        EXPECT_EQ(stored.compiled, compiled + (c.consent ? 1 : 0));
        EXPECT_EQ(root->dirty(), !c.consent);
        EXPECT_EQ(editor->procedure()->sourceIsDirty(), !c.consent);
        EXPECT_EQ(firstValue(*other, "SELECT COUNT(*) FROM " + pending), c.storedRows);
        EXPECT_EQ(storedResult(), c.storedResult);
    }
    ASSERT_TRUE(other->run("DROP TABLE " + pending));
}

} // namespace

// Runs every test of the auto-commit fixture once per database.
VORN_FOR_EVERY_DATABASE(ProcedureEditorBackendTest);
TEST_P(ProcedureEditorManualCommitTest, ABuildNamesTheRoutineItsTextMadeWhileAnotherSessionMakesOne)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL's build reads back which routine it made";
    buildWhileAnotherSessionMakesARoutine();
}

TEST_P(ProcedureEditorManualCommitTest, AFunctionReturningRowsShowsEveryColumnOfEveryRow)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "functions return rows on PostgreSQL";
    runFunctionsReturningRows();
}

TEST_P(ProcedureEditorManualCommitTest, AFunctionMadeAnewRunsPastTheDriversPrepareThreshold)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "PostgreSQL's driver prepares calls on the server";
    runPastThePrepareThreshold();
}

// The manual-commit fixture runs only on the two server databases, each test named by its
// database.
INSTANTIATE_TEST_SUITE_P(ServerDatabases, ProcedureEditorManualCommitTest,
                         ::testing::Values("PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });
