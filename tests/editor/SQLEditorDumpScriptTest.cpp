// Dump files as the databases' own dump tools write them run from the editor's statement road and leave
// what the database's own client leaves: the dumps are written in the test from small databases with
// triggers, views, checks and odd names, and the outcome is read back with the database's own tools.
#include "EditorBackendFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace
{

// A tool's standard output; a failure names the tool and what it said.
::testing::AssertionResult
toolOutput(const QString &program, const QStringList &arguments, QString *output, const QString &input = {},
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return ::testing::AssertionFailure() << program.toStdString() << " did not start";
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return ::testing::AssertionFailure() << program.toStdString() << " did not finish";
    *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure()
               << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

class SQLEditorDumpScriptTest : public EditorBackendTest
{
protected:
    // The whole dump runs as the editor's block (a dump has no blank lines between its statements, or
    // the caret's block would be only a part), and ends without an error.
    void runDump(const QString &dump)
    {
        run(dump);
        ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, SQLEditorDumpScriptTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace

// Trigger bodies keep their separators, and names in brackets and backquotes hide theirs; the restored
// file dumps as the original does.
TEST_P(SQLEditorDumpScriptTest, ASQLiteDumpRunsWhole)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "sqlite3 .dump";
    const QString source = folder_.filePath("source.db");
    QString ignored;
    ASSERT_TRUE(toolOutput(
        "sqlite3",
        {source,
         "CREATE TABLE [it's; here] (id INTEGER PRIMARY KEY, n INTEGER CHECK (n > 0), note TEXT DEFAULT "
         "'a;b');"
         "CREATE TABLE `semi;colon` (x TEXT);"
         "CREATE TABLE \"log\" (msg TEXT);"
         "CREATE VIEW v_sum AS SELECT count(*) AS c, sum(n) AS s FROM [it's; here];"
         "CREATE TRIGGER tr_ins AFTER INSERT ON [it's; here] BEGIN\n"
         "  INSERT INTO \"log\" VALUES ('ins ' || new.id);\n"
         "  INSERT INTO `semi;colon` VALUES (CASE WHEN new.n > 1 THEN 'big;' ELSE 'small' END);\n"
         "END;"
         "CREATE TRIGGER tr_del BEFORE DELETE ON [it's; here] BEGIN SELECT RAISE(ABORT, 'no; deletes'); END;"
         "INSERT INTO [it's; here] (n, note) VALUES (1, 'it''s'), (2, 'x;y'), (3, NULL);"},
        &ignored));
    QString dump;
    ASSERT_TRUE(toolOutput("sqlite3", {source, ".dump"}, &dump));
    ASSERT_TRUE(dump.contains("CREATE TRIGGER")) << dump.toStdString();

    runDump(dump);

    QString restored;
    ASSERT_TRUE(toolOutput("sqlite3", {target().database, ".dump"}, &restored));
    EXPECT_EQ(restored, dump);
    // The triggers work: an insert is logged, a delete refused.
    run("INSERT INTO [it's; here] (n) VALUES (5)");
    EXPECT_EQ(lastResult(), "Successfully inserted 1 row");
    run("DELETE FROM [it's; here]");
    EXPECT_TRUE(lastResult().contains("no; deletes")) << lastResult().toStdString();
    QString logged;
    ASSERT_TRUE(toolOutput("sqlite3", {target().database, "SELECT msg FROM log; SELECT x FROM `semi;colon`;"},
                           &logged));
    EXPECT_EQ(logged, "ins 1\nins 2\nins 3\nins 4\nsmall\nbig;\nbig;\nbig;\n");
}

// The separators in quoted names end nothing, so none of the statements is lost.
TEST_P(SQLEditorDumpScriptTest, SQLiteNamesInBracketsAndBackquotesEndNoStatement)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "SQLite's name quotes";
    run("CREATE TABLE [it's; here] (x); CREATE TABLE `semi;colon` (y); INSERT INTO [it's; here] VALUES "
        "(42);");
    EXPECT_EQ(lastResult(), "Successfully executed 3 SQL statements");
    QString rows;
    ASSERT_TRUE(toolOutput(
        "sqlite3", {target().database, "SELECT x FROM [it's; here]; SELECT count(*) FROM `semi;colon`;"},
        &rows));
    EXPECT_EQ(rows, "42\n0\n");
}
