/*
 * Tests ConnectionHelper's keychain side with a keychain swapped in for each test. One suite
 * checks the service and account strings built from a connection's fields, and that storing twice
 * replaces one item. The other suite counts the calls that reach the keychain and can refuse
 * stores. It checks that a local file never reaches the keychain and that a refused password is
 * the one looked up until a later store succeeds.
 */
#include "connection/ConnectionHelper.h"

#include "InMemoryKeychainScope.h"

#include <gtest/gtest.h>

class ConnectionHelperTest : public ::testing::Test
{
protected:
    // Installs an in-memory keychain for each test, so nothing reaches the desktop keyring.
    InMemoryKeychainScope scope;
};

TEST_F(ConnectionHelperTest, ServiceAndAccountStringsForEveryType)
{
    // With no user the account names the database instead: "db" in the last case, and for SQLite
    // the file's last path part.
    const struct {
        const char *type, *server, *port, *database, *user, *service, *account;
    } cases[] = {
        {"Oracle", "dbhost", "1521", "ORCL", "scott", "vorn:oracle//scott@dbhost:1521/ORCL",
         "Database login for scott @ dbhost"},
        {"MySQL", "m", "3306", "shop", "root", "vorn:mysql//root@m:3306/shop", "Database login for root @ m"},
        {"PostgreSQL", "p", "5432", "db", "pg", "vorn:postgresql//pg@p:5432/db", "Database login for pg @ p"},
        {"SQL Server", "s", "1433", "master", "sa", "vorn:sqlserver//sa@s:1433/master",
         "Database login for sa @ s"},
        {"DB2", "x", "50000", "d", "u", "vorn:oracle//u@x:50000/d", "Database login for u @ x"},
        {"SQLite", "", "", "file:///home/me/shop.db", "", "vorn:sqlite//file:///home/me/shop.db",
         "Database login for shop.db"},
        {"PostgreSQL", "p", "5432", "db", "", "vorn:postgresql//@p:5432/db", "Database login for db"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.service);
        EXPECT_EQ(ConnectionHelper::urlForDatabaseType(c.type, c.server, c.port, c.database, c.user),
                  c.service);
        EXPECT_EQ(ConnectionHelper::accountForUserName(c.user, c.server, c.database), c.account);
    }
}

TEST_F(ConnectionHelperTest, StoringTwiceKeepsOneItemWithTheSecondPassword)
{
    ConnectionHelper::storePasswordInKeychainType("MySQL", "høst", "3306", "db", "ünïcode", "one");
    ConnectionHelper::storePasswordInKeychainType("MySQL", "høst", "3306", "db", "ünïcode", "twö");
    // Two stores with equal fields keep one item holding the second password.
    EXPECT_EQ(scope.keychain().itemCount(), 1);
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("MySQL", "høst", "3306", "db", "ünïcode"),
              std::optional<QString>("twö"));
    // Any key field differing, here the port, finds no item.
    EXPECT_FALSE(ConnectionHelper::passwordFromKeychainType("MySQL", "høst", "3307", "db", "ünïcode"));
}

namespace
{

// Counts what reaches the keyring: a local file's connection must never get there, not even to
// store its empty password (a first store makes a desktop keyring ask for a new keyring's password).
class CountingKeychain : public InMemoryKeychain
{
public:
    std::optional<QString> findPassword(const QString &service, const QString &account) override
    {
        ++calls;
        return InMemoryKeychain::findPassword(service, account);
    }
    bool storePassword(const QString &service, const QString &account, const QString &password) override
    {
        ++calls;
        // When refusing, it answers false and stores nothing, but the call still counts.
        return !refuses && InMemoryKeychain::storePassword(service, account, password);
    }
    int calls = 0;
    bool refuses = false;
};

class ConnectionHelperKeptTest : public ::testing::Test
{
protected:
    ConnectionHelperKeptTest()
    {
        auto counting = std::make_unique<CountingKeychain>();
        keychain = counting.get();
        // setShared hands back the keychain it replaces; the raw pointer stays valid while the
        // shared keychain owns the object.
        previous = Keychain::setShared(std::move(counting));
    }
    // Puts the earlier keychain back so later tests are not left with this one.
    ~ConnectionHelperKeptTest() override { Keychain::setShared(std::move(previous)); }

    CountingKeychain *keychain = nullptr;
    std::unique_ptr<Keychain> previous;
};

} // namespace

TEST_F(ConnectionHelperKeptTest, ALocalFileNeverReachesTheKeyring)
{
    const QString file = "file:///home/me/shop.db";
    EXPECT_TRUE(ConnectionHelper::storePasswordInKeychainType("SQLite", "", "", file, "", ""));
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("SQLite", "", "", file, ""),
              std::optional<QString>(""));
    EXPECT_FALSE(ConnectionHelper::hasKeychainItemType("SQLite", "", "", file, ""));
    // Store, lookup and item check all return before reaching the keychain.
    EXPECT_EQ(keychain->calls, 0);
    EXPECT_EQ(keychain->itemCount(), 0);
}

// A password the keyring refuses is the one to connect with for the rest of the run, never an older
// one the item may still hold; once the keyring takes one again, the item answers.
TEST_F(ConnectionHelperKeptTest, APasswordTheKeyringRefusesIsKeptForTheRun)
{
    const auto lookup = [] {
        return ConnectionHelper::passwordFromKeychainType("PostgreSQL", "pghost", "5432", "sales", "ann");
    };
    ASSERT_TRUE(
        ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "sales", "ann", "old"));
    keychain->refuses = true;
    // The refused store reports false.
    EXPECT_FALSE(ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "sales", "ann",
                                                               "typed ✓"));
    // The typed password answers the lookup even though the item still holds "old".
    EXPECT_EQ(lookup(), std::optional<QString>("typed ✓"));
    EXPECT_TRUE(ConnectionHelper::hasKeychainItemType("PostgreSQL", "pghost", "5432", "sales", "ann"))
        << "the item itself still holds the old one";
    // The kept password belongs only to its own key; another user finds nothing.
    EXPECT_FALSE(ConnectionHelper::passwordFromKeychainType("PostgreSQL", "pghost", "5432", "sales", "bob"));

    keychain->refuses = false;
    ASSERT_TRUE(ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "sales", "ann",
                                                              "stored"));
    // After a successful store the item's password answers again, not the one kept earlier.
    EXPECT_EQ(lookup(), std::optional<QString>("stored"));
}
