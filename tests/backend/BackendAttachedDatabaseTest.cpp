// A second SQLite file attached to the connection: its tables show their primary key and their rows are
// edited by it, like the main file's, also where both files hold a table of the same name with another
// key. What was written is read back with sqlite3 itself.
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornInfoClient.h"
#include "client/VornResultset.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace
{

class BackendAttachedDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startedBackend();
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(sqlite3(mainFile(), "CREATE TABLE t_main (id INTEGER PRIMARY KEY, label TEXT);"
                                        "INSERT INTO t_main VALUES (1, 'main one');"
                                        "CREATE TABLE twin (a TEXT PRIMARY KEY, b INTEGER);"
                                        "INSERT INTO twin VALUES ('main', 1);")
                        .has_value());
        ASSERT_TRUE(sqlite3(otherFile(), "CREATE TABLE t_other (id INTEGER PRIMARY KEY, label TEXT);"
                                         "INSERT INTO t_other VALUES (1, 'other one');"
                                         "CREATE TABLE t_code (code TEXT, n INTEGER, label TEXT, "
                                         "PRIMARY KEY (n, code));"
                                         "INSERT INTO t_code VALUES ('007', 1, 'agent');"
                                         "CREATE TABLE twin (a TEXT, b INTEGER PRIMARY KEY);"
                                         "INSERT INTO twin VALUES ('other', 2);")
                        .has_value());
        ASSERT_TRUE(root_.connect(sqliteTarget(folder_, "main.db"), 10, 0))
            << root_.lastErrorMessage().toStdString();
        ASSERT_TRUE(root_.run("ATTACH DATABASE '" + otherFile() + "' AS other"));
        browser_ = root_.browser();
        ASSERT_TRUE(browser_);
    }

    QString mainFile() const { return folder_.filePath("main.db"); }
    QString otherFile() const { return folder_.filePath("other.db"); }

    // The database's own shell on the file; its output, or nothing when it failed.
    static std::optional<QString> sqlite3(const QString &file, const QString &sql)
    {
        QProcess shell;
        shell.start("sqlite3", {file, sql});
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0) {
            ADD_FAILURE() << shell.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir folder_;
    TestRootClient root_;
    std::shared_ptr<VornBrowserClient> browser_;
};

TEST_F(BackendAttachedDatabaseTest, TablesOfAnAttachedFileShowTheirKeyAndAreEditedByIt)
{
    const struct {
        const char *schema;
        const char *table;
        QStringList key;
        const char *keyColumn; // the row's first key column and its value, to find it again
        const char *keyValue;
        const char *column;
        const char *file;
        const char *readBack;
    } cases[] = {
        {"main", "t_main", {"id"}, "id", "1", "label", "main.db", "SELECT label FROM t_main WHERE id = 1"},
        {"other",
         "t_other",
         {"id"},
         "id",
         "1",
         "label",
         "other.db",
         "SELECT label FROM t_other WHERE id = 1"},
        {"other",
         "t_code",
         {"n", "code"},
         "code",
         "007",
         "label",
         "other.db",
         "SELECT label FROM t_code WHERE code = '007' AND n = 1"},
        {"main", "twin", {"a"}, "a", "main", "b", "main.db", "SELECT b FROM twin WHERE a = 'main'"},
        {"other", "twin", {"b"}, "b", "2", "a", "other.db", "SELECT a FROM twin WHERE b = 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1.%2").arg(c.schema, c.table).toStdString());
        // The info column reads on the document's connection, or on one of its own where that sees the table.
        for (const bool background : {false, true}) {
            SCOPED_TRACE(background ? "info on a connection of its own"
                                    : "info on the document's connection");
            const VornInfoClientPtr info = browser_->elementDescription(c.schema, "TABLE", c.table);
            ASSERT_TRUE(info);
            ASSERT_TRUE(background ? info->reserveBackgroundRoot("Loading element information")
                                   : info->reserveForegroundRoot("Loading element information"));
            info->fillOutGenericInfo();
            const QVariantList columns = info->columns();
            info->releaseReservedRoot();
            info->endConnection();
            EXPECT_EQ(info->genericInfo().value("primaryKeyColumns").toStringList(), c.key);
            EXPECT_EQ(columns.size(), c.table == QStringLiteral("t_code") ? 3 : 2) << "the table's columns";
        }

        ASSERT_TRUE(browser_->selectElement(c.schema, "TABLE", c.table).successful)
            << root_.lastErrorMessage().toStdString();
        const VornResultsetPtr rows = root_.resultset();
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->rowCount(), 1);
        EXPECT_FALSE(rows->readOnly()) << rows->readOnlyReason().toStdString();
        EXPECT_EQ(rows->primaryKeyColumnNames(), c.key);
        EXPECT_EQ(rows->rowValues(1).value(c.keyColumn).toString(), c.keyValue);
        const QString value = c.column == QStringLiteral("b") ? "42" : "edited";
        ASSERT_TRUE(rows->canStartEditing(c.column, 1));
        rows->setValueForColumnOnRow(c.column, 1, value);
        rows->canEndEditing(1);
        ASSERT_TRUE(root_.lastActionSuccessful()) << root_.lastErrorMessage().toStdString();
        ASSERT_TRUE(root_.commit().successful);
        EXPECT_EQ(sqlite3(folder_.filePath(c.file), c.readBack), value);
    }
    // The twin of the other file was left as it was.
    EXPECT_EQ(sqlite3(mainFile(), "SELECT a || ':' || b FROM twin"), "main:42");
    EXPECT_EQ(sqlite3(otherFile(), "SELECT a || ':' || b FROM twin"), "edited:2");
}

} // namespace
