// A script's own BEGIN ... COMMIT runs from the editor in auto-commit mode as the database's own client
// runs it: its queries read inside the script's transaction, and what the transaction wrote is committed
// by the script's COMMIT. A pg_dump of a schema with large objects (whose contents pg_dump writes inside a
// transaction of the dump's own), a materialized view and grants runs to its end and leaves what psql -f
// leaves, in both of pg_dump's forms.
#include "EditorBackendFixture.h"
#include "ServerTools.h"
#include "client/SqlConnectionClient.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{

class SQLEditorScriptTransactionTest : public EditorBackendTest
{
protected:
    // A PostgreSQL tool on the test server; a failure names the tool and what it said.
    ::testing::AssertionResult tool(const QString &program, const QStringList &arguments, QString *output,
                                    const QString &input = {}) const
    {
        const ServerTools tools{target()};
        return toolOutput(program, tools.postgreSQL() + arguments, output, input, tools.environment());
    }
    ::testing::AssertionResult psql(const QString &script, QString *output = nullptr) const
    {
        QString ignored;
        return tool("psql", {"-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-f", "-"},
                    output ? output : &ignored, script);
    }

    // The first column of the query's first row, as the backend reads it.
    QString valueOf(const QString &sql)
    {
        root_->sqlConnection()->executeQuery(sql, {});
        const VornResultsetPtr rows = root_->resultset();
        return rows && rows->rowCount() > 0 ? rows->rowValues(1).values().value(0).toString()
                                            : "failed: " + root_->lastErrorMessage();
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, SQLEditorScriptTransactionTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

// Lines that differ between two dumps of the same objects: psql's random guard key.
QString withoutVaryingLines(QString dump)
{
    static const QRegularExpression varying("^\\\\(un)?restrict .*$", QRegularExpression::MultilineOption);
    return dump.remove(varying);
}

} // namespace

// psql leaves two rows; so does the editor: the query between the inserts reads inside the script's own
// transaction, and the COMMIT keeps both.
TEST_P(SQLEditorScriptTransactionTest, AScriptsOwnBeginAndCommitKeepItsWork)
{
    run("DROP TABLE IF EXISTS vst_t5b");
    runSelected("CREATE TABLE vst_t5b (x int);\nBEGIN;\nINSERT INTO vst_t5b VALUES (1);\n"
                "SELECT count(*) FROM vst_t5b;\nINSERT INTO vst_t5b VALUES (2);\nCOMMIT;\n");
    EXPECT_EQ(lastResult(), "Successfully executed 6 SQL statements");
    EXPECT_EQ(valueOf("SELECT count(*) FROM vst_t5b"), "2");
    run("DROP TABLE vst_t5b");
}

TEST_P(SQLEditorScriptTransactionTest, APostgreSQLDumpWithLargeObjectsRunsAsPsqlRunsIt)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "pg_dump";
    const QString cleared =
        "DROP SCHEMA IF EXISTS vst_lo CASCADE;\n"
        "SELECT lo_unlink(oid) FROM pg_largeobject_metadata WHERE oid IN (913571, 913572);\n";
    ASSERT_TRUE(psql(cleared +
                     "CREATE SCHEMA vst_lo;\n"
                     "CREATE TABLE vst_lo.docs (id int PRIMARY KEY, title text, body oid);\n"
                     "SELECT lo_from_bytea(913571, convert_to('first; large object', 'UTF8'));\n"
                     "SELECT lo_from_bytea(913572, decode(repeat('00ff7f', 4000), 'hex'));\n"
                     "INSERT INTO vst_lo.docs VALUES (1, 'one', 913571), (2, 'two', 913572);\n"
                     "CREATE INDEX docs_title ON vst_lo.docs (title);\n"
                     "CREATE MATERIALIZED VIEW vst_lo.titles AS SELECT id, upper(title) AS title FROM "
                     "vst_lo.docs;\n"
                     "GRANT USAGE ON SCHEMA vst_lo TO PUBLIC;\n"
                     "GRANT SELECT ON vst_lo.docs, vst_lo.titles TO PUBLIC;\n"));
    for (const QStringList &form :
         {QStringList{"-n", "vst_lo", "-b"}, QStringList{"--inserts", "-n", "vst_lo", "-b"}}) {
        SCOPED_TRACE(form.join(' ').toStdString());
        QString dump;
        ASSERT_TRUE(tool("pg_dump", form, &dump));
        ASSERT_TRUE(dump.contains("lowrite") && dump.contains("MATERIALIZED VIEW") && dump.contains("GRANT"))
            << dump.toStdString();
        ASSERT_TRUE(psql(cleared));

        runSelected(dump);
        ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();

        QString restored;
        ASSERT_TRUE(tool("pg_dump", form, &restored));
        EXPECT_EQ(withoutVaryingLines(restored), withoutVaryingLines(dump));
        QString contents;
        ASSERT_TRUE(psql("SELECT convert_from(lo_get(913571), 'UTF8'), length(lo_get(913572)), "
                         "(SELECT string_agg(title, ',' ORDER BY id) FROM vst_lo.titles);",
                         &contents));
        EXPECT_EQ(contents.trimmed(), "first; large object|12000|ONE,TWO");
    }
    ASSERT_TRUE(psql(cleared));
}
