// Files other programs wrote, imported into text columns on every database: the column's type decides,
// so a field goes in exactly as written, whatever its source column looks like. Checked with the
// database's own client.
#include "DatabaseClientRows.h"
#include "ImportTableFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace ExportTestSupport;

namespace
{

class ImportTextTargetTest : public ImportTableFixture
{
protected:
    QString table() const override { return "itt_rows"; }
    QString columns() const override
    {
        return autoNumber() + ", zip VARCHAR(50), phone VARCHAR(50), code VARCHAR(50), amount VARCHAR(50), "
                              "day VARCHAR(50)";
    }

    // A first column the database numbers by itself, in each database's words.
    QString autoNumber() const
    {
        if (isPostgres())
            return "id SERIAL PRIMARY KEY";
        if (isMySQL())
            return "id INTEGER AUTO_INCREMENT PRIMARY KEY";
        return "id INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    QString quoted(const QString &name) const { return isMySQL() ? "`" + name + "`" : "\"" + name + "\""; }

    // A table of its own for the test, named after the file, dropped at the end of the test.
    void makeTable(const QString &name, const QString &columns)
    {
        extraTables_.append(name);
        run(*root_, "DROP TABLE IF EXISTS " + name);
        ASSERT_TRUE(run(*root_, "CREATE TABLE " + name + " (" + columns + ")"));
    }
    void importInto(const QString &path, const QString &name)
    {
        controller_->setSelectedFilePath(path);
        controller_->setSelectedTable(QString(), name);
        ASSERT_WAIT_FOR(controller_->hadInitialPreview());
        controller_->beginImport();
        ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 120000);
    }
    void TearDown() override
    {
        for (const QString &name : std::as_const(extraTables_))
            run(*root_, "DROP TABLE IF EXISTS " + name);
        ImportTableFixture::TearDown();
    }

    QStringList extraTables_;
};

VORN_FOR_EVERY_DATABASE(ImportTextTargetTest);

QString fixture(const QString &relative)
{
    return qEnvironmentVariable("VORN_FIXTURES_DIR") + u'/' + relative;
}

TEST_P(ImportTextTargetTest, CodesPhoneNumbersAndDigitStringsGoInAsWritten)
{
    // Zip codes that read as dates, phone numbers that read as numbers, a grouped amount, a digit date;
    // a quoted empty field, an unquoted one, and blanks that belong to the field.
    importFile(writeFile("zip,phone,code,amount,day\n"
                         "08123,+31 6 1234 5678,0031 6 1234,\"1,234.50\",20240131\n"
                         "08124,+1 555 0100,0031 6 5678,\"2,000.00\",20240201\n"
                         "\"\",,  padded  ,\"\",\n"));
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    EXPECT_EQ(controller_->rowsImported(), 3);
    const QList<QStringList> expected = {
        {"08123", "+31 6 1234 5678", "0031 6 1234", "1,234.50", "20240131"},
        {"08124", "+1 555 0100", "0031 6 5678", "2,000.00", "20240201"},
        {"", DatabaseClient::null, "  padded  ", "", DatabaseClient::null},
    };
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT zip, phone, code, amount, day FROM itt_rows ORDER BY id"),
              expected);
}

// A workbook openpyxl wrote, with a date cell and a date-and-time cell, imported into text columns:
// the date arrives as the day's ISO text, as the sheet shows it, not as a time of midnight.
TEST_P(ImportTextTargetTest, WorkbookDateCellsGoIntoTextColumnsAsTheirIsoText)
{
    const QString path = output_.filePath("dates.xlsx");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import datetime, sys, openpyxl\n"
                                      "book = openpyxl.Workbook()\n"
                                      "sheet = book.active\n"
                                      "sheet.append(['zip', 'day'])\n"
                                      "sheet.append(['a', datetime.date(2024, 3, 1)])\n"
                                      "sheet.append(['b', datetime.date(1999, 12, 31)])\n"
                                      "book.save(sys.argv[1])\n",
                                      path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    importFile(path);
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    const QList<QStringList> expected = {{"a", "2024-03-01"}, {"b", "1999-12-31"}};
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT zip, day FROM itt_rows ORDER BY id"), expected);
}

// Truth values openpyxl wrote go into each database's boolean column as its own true and false.
TEST_P(ImportTextTargetTest, WorkbookTruthValuesGoIntoABooleanColumnAsTheDatabasesBooleans)
{
    ASSERT_NO_FATAL_FAILURE(makeTable("itt_flags", autoNumber() + ", name VARCHAR(10), flag BOOLEAN"));
    const QString path = output_.filePath("flags.xlsx");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, openpyxl\n"
                                      "book = openpyxl.Workbook()\n"
                                      "sheet = book.active\n"
                                      "sheet.append(['name', 'flag'])\n"
                                      "sheet.append(['yes', True])\n"
                                      "sheet.append(['no', False])\n"
                                      "book.save(sys.argv[1])\n",
                                      path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    importInto(path, "itt_flags");
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    const QString flag = isPostgres() ? "flag::text" : isMySQL() ? "flag" : "typeof(flag) || ':' || flag";
    const QList<QStringList> expected = isPostgres() ? QList<QStringList>{{"yes", "true"}, {"no", "false"}}
                                        : isMySQL()
                                            ? QList<QStringList>{{"yes", "1"}, {"no", "0"}}
                                            : QList<QStringList>{{"yes", "integer:1"}, {"no", "integer:0"}};
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT name, " + flag + " FROM itt_flags ORDER BY id"),
              expected);
}

// The public conformance suite: every file reads field for field as its JSON says. Its one known error is
// the phone number of location_coordinates, which its JSON gives as another number.
TEST_P(ImportTextTargetTest, PublicCsvSuiteReadsFieldForFieldAsItsJsonSays)
{
    const QDir csvs(fixture("public-csv-suite/csvs"));
    const QStringList files = csvs.entryList({"*.csv"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 12);
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        SCOPED_TRACE(name.toStdString());
        QFile json(fixture("public-csv-suite/json/" + name + ".json"));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        // A file of one record has the record alone.
        const QJsonDocument document = QJsonDocument::fromJson(json.readAll());
        const QJsonArray records = document.isObject() ? QJsonArray{document.object()} : document.array();
        ASSERT_FALSE(records.isEmpty());
        // The columns as the file's first line names them, in that order.
        QFile csv(csvs.filePath(file));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QStringList header = QString::fromUtf8(csv.readLine()).trimmed().split(u',');
        QStringList definitions{autoNumber()};
        QStringList selected;
        for (const QString &column : header) {
            definitions << quoted(column) + " TEXT";
            selected << quoted(column);
        }
        const QString target = "itt_" + name;
        makeTable(target, definitions.join(", "));
        importInto(csvs.filePath(file), target);
        EXPECT_EQ(controller_->state(), ImportController::Completed)
            << controller_->importResultErrorLog().toStdString();
        const QList<QStringList> rows = DatabaseClient::rows(target_, "SELECT " + selected.join(", ") +
                                                                          " FROM " + target + " ORDER BY id");
        ASSERT_EQ(rows.size(), records.size());
        for (qsizetype r = 0; r < records.size(); ++r) {
            const QJsonObject record = records[r].toObject();
            ASSERT_EQ(rows[r].size(), header.size());
            for (qsizetype c = 0; c < header.size(); ++c) {
                if (name == "location_coordinates" && header[c] == "Contact Phone Number")
                    continue;
                EXPECT_EQ(rows[r][c], record.value(header[c]).toString())
                    << "row " << r + 1 << ", column " << header[c].toStdString();
            }
        }
    }
}

// Unicode's own data file: semicolon-separated, no header, 34,924 lines, many fields empty and the rest
// codes, names and digits. Fifteen text columns after a numbered one: every field in its own column,
// every row whole.
TEST_P(ImportTextTargetTest, UnicodeDataKeepsEveryRowAndColumn)
{
    QFile data("/usr/share/unicode/UnicodeData.txt");
    ASSERT_TRUE(data.open(QIODevice::ReadOnly)) << "install the package unicode-data";
    QList<QStringList> expected;
    while (!data.atEnd()) {
        QStringList fields = QString::fromUtf8(data.readLine()).chopped(1).split(u';');
        ASSERT_EQ(fields.size(), 15);
        for (QString &field : fields) {
            if (field.isEmpty())
                field = DatabaseClient::null;
        }
        expected.append(fields);
    }
    ASSERT_EQ(expected.size(), 34924);
    QStringList definitions{autoNumber()};
    QStringList selected;
    const QStringList names{"code",          "name",          "category", "combining",     "bidi",
                            "decomposition", "decimal_digit", "digit",    "numeric_value", "mirrored",
                            "old_name",      "comment",       "upper",    "lower",         "title"};
    for (const QString &column : names) {
        definitions << column + " VARCHAR(200)";
        selected << column;
    }
    makeTable("itt_unicode", definitions.join(", "));
    importInto(data.fileName(), "itt_unicode");
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().left(2000).toStdString();
    EXPECT_EQ(controller_->rowsImported(), 34924);
    const QList<QStringList> rows =
        DatabaseClient::rows(target_, "SELECT " + selected.join(", ") + " FROM itt_unicode ORDER BY id");
    ASSERT_EQ(rows.size(), expected.size());
    int wrong = 0;
    for (qsizetype r = 0; r < rows.size() && wrong < 5; ++r) {
        if (rows[r] != expected[r]) {
            ++wrong;
            ADD_FAILURE() << "line " << r + 1 << ": " << rows[r].join(u';').toStdString() << " instead of "
                          << expected[r].join(u';').toStdString();
        }
    }
}

// A line with more fields than the mapping reads is named, and the run says it finished with warnings.
TEST_P(ImportTextTargetTest, ALineWithMoreFieldsThanTheMappingReadsIsNamed)
{
    importFile(writeFile("zip,phone,code,amount,day\n"
                         "1,2,3,4,5\n"
                         "1,2,3,4,5,lost\n"
                         "1,2,3,4,5,\n"));
    EXPECT_EQ(controller_->rowsImported(), 3);
    const QStringList warnings = controller_->importWarnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("Line 3 has more fields than the 5 columns read"))
        << warnings[0].toStdString();
}

} // namespace
