// The typed client of a document's backend root against the real backend: a SQLite file and the test
// servers. Tables carry the prefix vrc_.
#include "client/VornRootClient.h"
#include "BackendTestSupport.h"
#include "TestServers.h"
#include "bridge/QoJavaBridge.h"
#include "client/JavaCall.h"
#include "client/SqlConnectionClient.h"
#include "client/VornResultset.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Fields go in the order the brace initializer of ConnectRequestFields takes them. The label and
// the 10 are fixed, and flags is passed through unchanged. The connection tests use 1 for
// auto-commit and the default 0 to keep changes in an open transaction.
ConnectRequestFields requestFor(const DatabaseTarget &target, int flags = 0)
{
    return {target.server,
            target.port,
            target.database,
            target.user,
            target.password,
            target.type,
            QStringLiteral("Vorn test"),
            10,
            flags};
}

// Gives nullptr when the backend could not be started, and initRoot is skipped when create gives
// nullptr, so every caller asserts on the pointer before using it.
VornRootClientPtr initializedRoot()
{
    if (!startedBackend())
        return nullptr;
    VornRootClientPtr root = VornRootClient::create();
    if (root)
        root->initRoot({QDir::tempPath()});
    return root;
}

// Runs the text on the root's connection; the backend's failure message when it did not succeed.
::testing::AssertionResult run(VornRootClient &root, const QString &sql)
{
    // The query's own return is ignored. Success is read back through lastOutcome, which, as the
    // bridge failure test shows, also fails when a bridge call on this thread failed since the
    // last outcome was taken.
    root.sqlConnection()->executeQuery(sql, {});
    const BackendOutcome outcome = root.lastOutcome();
    if (outcome)
        return ::testing::AssertionSuccess();
    // The statement text leads the message, so a failed setup step names which SQL went wrong.
    return ::testing::AssertionFailure() << sql.toStdString() << ": " << outcome.errorMessage.toStdString();
}

// The rows the query gives, as the root's result set counts them; -1 without a result set.
int rowCountOf(VornRootClient &root, const QString &query)
{
    // A failed query is only a non-fatal expectation here, so the count is still read afterwards
    // from whatever state the root reports.
    EXPECT_TRUE(run(root, query));
    const std::optional<ResultsetState> state = root.resultsetState();
    // -1 keeps "no result set" apart from an empty result, which the rollback check expects as 0.
    return state ? state->rowCount : -1;
}

// target_ is the fixture's database for the current parameter; GetParam gives its type name, such
// as "SQLite" or "MySQL".
class VornRootClientTest : public DatabaseTest
{
protected:
    // A root connected to the test's database; flags as startNewConnection takes them (1: auto-commit).
    VornRootClientPtr connectedRoot(int flags)
    {
        VornRootClientPtr root = initializedRoot();
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value; callers assert on the returned pointer instead.
        EXPECT_NE(root, nullptr);
        if (!root)
            return nullptr;
        const BackendOutcome outcome = root->startNewConnection(requestFor(target_, flags));
        EXPECT_TRUE(outcome.successful) << outcome.errorMessage.toStdString();
        // A successful connect must leave the error message null, not merely empty.
        EXPECT_TRUE(outcome.errorMessage.isNull());
        return root;
    }
};

// Instantiates every TEST_P of this fixture once per database type.
VORN_FOR_EVERY_DATABASE(VornRootClientTest);

} // namespace

TEST_P(VornRootClientTest, TypedGettersBeforeAndAfterConnecting)
{
    // These flags hold the connected answers that depend on the type: a local file only for
    // SQLite, and data definition committing the transaction only for MySQL.
    const bool sqlite = GetParam() == "SQLite";
    const bool mysql = GetParam() == "MySQL";
    // Each row pairs a getter with its expected value before and after connecting, so one table
    // checks both states and the failure message names the getter.
    struct Getter {
        QString name;
        std::function<QVariant(const VornRootClient &)> read;
        QVariant unconnected;
        QVariant connected;
    };
    // For example, connectionType is a null QString unconnected and the parameter's type name once
    // connected. dirty and dirtySeconds stay false and 0 because nothing runs between connecting
    // and checking.
    const std::vector<Getter> getters{
        {"hasConnection", [](auto &root) { return QVariant(root.hasConnection()); }, false, true},
        {"isConnected", [](auto &root) { return QVariant(root.isConnected()); }, false, true},
        {"connectionType", [](auto &root) { return QVariant(root.connectionType()); }, QString(), GetParam()},
        {"database", [](auto &root) { return QVariant(root.database()); }, QString(), target_.database},
        {"userName", [](auto &root) { return QVariant(root.userName()); }, QString(), target_.user},
        {"server", [](auto &root) { return QVariant(root.server()); }, QString(), target_.server},
        {"localDatabaseFileConnection",
         [](auto &root) { return QVariant(root.localDatabaseFileConnection()); }, false, sqlite},
        {"dataDefinitionCausesTransactionCommit",
         [](auto &root) { return QVariant(root.dataDefinitionCausesTransactionCommit()); }, false, mysql},
        {"dirty", [](auto &root) { return QVariant(root.dirty()); }, false, false},
        {"dirtySeconds", [](auto &root) { return QVariant(root.dirtySeconds()); }, 0, 0},
        {"reserved", [](auto &root) { return QVariant(root.reserved()); }, false, false},
        {"allowFocusChange", [](auto &root) { return QVariant(root.allowFocusChange()); }, true, true},
        {"supportsRecycleBin", [](auto &root) { return QVariant(root.supportsRecycleBin()); }, false, false},
        {"connectionInfo holds the login",
         [](auto &root) { return root.connectionInfo().value("connectedAs"); }, QVariant(), target_.user},
        {"reservedWords hold SELECT",
         [](auto &root) { return QVariant(root.reservedWords().contains("SELECT", Qt::CaseInsensitive)); },
         true, true},
        {"defaultReservedWords hold SELECT",
         [](auto &root) {
             return QVariant(root.defaultReservedWords().contains("SELECT", Qt::CaseInsensitive));
         },
         true, true},
        {"no result set", [](auto &root) { return QVariant(!root.resultset() && !root.resultsetState()); },
         true, true},
        {"sqlConnection", [](auto &root) { return QVariant(root.sqlConnection() != nullptr); }, true, true},
        {"browser", [](auto &root) { return QVariant(root.browser() != nullptr); }, false, true},
    };

    // Reserved words hold SELECT and sqlConnection is non-null even before any connection exists;
    // browser appears only after connecting.
    VornRootClientPtr root = initializedRoot();
    ASSERT_NE(root, nullptr);
    for (const Getter &getter : getters)
        EXPECT_EQ(getter.read(*root), getter.unconnected) << "unconnected " << getter.name.toStdString();
    // Uses the default flags 0, the same manual-commit request the transaction test makes.
    const BackendOutcome connected = root->startNewConnection(requestFor(target_));
    ASSERT_TRUE(connected.successful) << connected.errorMessage.toStdString();
    for (const Getter &getter : getters)
        EXPECT_EQ(getter.read(*root), getter.connected) << "connected " << getter.name.toStdString();
    root->endConnection();
    EXPECT_FALSE(root->hasConnection());
    // The many getter calls above must leave no bridge failure on this thread, since one would
    // make this outcome fail.
    EXPECT_TRUE(root->lastOutcome().successful) << "no getter failed in the bridge";
    root->deInitialize();
}

TEST_P(VornRootClientTest, CommitAndRollbackEndTheTransaction)
{
    // Flags 0 keep each statement in an open transaction, which is what makes dirty and rollback
    // observable.
    VornRootClientPtr root = connectedRoot(0);
    ASSERT_NE(root, nullptr);
    // Its outcome is not checked; it only clears a table that an earlier run may have left.
    run(*root, "DROP TABLE IF EXISTS vrc_transactions");
    ASSERT_TRUE(run(*root, "CREATE TABLE vrc_transactions (v INTEGER)"));
    // Committing the CREATE first means the rollback below undoes only the insert.
    ASSERT_TRUE(root->commit().successful);

    ASSERT_TRUE(run(*root, "INSERT INTO vrc_transactions VALUES (1)"));
    EXPECT_TRUE(root->dirty());
    // Rolling back the insert of 1 leaves the table empty, so the count below is 0, not -1.
    const BackendOutcome rolledBack = root->rollback();
    EXPECT_TRUE(rolledBack.successful) << rolledBack.errorMessage.toStdString();
    EXPECT_FALSE(root->dirty());
    EXPECT_EQ(rowCountOf(*root, "SELECT v FROM vrc_transactions"), 0);

    ASSERT_TRUE(run(*root, "INSERT INTO vrc_transactions VALUES (2)"));
    EXPECT_TRUE(root->dirty());
    // After committing the insert of 2, a second auto-commit connection counts 1 row. This shows
    // the row reached the database and is not just visible to this connection.
    const BackendOutcome committed = root->commit();
    EXPECT_TRUE(committed.successful) << committed.errorMessage.toStdString();
    EXPECT_FALSE(root->dirty());
    // Another connection sees the committed row.
    VornRootClientPtr other = connectedRoot(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(rowCountOf(*other, "SELECT v FROM vrc_transactions"), 1);
    other->deInitialize();

    // Dropping and committing leaves no table for the next run or database type.
    EXPECT_TRUE(run(*root, "DROP TABLE vrc_transactions"));
    EXPECT_TRUE(root->commit().successful);
    root->deInitialize();
}

TEST(VornRootClient, CommitAndRollbackWithoutAConnectionFailWithTheBackendsMessage)
{
    // Needs no database target, so this test is not parameterized; the backend's message is
    // compared whole.
    VornRootClientPtr root = initializedRoot();
    ASSERT_NE(root, nullptr);
    // Both calls must fail the same way; the streamed name tells which one did.
    for (const bool commit : {true, false}) {
        const BackendOutcome outcome = commit ? root->commit() : root->rollback();
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.errorMessage, "Not connected to a database.") << (commit ? "commit" : "rollback");
    }
    root->deInitialize();
}

TEST(VornRootClient, FailedConnectGivesTheBackendsMessage)
{
    QTemporaryDir folder;
    DatabaseTarget missingFile = sqliteTarget(folder, "missing.db");
    // The file sits under a subfolder "gone" that the fresh temporary folder does not have.
    missingFile.database = folder.filePath("gone/missing.db");
    DatabaseTarget unknownType = missingFile;
    // Copies the missing-file target so only the type differs. The exact expected message shows
    // that the unknown type is reported rather than the missing file.
    unknownType.type = "Nope";
    struct Case {
        QString name;
        std::optional<DatabaseTarget> target;
        QString message; // the whole message, or a part of it
        bool whole;
    };
    std::vector<Case> cases{
        {"unknown type", unknownType, "Vorn cannot connect to databases of type 'Nope'.", true},
        {"missing SQLite file", missingFile, "does not exist", false},
    };
    for (const QString type : {"PostgreSQL", "MySQL"}) {
        // serverTarget gives no target when that server is not set up. The case is still added and
        // then skipped in the loop; it fails only when TestServers::required() says the servers
        // must be there.
        std::optional<DatabaseTarget> wrongPassword = serverTarget(type);
        if (wrongPassword)
            wrongPassword->password = "not-the-password";
        else if (TestServers::required())
            ADD_FAILURE() << type.toStdString() << " test server missing";
        // Servers word their login errors differently, so only the part "password" is matched,
        // ignoring case.
        cases.push_back({type + " with a wrong password", wrongPassword, "password", false});
    }
    for (const Case &c : cases) {
        if (!c.target)
            continue;
        SCOPED_TRACE(c.name.toStdString());
        // A fresh root per case, so one failed connect cannot colour the next case.
        VornRootClientPtr root = initializedRoot();
        ASSERT_NE(root, nullptr);
        const BackendOutcome outcome = root->startNewConnection(requestFor(*c.target));
        EXPECT_FALSE(outcome);
        if (c.whole) {
            EXPECT_EQ(outcome.errorMessage, c.message);
        } else {
            EXPECT_TRUE(outcome.errorMessage.contains(c.message, Qt::CaseInsensitive))
                << outcome.errorMessage.toStdString();
        }
        EXPECT_FALSE(root->hasConnection());
        root->deInitialize();
    }
}

TEST(VornRootClient, ResultsetStateFollowsTheRootsCurrentResultset)
{
    QTemporaryDir folder;
    VornRootClientPtr root = initializedRoot();
    ASSERT_NE(root, nullptr);
    // An auto-commit SQLite file in a new temporary folder, so the table starts absent.
    ASSERT_TRUE(root->startNewConnection(requestFor(sqliteTarget(folder), 1)).successful);
    EXPECT_FALSE(root->resultsetState());

    ASSERT_TRUE(run(*root, "create table people (id integer primary key, name text)"));
    ASSERT_TRUE(run(*root, "insert into people (name) values ('Ann'), ('Bo'), ('Cy')"));
    // A statement without rows clears any state rather than reporting zero rows.
    EXPECT_FALSE(root->resultsetState()) << "a statement without rows leaves no result set";
    ASSERT_TRUE(run(*root, "select * from people"));
    const std::optional<ResultsetState> state = root->resultsetState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->rowCount, 3);
    EXPECT_TRUE(state->fullyLoaded);
    // A statement's result cannot be edited.
    EXPECT_TRUE(state->readOnly);
    // The reason is compared as the exact string the backend gives.
    EXPECT_EQ(state->readOnlyReason, "NOSTATE");
    EXPECT_EQ(root->sqlConnection()->statementType(), "SELECT");

    // Rows cross once: whoever asks for the current result set gets the one client that holds them.
    const VornResultsetPtr people = root->resultset();
    ASSERT_NE(people, nullptr);
    // Rows are numbered from 1: Ann is 1, Bo is 2 and Cy is 3.
    EXPECT_EQ(people->rowValues(2).value("name"), "Bo");
    // While the current result set is unchanged, each call gives back the same client pointer.
    EXPECT_EQ(root->resultset(), people);
    EXPECT_EQ(root->resultset()->rowValues(3).value("name"), "Cy");
    ASSERT_TRUE(run(*root, "select name from people where id = 1"));
    const VornResultsetPtr first = root->resultset();
    // A new query gives a new client, while the older pointer still answers 3 rows from what it
    // took.
    EXPECT_NE(first, people);
    EXPECT_EQ(first->rowValues(1), QVariantMap({{"name", "Ann"}}));
    EXPECT_EQ(people->rowCount(), 3) << "an older result keeps the rows it took";

    // Clearing drops both the state and the client.
    root->clearResultset();
    EXPECT_FALSE(root->resultsetState());
    EXPECT_EQ(root->resultset(), nullptr);
    root->deInitialize();
}

TEST(VornRootClient, OneReservationAtATime)
{
    VornRootClientPtr root = initializedRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->reserved());
    // reserveRoot answers whether it took the reservation; the text passed in is a description of
    // the action.
    EXPECT_TRUE(root->reserveRoot("Committing changes"));
    EXPECT_TRUE(root->reserved());
    bool reservedByWorker = true;
    // Joining before the check ensures the worker has written its answer before it is read.
    JavaThread([&] { reservedByWorker = root->reserveRoot("Refreshing"); }).join();
    EXPECT_FALSE(reservedByWorker) << "held by the first action";
    root->releaseReservedRoot();
    EXPECT_FALSE(root->reserved());
    JavaThread([&] { reservedByWorker = root->reserveRoot("Refreshing"); }).join();
    EXPECT_TRUE(reservedByWorker);
    // The worker's reservation is still held after its thread has ended, and the main thread
    // releases it below.
    EXPECT_TRUE(root->reserved());
    root->releaseReservedRoot();
    root->deInitialize();
}

// A bridge failure (here a selector the root does not have) never escapes the client: the call
// answers its neutral value, and the failure is the calling thread's until an outcome takes it.
TEST(VornRootClient, BridgeFailureAnswersNeutrallyAndFailsTheCallingThreadsNextOutcome)
{
    VornRootClientPtr root = initializedRoot();
    ASSERT_NE(root, nullptr);
    // The class is needed for the sendStatic case below.
    const QoJavaClass *rootClass = startedBackend()->classForName(VornRootClient::className);
    ASSERT_NE(rootClass, nullptr);
    // takeFailure clears the thread's failure, so each case below sees only its own failure.
    ASSERT_TRUE(JavaCall::takeFailure().isNull()) << "no failure left over";

    struct Case {
        QString name;
        std::function<bool()> callAnswersNeutrally;
        QString failure;
    };
    // The missing-argument case shows that a wrong argument count is reported as the method not
    // being found. The last case shows that strings calls toArray on its value.
    const std::vector<Case> cases{
        {"send", [&] { return !JavaCall::send(root->object(), "noSuchSelector").isValid(); },
         "Method noSuchSelector not found"},
        {"send with a missing argument",
         [&] { return !JavaCall::send(root->object(), "reserveRoot").isValid(); },
         "Method reserveRoot not found"},
        {"sendStatic",
         [&] { return !JavaCall::sendStatic(rootClass, "noSuchClassMethod:", {"x"}).isValid(); },
         "Method noSuchClassMethod: not found"},
        {"object", [&] { return JavaCall::object(root->object(), "noSuchPart") == nullptr; },
         "Method noSuchPart not found"},
        {"strings of something else than a vector",
         [&] { return JavaCall::strings(QVariant::fromValue(root->object())).isEmpty(); },
         "Method toArray not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        bool neutral = false;
        // The call must neither throw nor answer anything but its neutral value.
        EXPECT_NO_THROW(neutral = c.callAnswersNeutrally());
        EXPECT_TRUE(neutral);
        EXPECT_EQ(JavaCall::takeFailure(), c.failure);
        // A second take finds nothing, because the first take cleared the failure.
        EXPECT_TRUE(JavaCall::takeFailure().isNull()) << "taken once";
    }

    // Nothing to call is no failure.
    EXPECT_FALSE(JavaCall::send(nullptr, "noSuchSelector").isValid());
    EXPECT_EQ(JavaCall::object(nullptr, "sqlConnection"), nullptr);
    EXPECT_TRUE(JavaCall::takeFailure().isNull());

    // The backend's own verdict is a success, yet the thread's bridge failure makes the outcome fail,
    // once; the first failure is the one told.
    JavaCall::send(root->object(), "noSuchSelector");
    JavaCall::send(root->object(), "otherSelector");
    // The backend's own verdict stays true; only lastOutcome folds in the bridge failure.
    EXPECT_TRUE(root->lastActionSuccessful());
    const BackendOutcome failed = root->lastOutcome();
    EXPECT_FALSE(failed);
    // Of the two failures, only the first one is kept and told.
    EXPECT_EQ(failed.errorMessage, "Method noSuchSelector not found");
    // Taking the outcome consumed the failure, so the next outcome succeeds again.
    EXPECT_TRUE(root->lastOutcome().successful);

    // Another thread's failure stays with that thread.
    BackendOutcome workerOutcome;
    // The worker's failure is taken by its own lastOutcome, and the main thread's outcome stays
    // successful.
    JavaThread([&] {
        JavaCall::send(root->object(), "noSuchSelector");
        workerOutcome = root->lastOutcome();
    }).join();
    EXPECT_FALSE(workerOutcome);
    EXPECT_EQ(workerOutcome.errorMessage, "Method noSuchSelector not found");
    EXPECT_TRUE(root->lastOutcome().successful);
    root->deInitialize();
}

// The words built into the program are the backend's own, in its order.
TEST(VornRootClient, StandardWordsAreTheBackendsOwn)
{
    QoJavaBridge *bridge = startedBackend();
    ASSERT_NE(bridge, nullptr);
    const QStringList backends = JavaCall::strings(
        JavaCall::sendStatic(bridge->classForName(QStringLiteral("nl.dalmerik.vorn.sql.ReservedWords")),
                             QStringLiteral("getReservedWords")));
    ASSERT_FALSE(backends.isEmpty());
    // QStringList equality is ordered, so this checks both the words and their sequence.
    EXPECT_EQ(
        VornRootClient::toBeMade(QString::fromLatin1(VornRootClient::className))->defaultReservedWords(),
        backends);
}

TEST(VornRootClient, QuestionsAboutADatabaseType)
{
    ASSERT_NE(startedBackend(), nullptr);
    const struct {
        QString type;
        bool localFile;
        bool dedicatedTransactions;
    } cases[] = {
        {"SQLite", true, true},
        {"PostgreSQL", false, true},
        {"MySQL", false, false},
        {"Nope", false, false},
    };
    // The unknown type "Nope" answers false to both questions instead of failing.
    for (const auto &c : cases) {
        EXPECT_EQ(VornRootClient::databaseTypeHasLocalDatabaseFileConnection(c.type), c.localFile)
            << c.type.toStdString();
        EXPECT_EQ(VornRootClient::databaseTypeHasDedicatedTransactionSupport(c.type), c.dedicatedTransactions)
            << c.type.toStdString();
    }
    // These static questions leave no bridge failure, even for the unknown type.
    EXPECT_TRUE(JavaCall::takeFailure().isNull());
}
