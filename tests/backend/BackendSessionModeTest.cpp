// A MariaDB session runs in the mode the mariadb client's session runs in, the server's default: names
// that IGNORE_SPACE would make reserved words stay names, and routines created from a script are stored
// with the server's mode. Checked against the mariadb client itself.
#include "../resultset/DatabaseClientReader.h"
#include "BackendTestSupport.h"
#include "TestServers.h"

#include <gtest/gtest.h>

TEST(BackendSessionModeTest, TheSessionRunsInTheModeOfTheDatabasesOwnClient)
{
    const std::optional<DatabaseTarget> server = serverTarget("MySQL");
    VORN_REQUIRE_SERVER(server, "MariaDB");
    const QString clientMode = readWithDatabaseClient(*server, "SELECT @@SESSION.sql_mode");
    ASSERT_FALSE(clientMode.isEmpty());
    for (const int flags : {1, 0}) {
        SCOPED_TRACE(flags ? "auto-commit" : "manual commit");
        TestRootClient root;
        ASSERT_TRUE(root.connect(*server, 10, flags)) << root.lastErrorMessage().toStdString();
        EXPECT_EQ(rowsOf(root, "SELECT @@SESSION.sql_mode"), QStringList{clientMode});

        root.execute("DROP TABLE IF EXISTS count");
        EXPECT_TRUE(root.run("CREATE TABLE count (i INT)"));
        EXPECT_TRUE(root.run("INSERT INTO count (i) VALUES (1)"));
        EXPECT_EQ(rowsOf(root, "SELECT COUNT(*) FROM count"), QStringList{"1"});
        EXPECT_TRUE(root.run("DROP TABLE count"));

        root.execute("DROP PROCEDURE IF EXISTS vsm_mode");
        EXPECT_TRUE(root.run("CREATE PROCEDURE vsm_mode() SELECT 1"));
        EXPECT_EQ(readWithDatabaseClient(*server,
                                         "SELECT sql_mode FROM information_schema.ROUTINES WHERE "
                                         "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'vsm_mode'"),
                  clientMode)
            << "a routine keeps the mode it was created in";
        EXPECT_TRUE(root.run("DROP PROCEDURE vsm_mode"));
    }
}
