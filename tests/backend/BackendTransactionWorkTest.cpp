// A connection in manual-commit mode knows it holds uncommitted work whenever the server says so,
// whatever made it: the editor, the grid, an import, an assistant's script, a drop, a routine run from
// its editor; a failure leaves none behind. The server is asked from a session of its own.
#include "BackendTestSupport.h"
#include "SessionRoots.h"
#include "TestServers.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornElementActionsClient.h"
#include "client/VornImporterClient.h"
#include "client/VornProcedureClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

const QString workTable = QStringLiteral("tx_work");
const QString madeTable = QStringLiteral("tx_work_made");
const QString routine = QStringLiteral("tx_work_add");

class BackendTransactionWorkTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        startedBackend();
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        if (GetParam() == "SQLite")
            GTEST_SKIP() << "another session cannot see what a SQLite connection holds";
        observer = connectedSessionRoot(target_, "Vorn test observer");
        ASSERT_TRUE(observer);
        const bool postgres = GetParam() == "PostgreSQL";
        for (const QString &sql :
             {"DROP TABLE IF EXISTS " + workTable, "DROP TABLE IF EXISTS " + madeTable,
              postgres ? "DROP FUNCTION IF EXISTS " + routine + "()" : "DROP PROCEDURE IF EXISTS " + routine,
              "CREATE TABLE " + workTable + " (id INTEGER PRIMARY KEY, name VARCHAR(20))",
              "INSERT INTO " + workTable + " VALUES (1, 'one'), (2, 'two')",
              postgres
                  ? "CREATE FUNCTION " + routine +
                        "() RETURNS integer LANGUAGE sql AS "
                        "$$ INSERT INTO " +
                        workTable + " VALUES (9, 'nine') RETURNING id $$"
                  : "CREATE PROCEDURE " + routine + "() INSERT INTO " + workTable + " VALUES (9, 'nine')"})
            ASSERT_TRUE(run(*observer, sql)) << sql.toStdString();
        ASSERT_NO_FATAL_FAILURE(connectRoot(0));
        ASSERT_TRUE(root->rollback().successful);
    }

    // flags as startNewConnection takes them: 0 is manual commit, 1 auto-commit.
    void connectRoot(int flags)
    {
        if (root)
            endSessionRoots({root});
        root = VornRootClient::create();
        ASSERT_TRUE(root);
        root->initRoot({QDir::tempPath()});
        const BackendOutcome connected =
            root->startNewConnection({target_.server, target_.port, target_.database, target_.user,
                                      target_.password, target_.type, "Vorn test", 10, flags});
        ASSERT_TRUE(connected.successful) << connected.errorMessage.toStdString();
        sessionId = sessionIdOf(*root, GetParam());
        ASSERT_TRUE(sessionId.isValid());
        schema = root->browser()->selectedSchema();
    }

    void TearDown() override
    {
        endSessionRoots({root});
        if (observer)
            for (const QString &sql :
                 {"DROP TABLE IF EXISTS " + madeTable, "DROP TABLE IF EXISTS " + workTable})
                run(*observer, sql);
        endSessionRoots({observer});
    }

    static bool run(VornRootClient &on, const QString &sql)
    {
        on.sqlConnection()->executeQuery(sql, {});
        return on.lastOutcome().successful;
    }

    // PostgreSQL's word: the session's transaction holds changes, or was ended by an error and waits for
    // its rollback.
    bool postgresSaysWork()
    {
        observer->sqlConnection()->executeQuery(
            QString("SELECT count(*) AS n FROM pg_stat_activity WHERE pid = %1 AND (backend_xid IS NOT NULL "
                    "OR state = 'idle in transaction (aborted)')")
                .arg(sessionId.toString()),
            {});
        const VornResultsetPtr rows = observer->resultset();
        EXPECT_TRUE(rows && rows->rowCount() == 1) << observer->lastOutcome().errorMessage.toStdString();
        return rows && rows->rowValues(1).value("n").toInt() > 0;
    }

    std::shared_ptr<VornProcedureClient> loadedRoutine()
    {
        const QString type = GetParam() == "PostgreSQL" ? "FUNCTION" : "PROCEDURE";
        root->browser()->selectElement(schema, type, routine);
        return root->procedure();
    }

    // Every road a change of the user's takes. MariaDB commits data definition at once, and with it the
    // transaction; PostgreSQL keeps it in the transaction. A failed statement leaves the transaction as it
    // was on both (PostgreSQL's rolls back to the statement's savepoint). PostgreSQL's TRUNCATE locks the
    // table until the transaction ends: another session cannot read it meanwhile.
    struct Road {
        const char *path;
        bool leavesWork;
        bool endsTransaction;
        std::function<void()> act;
        bool locksOutReaders = false;
    };
    std::vector<Road> roadsOfTheUsersWork()
    {
        const bool postgres = GetParam() == "PostgreSQL";
        return {
            {"editor", true, false,
             [&] { run(*root, "UPDATE " + workTable + " SET name = 'edited' WHERE id = 1"); }},
            {"editor failure", false, false, [&] { run(*root, "INSERT INTO tx_work_missing VALUES (1)"); }},
            {"grid", true, false,
             [&] {
                 root->browser()->selectElement(schema, "TABLE", workTable);
                 const VornResultsetPtr rows = root->resultset();
                 ASSERT_TRUE(rows);
                 ASSERT_GE(rows->rowCount(), 1);
                 ASSERT_TRUE(rows->canStartEditing("name", 1));
                 rows->setValueForColumnOnRow("name", 1, "grid");
                 rows->canEndEditing(1);
                 EXPECT_TRUE(root->lastOutcome().successful)
                     << root->lastOutcome().errorMessage.toStdString();
             }},
            {"import", true, false,
             [&] {
                 const std::shared_ptr<VornImporterClient> importer = root->importer();
                 ASSERT_TRUE(importer->prepareImport(schema, workTable, {{"id", {}}, {"name", {}}}));
                 importer->addRow({{"id", "5"}, {"name", "five"}});
                 EXPECT_TRUE(importer->closeImport()) << root->lastOutcome().errorMessage.toStdString();
             }},
            {"assistant", postgres, !postgres,
             [&] {
                 const ScriptOutcome made = VornAssistantClient::ofRoot(*root)->executeScript(
                     {"CREATE TABLE " + madeTable + " (id INTEGER)"});
                 EXPECT_TRUE(made.outcome.successful) << made.outcome.errorMessage.toStdString();
             }},
            {"drop", postgres, !postgres,
             [&] {
                 ASSERT_TRUE(run(*observer, "CREATE TABLE " + madeTable + " (id INTEGER)"));
                 const BackendOutcome dropped =
                     VornElementActionsClient::ofRoot(*root)->dropElement(schema, "TABLE", madeTable);
                 EXPECT_TRUE(dropped.successful) << dropped.errorMessage.toStdString();
             }},
            {"failed drop", false, !postgres,
             [&] {
                 const BackendOutcome dropped =
                     VornElementActionsClient::ofRoot(*root)->dropElement(schema, "TABLE", "tx_work_missing");
                 EXPECT_FALSE(dropped.successful);
             }},
            {"routine run", true, false,
             [&] {
                 const std::shared_ptr<VornProcedureClient> procedure = loadedRoutine();
                 ASSERT_TRUE(procedure);
                 procedure->doExecute();
                 EXPECT_TRUE(root->lastOutcome().successful)
                     << root->lastOutcome().errorMessage.toStdString();
             }},
            // A build is committed at once, with the work before it.
            {"compile", false, true,
             [&] {
                 run(*root, "UPDATE " + workTable + " SET name = 'before' WHERE id = 2");
                 const std::shared_ptr<VornProcedureClient> procedure = loadedRoutine();
                 ASSERT_TRUE(procedure);
                 procedure->updateSource(procedure->getSource() + "\n");
                 procedure->commitSource();
                 EXPECT_TRUE(root->lastOutcome().successful)
                     << root->lastOutcome().errorMessage.toStdString();
             }},
            // Last, as MariaDB commits the emptied table at once.
            {"truncate", postgres, !postgres,
             [&] {
                 const BackendOutcome emptied = VornElementActionsClient::ofRoot(*root)->truncateElement(
                     schema, "TABLE", workTable, false);
                 EXPECT_TRUE(emptied.successful) << emptied.errorMessage.toStdString();
             },
             postgres},
        };
    }

    // Whether the server holds a transaction open for the root's session: PostgreSQL says so to another
    // session; MariaDB only to the session itself, where the question opens none.
    bool serverSaysTransactionOpen()
    {
        const bool postgres = GetParam() == "PostgreSQL";
        VornRootClient &asked = postgres ? *observer : *root;
        asked.sqlConnection()->executeQuery(
            postgres ? QString("SELECT count(*) AS n FROM pg_stat_activity WHERE pid = %1 AND state LIKE "
                               "'idle in transaction%'")
                           .arg(sessionId.toString())
                     : QString("SELECT @@in_transaction AS n"),
            {});
        const VornResultsetPtr rows = asked.resultset();
        EXPECT_TRUE(rows && rows->rowCount() == 1) << asked.lastOutcome().errorMessage.toStdString();
        return rows && rows->rowValues(1).value("n").toInt() > 0;
    }

    // The table's rows as another session sees them.
    QString observedRows()
    {
        observer->sqlConnection()->executeQuery("SELECT id, name FROM " + workTable + " ORDER BY id", {});
        const VornResultsetPtr rows = observer->resultset();
        EXPECT_TRUE(rows) << observer->lastOutcome().errorMessage.toStdString();
        QStringList seen;
        for (int row = 1; rows && row <= rows->rowCount(); ++row) {
            const QVariantMap values = rows->rowValues(row);
            seen << values.value("id").toString() + "=" + values.value("name").toString();
        }
        return seen.join(", ");
    }

    VornRootClientPtr observer;
    VornRootClientPtr root;
    QVariant sessionId;
    QString schema;
};

TEST_P(BackendTransactionWorkTest, UncommittedWorkIsKnownWhateverMadeIt)
{
    const bool postgres = GetParam() == "PostgreSQL";
    for (const Road &c : roadsOfTheUsersWork()) {
        SCOPED_TRACE(c.path);
        c.act();
        EXPECT_EQ(root->dirty(), c.leavesWork);
        if (c.leavesWork) {
            EXPECT_TRUE(root->transactionOpen()) << "the transaction is the user's to end";
        }
        if (postgres) {
            EXPECT_EQ(postgresSaysWork(), c.leavesWork);
        }
        ASSERT_TRUE(root->rollback().successful) << root->lastOutcome().errorMessage.toStdString();
        EXPECT_FALSE(root->dirty());
        EXPECT_FALSE(root->transactionOpen());
        run(*observer, "DROP TABLE IF EXISTS " + madeTable);
    }
}

// In auto-commit mode the transaction a script's own BEGIN opened takes the work of every road as the
// manual-commit transaction does: no road commits it on its own, and the user's Rollback takes it back.
TEST_P(BackendTransactionWorkTest, WorkInTheScriptsOwnTransactionWaitsForTheUser)
{
    ASSERT_NO_FATAL_FAILURE(connectRoot(1));
    for (const Road &c : roadsOfTheUsersWork()) {
        SCOPED_TRACE(c.path);
        const QString before = observedRows();
        ASSERT_TRUE(run(*root, "BEGIN"));
        c.act();
        EXPECT_EQ(serverSaysTransactionOpen(), !c.endsTransaction) << "the server's own word";
        EXPECT_EQ(root->transactionOpen(), !c.endsTransaction) << "what the program shows";
        EXPECT_EQ(root->dirty(), c.leavesWork) << "Commit and the build's question see the work";
        if (c.endsTransaction) {
            run(*observer, "DROP TABLE IF EXISTS " + madeTable);
            continue;
        }
        if (!c.locksOutReaders) {
            EXPECT_EQ(observedRows(), before) << "nothing is committed before the user says so";
        }
        ASSERT_TRUE(root->rollback().successful) << root->lastOutcome().errorMessage.toStdString();
        EXPECT_FALSE(root->transactionOpen());
        EXPECT_EQ(observedRows(), before);
        run(*observer, "DROP TABLE IF EXISTS " + madeTable);
    }
}

// A question to the server on the connection a result streams from makes MariaDB's driver read the whole
// rest of the result first: with the row limit raised, a large table filled the memory before its first
// rows showed. Until its rows are read, the question waits; the work before it stays known.
TEST_P(BackendTransactionWorkTest, ALargeResultStillStreamsAfterItsFirstRows)
{
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "only MariaDB's driver reads a streamed result whole before the next statement";
    const QString streamed = "tx_work_streamed";
    const int rowCount = 100000; // some 25 MB: far more than the sockets between server and driver hold
    for (const QString &sql : {"DROP TABLE IF EXISTS " + streamed,
                               "CREATE TABLE " + streamed + " (id INTEGER PRIMARY KEY, padding VARCHAR(300))",
                               QString("INSERT INTO %1 SELECT seq, REPEAT('x', 250) FROM seq_1_to_%2")
                                   .arg(streamed)
                                   .arg(rowCount)})
        ASSERT_TRUE(run(*observer, sql)) << sql.toStdString();
    const VornRootClientPtr reader = VornRootClient::create();
    ASSERT_TRUE(reader);
    reader->initRoot({QDir::tempPath(), "dd-MM-yyyy HH:mm:ss.S", true, true, true, 100000000});
    ASSERT_TRUE(reader
                    ->startNewConnection({target_.server, target_.port, target_.database, target_.user,
                                          target_.password, target_.type, "Vorn test reader", 10, 0})
                    .successful);
    const QVariant readerId = sessionIdOf(*reader, GetParam());
    ASSERT_TRUE(run(*reader, "UPDATE " + workTable + " SET name = 'before' WHERE id = 1"));
    ASSERT_TRUE(reader->dirty());

    reader->browser()->selectElement(schema, "TABLE", streamed);
    const VornResultsetPtr rows = reader->resultset();
    ASSERT_TRUE(rows) << reader->lastOutcome().errorMessage.toStdString();
    ASSERT_LT(rows->rowCount(), rowCount);
    // The server's own word: the query still sends its rows.
    observer->sqlConnection()->executeQuery(
        "SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = " + readerId.toString() +
            " AND INFO LIKE '%" + streamed + "%'",
        {});
    const VornResultsetPtr running = observer->resultset();
    ASSERT_TRUE(running) << observer->lastOutcome().errorMessage.toStdString();
    EXPECT_EQ(running->rowValues(1).value("n").toInt(), 1);

    while (reader->lastOutcome() && !rows->fullyLoaded())
        rows->preload();
    EXPECT_TRUE(reader->lastOutcome().successful) << reader->lastOutcome().errorMessage.toStdString();
    EXPECT_EQ(rows->rowCount(), rowCount);
    EXPECT_TRUE(reader->dirty());
    EXPECT_TRUE(reader->rollback().successful);
    endSessionRoots({reader});
    run(*observer, "DROP TABLE " + streamed);
}

VORN_FOR_EVERY_DATABASE(BackendTransactionWorkTest);

} // namespace
