// The session as the user leaves it: their own SET search_path and USE stand and the backend follows
// them; in manual-commit mode a failed statement or explain keeps the work before it; reads end the
// transaction they opened, so no lock stays behind for another session to wait on; the schema list
// follows CREATE SCHEMA and ATTACH. Watched from a second session (pg_stat_activity, pg_locks, a sqlite3
// process writing to the file) on SQLite, PostgreSQL and MariaDB.
#include "BackendTestSupport.h"
#include "SecondSchema.h"
#include "WaitFor.h"
#include "client/SqlConnectionClient.h"
#include "client/VornAnalyserClient.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

namespace
{

const QString table = QStringLiteral("sst_customers");
const QString manual = QStringLiteral("manual commit");

class BackendSessionTransactionTest : public ObservedDatabaseTest
{
protected:
    void SetUp() override
    {
        startedBackend();
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        observe({table}, {"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                          "INSERT INTO " + table + " VALUES (1, 'one'), (2, 'two')"});
        root = connectedClient(0);
        schema = root->browser()->selectedSchema();
    }

    QString sessionId()
    {
        const QString type = GetParam() == "PostgreSQL" ? "pg_backend_pid()" : "CONNECTION_ID()";
        return valueOf(*root, "SELECT " + type);
    }

    QString schema;
};

// The schema the user picks is set once; their own SET search_path or USE afterwards is what the
// session keeps, and an assistant's names are qualified for the schema the session is in.
TEST_P(BackendSessionTransactionTest, TheUsersOwnSchemaChoiceStands)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a SQLite session cannot change its schema";
    const bool postgres = GetParam() == "PostgreSQL";
    const QString other = postgres ? QStringLiteral("sst_shop") : QStringLiteral("vorn_sst_shop");
    if (postgres) {
        ASSERT_TRUE(observer->run("CREATE SCHEMA IF NOT EXISTS " + other));
    } else {
        ASSERT_TRUE(grantedMariaDbDatabase(other));
    }
    ASSERT_TRUE(observer->run("DROP TABLE IF EXISTS " + other + "." + table));
    ASSERT_TRUE(observer->run("CREATE TABLE " + other + "." + table + " (name VARCHAR(20))"));
    ASSERT_TRUE(observer->run("INSERT INTO " + other + "." + table + " VALUES ('shop')"));
    const std::shared_ptr<SqlConnectionClient> connection = root->sqlConnection();

    connection->setCurrentSchema(other); // as the browser does when the user picks it
    EXPECT_EQ(valueOf(*root, "SELECT name FROM " + table + " WHERE name = 'shop'"), "shop");
    ASSERT_TRUE(root->run(postgres ? "SET search_path TO " + schema : "USE " + schema));
    if (postgres) {
        EXPECT_EQ(valueOf(*root, "SHOW search_path"), schema);
    }
    EXPECT_EQ(valueOf(*root, "SELECT COUNT(*) FROM " + table), "2")
        << "the names resolve where the user said";
    EXPECT_EQ(connection->currentSchema(), schema) << "the session's schema as the server has it";

    // An assistant creating in the picked schema while the session is in its own writes qualified names.
    const std::shared_ptr<VornAssistantClient> assistant = VornAssistantClient::ofRoot(*root);
    const QString name = assistant->qualifiedNameOfElement("TABLE", other, "sst_made");
    EXPECT_TRUE(name.startsWith(other + ".")) << name.toStdString();
    ASSERT_TRUE(observer->run("DROP TABLE IF EXISTS " + other + ".sst_made"));
    const ScriptOutcome made = assistant->executeScript({"CREATE TABLE " + name + " (id INTEGER)"});
    EXPECT_TRUE(made.outcome.successful) << made.outcome.errorMessage.toStdString();
    ASSERT_TRUE(root->commit().successful);
    EXPECT_EQ(valueOf(*observer, "SELECT COUNT(*) FROM " + other + ".sst_made"), "0") << "made where chosen";
    observer->run("DROP TABLE IF EXISTS " + other + ".sst_made");
    observer->run("DROP TABLE IF EXISTS " + other + "." + table);
}

// A failed statement, a failed explain, a failed drop: the transaction and the change before them stay
// alive and commit.
TEST_P(BackendSessionTransactionTest, AFailureKeepsTheEarlierUncommittedWork)
{
    const struct {
        const char *failure;
        std::function<void()> fail;
    } cases[] = {
        {"statement", [&] { root->execute("SELECT * FROM sst_missing"); }},
        {"explain", [&] { root->analyse()->getPlanTable("SELECT * FROM sst_missing", {}); }},
        {"typo", [&] { root->execute("UPDTE " + table + " SET name = 'x'"); }},
    };
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failure);
        const QString value = QStringLiteral("kept %1").arg(++id);
        ASSERT_TRUE(root->run("UPDATE " + table + " SET name = '" + value + "' WHERE id = 1"));
        c.fail();
        EXPECT_FALSE(root->lastActionSuccessful());
        EXPECT_TRUE(root->dirty());
        EXPECT_FALSE(root->transactionAborted());
        EXPECT_EQ(valueOf(*root, "SELECT name FROM " + table + " WHERE id = 1"), value)
            << "the next statement runs";
        const BackendOutcome committed = root->commit();
        EXPECT_TRUE(committed.successful) << committed.errorMessage.toStdString();
        EXPECT_EQ(valueOf(*observer, "SELECT name FROM " + table + " WHERE id = 1"), value);
    }
}

// An explain binds the statement's values as a run does: the database types them as it would there.
TEST_P(BackendSessionTransactionTest, AnExplainTakesTheParameterValues)
{
    const QVariantMap plan = root->analyse()->getPlanTable(
        "SELECT name FROM " + table + " WHERE name = ? || 'x' AND id = ?", {"on", "1"});
    EXPECT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_FALSE(plan.isEmpty());
    EXPECT_FALSE(root->dirty()) << "an explain changes nothing";
}

// The program's own reading (a table's rows, many rows the grid shows only the first of, an object's
// definition) leaves no transaction open behind it once the reading is done: another session's write or
// ALTER does not wait, and there is nothing to commit when the tab closes. A statement of the user's, one
// that fails too, changes nothing either, but the transaction it ran in is the user's: it holds what it
// took until the user ends it.
TEST_P(BackendSessionTransactionTest, ReadingLeavesNoTransactionHoldingLocks)
{
    const QString many = QStringLiteral("sst_many");
    const QString fill =
        GetParam() == "PostgreSQL" ? "SELECT g FROM generate_series(1, 500) g"
        : GetParam() == "MySQL"
            ? "SELECT seq FROM seq_1_to_500"
            : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
              "SELECT i FROM n";
    ASSERT_TRUE(observer->run("DROP TABLE IF EXISTS " + many));
    ASSERT_TRUE(observer->run("CREATE TABLE " + many + " (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(observer->run("INSERT INTO " + many + " " + fill));
    const QString id = GetParam() == "SQLite" ? QString() : sessionId();
    ASSERT_TRUE(root->rollback().successful); // the transaction of the user's statement above
    if (GetParam() == "MySQL") { // a metadata lock the reader kept makes the ALTER below wait and fail
        ASSERT_TRUE(observer->run("SET SESSION lock_wait_timeout = 1"));
    }
    int written = 10;
    // What a second session sees of the reading one: no transaction left, no lock on the table.
    const auto nothingHeld = [&](const QString &read) {
        if (GetParam() == "PostgreSQL")
            return valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + id) == "idle" &&
                   valueOf(*observer, "SELECT COUNT(*) FROM pg_locks WHERE pid = " + id +
                                          " AND relation = '" + read + "'::regclass") == "0";
        if (GetParam() == "MySQL")
            return bool(observer->run("ALTER TABLE " + read + " COMMENT = 'altered beside the reader'"));
        // Another program writes to the file: it finds it locked while the read's lock stays.
        QProcess sqlite;
        sqlite.start("sqlite3",
                     {target_.database,
                      QStringLiteral("INSERT INTO %1 VALUES (%2, 'other')").arg(table).arg(++written)});
        return sqlite.waitForFinished(30000) && sqlite.exitCode() == 0;
    };
    const struct {
        const char *read;
        QString table;
        bool users;
        std::function<void()> act;
    } reads[] = {
        {"table rows", table, false, [&] { root->browser()->selectElement(schema, "TABLE", table); }},
        {"many rows", many, false, [&] { root->browser()->selectElement(schema, "TABLE", many); }},
        {"definition", table, false, [&] { root->browser()->elementDescription(schema, "TABLE", table); }},
        {"statement", table, true, [&] { root->execute("SELECT * FROM " + table); }},
        {"failed statement", table, true, [&] { root->execute("SELECT * FROM sst_missing"); }},
    };
    for (const auto &read : reads) {
        SCOPED_TRACE(read.read);
        read.act();
        EXPECT_FALSE(root->dirty()) << "nothing to commit";
        if (read.users) {
            ASSERT_TRUE(root->rollback().successful) << "the user ends it";
        } else {
            EXPECT_FALSE(root->transactionOpen());
        }
        ASSERT_WAIT_FOR_MS(nothingHeld(read.table), 10000);
    }
    root->clearResultset();
    observer->run("DROP TABLE IF EXISTS " + many);
}

// The uncommitted change of a user's UPDATE keeps the transaction open as it should; ending it ends it.
TEST_P(BackendSessionTransactionTest, AChangeKeepsItsTransactionUntilTheUserEndsIt)
{
    ASSERT_TRUE(root->run("UPDATE " + table + " SET name = 'pending' WHERE id = 2"));
    root->browser()->selectElement(schema, "TABLE", table);
    EXPECT_TRUE(root->dirty());
    EXPECT_EQ(valueOf(*observer, "SELECT name FROM " + table + " WHERE id = 2"), "two");
    ASSERT_TRUE(root->rollback().successful);
    EXPECT_FALSE(root->dirty());
    EXPECT_EQ(valueOf(*root, "SELECT name FROM " + table + " WHERE id = 2"), "two");
}

// An assistant creates in the schema it is given, not the one shown: once the definitions are checked,
// that schema's cached list is read afresh when the user goes there.
TEST_P(BackendSessionTransactionTest, AnObjectMadeInAnotherSchemaShowsThere)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "an attached SQLite file is not shared with the check";
    const bool postgres = GetParam() == "PostgreSQL";
    const QString other = postgres ? QStringLiteral("sst_shop") : QStringLiteral("vorn_sst_shop");
    if (postgres) {
        ASSERT_TRUE(observer->run("CREATE SCHEMA IF NOT EXISTS " + other));
    } else {
        ASSERT_TRUE(grantedMariaDbDatabase(other));
    }
    ASSERT_TRUE(observer->run("DROP TABLE IF EXISTS " + other + ".sst_made"));
    const std::shared_ptr<VornBrowserClient> browser = root->browser();
    browser->typesInSchema(other); // the user looked there before
    ASSERT_TRUE(browser->hasCachedTypesOfSchema(other));

    const std::shared_ptr<VornAssistantClient> assistant = VornAssistantClient::ofRoot(*root);
    const ScriptOutcome made = assistant->executeScript(
        {"CREATE TABLE " + assistant->qualifiedNameOfElement("TABLE", other, "sst_made") + " (id INTEGER)"});
    ASSERT_TRUE(made.outcome.successful) << made.outcome.errorMessage.toStdString();
    ASSERT_TRUE(root->commit().successful);
    root->backgroundCheckValidAndUpdateMetaData("check", {schema}, true);

    browser->typesInSchema(other); // the user goes there
    EXPECT_TRUE(browser->elementsOfTypeInSchemaLike("TABLE", other, "sst_made").contains("sst_made"));
    observer->run("DROP TABLE IF EXISTS " + other + ".sst_made");
}

// A schema the user creates (and commits) or a database file they attach joins the schema list.
TEST_P(BackendSessionTransactionTest, TheSchemaListFollowsTheUsersStatements)
{
    if (GetParam() == "MySQL")
        GTEST_SKIP() << "the test user may not create databases";
    const QString added = QStringLiteral("sst_added");
    if (GetParam() == "PostgreSQL") {
        ASSERT_TRUE(observer->run("DROP SCHEMA IF EXISTS " + added + " CASCADE"));
        ASSERT_TRUE(root->run("CREATE SCHEMA " + added));
        ASSERT_TRUE(root->commit().successful);
    } else {
        const DatabaseTarget file = sqliteTarget(folder_, "added.db");
        ASSERT_TRUE(root->run("ATTACH '" + file.database + "' AS " + added));
    }
    EXPECT_TRUE(root->browser()->schemas().contains(added))
        << root->browser()->schemas().join(", ").toStdString();
    if (GetParam() == "PostgreSQL") {
        observer->run("DROP SCHEMA IF EXISTS " + added + " CASCADE");
    }
}

// A schema another program made after the session read its list: the user's own SET search_path or USE
// names it, so the browser must know it to show where the session is.
TEST_P(BackendSessionTransactionTest, ASchemaMadeElsewhereJoinsTheListWhenTheUserGoesThere)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a SQLite session cannot change its schema";
    const bool postgres = GetParam() == "PostgreSQL";
    // New to the server at every run: the test user may not drop a MariaDB database.
    const QString other = (postgres ? QStringLiteral("sst_later_") : QStringLiteral("vorn_sst_later_")) +
                          QString::number(QDateTime::currentMSecsSinceEpoch());
    ASSERT_FALSE(root->browser()->schemas().contains(other));
    if (postgres) {
        ASSERT_TRUE(observer->run("CREATE SCHEMA " + other));
    } else {
        ASSERT_TRUE(grantedMariaDbDatabase(other));
    }
    ASSERT_TRUE(root->run(postgres ? "SET search_path TO " + other : "USE " + other));
    // PostgreSQL's session is asked once its transaction has read: until then a SET TRANSACTION, which
    // must come before any query, may still follow the SET.
    ASSERT_TRUE(root->run("SELECT 1"));
    EXPECT_EQ(root->sqlConnection()->currentSchema(), other);
    EXPECT_TRUE(root->browser()->schemas().contains(other))
        << root->browser()->schemas().join(", ").toStdString();
    ASSERT_TRUE(root->run(postgres ? "SET search_path TO " + schema : "USE " + schema));
    if (postgres)
        observer->run("DROP SCHEMA " + other);
}

VORN_FOR_EVERY_DATABASE(BackendSessionTransactionTest);

} // namespace
