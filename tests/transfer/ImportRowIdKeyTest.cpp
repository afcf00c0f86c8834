// SQLite numbers a rowid table's INTEGER PRIMARY KEY by itself, AUTOINCREMENT or not: the import maps a
// file past it as past any auto-numbered column, and SQLite numbers the rows. Checked with sqlite3.
#include "DatabaseClientRows.h"
#include "ImportTableFixture.h"

#include "client/VornImporterClient.h"

#include <QProcess>

using namespace ExportTestSupport;

namespace
{

class ImportRowIdKeyTest : public ImportTableFixture
{
protected:
    QString table() const override { return "irk_rows"; }
    QString columns() const override
    {
        return "id INTEGER PRIMARY KEY, code VARCHAR(20), name VARCHAR(60), amount NUMERIC(10, 2)";
    }

    // The columns the importer says the database numbers by itself.
    QStringList autoNumbered(const QString &schema, const QString &name)
    {
        QStringList numbered;
        for (const ImportTargetColumn &column : root_->importer()->columnsOfTable(schema, name)) {
            if (column.autoNumbered)
                numbered << column.name;
        }
        return numbered;
    }
};

INSTANTIATE_TEST_SUITE_P(SQLite, ImportRowIdKeyTest, ::testing::Values("SQLite"),
                         [](const auto &info) { return info.param.toStdString(); });

// Only a rowid table's sole key declared INTEGER is the row id; a look-alike keeps the values it is given.
TEST_P(ImportRowIdKeyTest, OnlyTheRowIdKeyCountsAsNumbered)
{
    ASSERT_TRUE(run(*root_, "ATTACH DATABASE '" + sqliteTarget(folder_, "other.db").database + "' AS other"));
    struct Case {
        const char *schema;
        const char *table;
        const char *definition;
        QStringList numbered;
    };
    const Case cases[] = {
        {"", "irk_plain", "(id INTEGER PRIMARY KEY, v TEXT)", {"id"}},
        {"", "irk_lower", "(v TEXT, Id integer primary key)", {"Id"}},
        {"", "irk_table_key", "(v TEXT, id INTEGER NOT NULL, PRIMARY KEY (id))", {"id"}},
        {"", "irk_autoincrement", "(id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)", {"id"}},
        {"", "irk_int", "(id INT PRIMARY KEY, v TEXT)", {}},
        {"", "irk_bigint", "(id BIGINT PRIMARY KEY, v TEXT)", {}},
        {"", "irk_descending", "(id INTEGER PRIMARY KEY DESC, v TEXT)", {}},
        {"", "irk_without_rowid", "(id INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID", {}},
        {"", "irk_pair", "(a INTEGER, b INTEGER, v TEXT, PRIMARY KEY (a, b))", {}},
        {"", "irk_no_key", "(id INTEGER, v TEXT)", {}},
        // The same name in two schemas: each table is asked in its own.
        {"main", "irk_twin", "(id INT PRIMARY KEY, v TEXT)", {}},
        {"other", "irk_twin", "(id INTEGER PRIMARY KEY, v TEXT)", {"id"}},
    };
    for (const Case &c : cases) {
        const QString qualified = (*c.schema ? QString(c.schema) + '.' : QString()) + c.table;
        ASSERT_TRUE(run(*root_, "CREATE TABLE " + qualified + ' ' + c.definition));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1.%2 %3").arg(c.schema, c.table, c.definition).toStdString());
        EXPECT_EQ(autoNumbered(c.schema, c.table), c.numbered);
        EXPECT_TRUE(root_->lastOutcome().successful) << root_->lastOutcome().errorMessage.toStdString();
    }
}

// A file Python's csv module wrote, without a header and one column short of the table: column n goes
// into the n-th column after the key, and SQLite numbers the rows 1, 2, 3...
TEST_P(ImportRowIdKeyTest, AFileOneColumnShortMapsPastTheRowIdKey)
{
    const QString path = output_.filePath("python.csv");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import csv, sys\n"
                                      "with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:\n"
                                      "    csv.writer(f).writerows([\n"
                                      "        ['007', 'Bond, James', '1.50'],\n"
                                      "        ['0031', 'say \"hi\"', '2'],\n"
                                      "        ['', 'caf\\u00e9 \\U0001F600', '-3.25'],\n"
                                      "    ])\n",
                                      path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();

    controller_->setSelectedFilePath(path);
    controller_->setSelectedTable(QString(), table());
    ASSERT_WAIT_FOR(controller_->hadInitialPreview());
    ASSERT_FALSE(controller_->importOptions().content_headers);
    QStringList mapped;
    for (const ImportColumnPtr &column : controller_->importOptions().import_columns)
        mapped << column->map_to;
    EXPECT_EQ(mapped, QStringList({"code", "name", "amount"}));
    controller_->beginImport();
    ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    EXPECT_EQ(controller_->rowsImported(), 3);

    const QList<QStringList> expected = {
        {"1", "007", "Bond, James", "1.5"},
        {"2", "0031", "say \"hi\"", "2"},
        {"3", DatabaseClient::null, QString::fromUtf8("café 😀"), "-3.25"},
    };
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT id, code, name, amount FROM irk_rows ORDER BY id"),
              expected);
}

} // namespace
