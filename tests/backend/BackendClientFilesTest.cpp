// Nothing a statement or a connection setting names reaches a file on this computer: a statement that
// asks the driver to send a local file to the server sends nothing, and no connection field carries
// driver settings that open files or load code. What reached the database is read by its own client.
#include "../resultset/DatabaseClientReader.h"
#include "BackendTestSupport.h"
#include "TestServers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const QString marker = QStringLiteral("vorn-private-marker-4711");

// A file the user can read, as a private key is.
QString privateFile(const QTemporaryDir &folder)
{
    const QString path = folder.filePath("id_private");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((marker + "\n" + marker + "-second\n").toUtf8());
    return path;
}

} // namespace

// The statement road on MariaDB: LOAD DATA LOCAL and LOAD XML LOCAL of a real file are refused in the
// program's words, in auto-commit and in manual commit, and a second client finds the table empty.
TEST(BackendClientFilesTest, AStatementNamingALocalFileSendsNothingToTheServer)
{
    const std::optional<DatabaseTarget> server = serverTarget("MySQL");
    VORN_REQUIRE_SERVER(server, "MariaDB");
    QTemporaryDir folder;
    const QString path = privateFile(folder);
    const QString xml = folder.filePath("rows.xml");
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly));
    xmlFile.write(("<rows><row><line>" + marker + "</line></row></rows>\n").toUtf8());
    xmlFile.close();

    const struct {
        const char *name;
        QString sql;
    } statements[] = {
        {"LOAD DATA LOCAL", "LOAD DATA LOCAL INFILE '" + path + "' INTO TABLE vcf_stolen (line)"},
        {"LOAD DATA LOW_PRIORITY LOCAL, lower case",
         "load data low_priority local infile '" + path + "' into table vcf_stolen (line)"},
        {"LOAD XML LOCAL",
         "LOAD XML LOCAL INFILE '" + xml + "' INTO TABLE vcf_stolen ROWS IDENTIFIED BY '<row>'"},
    };
    for (const int flags : {1, 0}) {
        SCOPED_TRACE(flags ? "auto-commit" : "manual commit");
        TestRootClient root;
        ASSERT_TRUE(root.connect(*server, 10, flags)) << root.lastErrorMessage().toStdString();
        root.execute("DROP TABLE IF EXISTS vcf_stolen");
        ASSERT_TRUE(root.run("CREATE TABLE vcf_stolen (line TEXT)"));
        for (const auto &statement : statements) {
            SCOPED_TRACE(statement.name);
            root.execute(statement.sql);
            EXPECT_FALSE(root.lastActionSuccessful());
            EXPECT_TRUE(root.lastErrorMessage().startsWith("Nothing was loaded: Vorn sends no file from this "
                                                           "computer to the server"))
                << root.lastErrorMessage().toStdString();
            EXPECT_TRUE(root.isConnected()) << "the refusal leaves the connection usable";
            if (!flags) {
                EXPECT_TRUE(root.run("COMMIT"));
            }
            EXPECT_EQ(readWithDatabaseClient(*server, "SELECT COUNT(*) FROM vcf_stolen"), "0");
        }
        // The connection goes on as before.
        EXPECT_TRUE(root.run("INSERT INTO vcf_stolen VALUES ('typed')"));
        if (!flags) {
            EXPECT_TRUE(root.run("COMMIT"));
        }
        EXPECT_EQ(readWithDatabaseClient(*server, "SELECT GROUP_CONCAT(line) FROM vcf_stolen"), "typed");
    }
}

// SQLite's driver reads settings from a database name after a "?": a file of such a name opens as itself,
// and loadable extensions stay off.
TEST(BackendClientFilesTest, ASqliteFileNameCarriesNoDriverSettings)
{
    QTemporaryDir folder;
    const DatabaseTarget target = sqliteTarget(folder, "shop.db?enable_load_extension=true");
    {
        TestRootClient root;
        ASSERT_TRUE(root.connect(target)) << root.lastErrorMessage().toStdString();
        ASSERT_TRUE(root.run("CREATE TABLE fruit (name TEXT)"));
        ASSERT_TRUE(root.run("INSERT INTO fruit VALUES ('apple')"));
        ASSERT_TRUE(root.commit().successful);
        root.execute("SELECT load_extension('" + folder.filePath("missing") + "')");
        EXPECT_FALSE(root.lastActionSuccessful());
        EXPECT_TRUE(root.lastErrorMessage().contains("not authorized"))
            << root.lastErrorMessage().toStdString();
    }
    EXPECT_EQ(readWithDatabaseClient(target, "SELECT name FROM fruit"), "apple")
        << "the file named was opened";
    EXPECT_FALSE(QFile::exists(folder.filePath("shop.db"))) << "no file of the name's first part was made";
}

// pgjdbc takes driver settings (a log file, a socket or SSL factory class) from the address: a database
// name that holds them is only a name.
TEST(BackendClientFilesTest, APostgresDatabaseNameCarriesNoDriverSettings)
{
    std::optional<DatabaseTarget> server = serverTarget("PostgreSQL");
    VORN_REQUIRE_SERVER(server, "PostgreSQL");
    QTemporaryDir folder;
    const QString log = folder.filePath("driver.log");
    for (const QString &settings :
         QStringList{"?loggerLevel=TRACE&loggerFile=" + log, "?sslmode=require&sslfactory=java.lang.String",
                     "&loggerLevel=TRACE&loggerFile=" + log}) {
        SCOPED_TRACE(settings.toStdString());
        DatabaseTarget target = *server;
        target.database += settings;
        TestRootClient root;
        EXPECT_FALSE(root.connect(target));
        EXPECT_TRUE(root.lastErrorMessage().contains("does not exist"))
            << root.lastErrorMessage().toStdString();
        EXPECT_FALSE(QFile::exists(log));
    }
}
