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

// Timestamp cells of a workbook openpyxl wrote go into text columns in the one form a text file has:
// whole seconds without a fraction, a fraction with its significant digits.
TEST_P(ImportTextTargetTest, WorkbookTimestampCellsGoIntoTextColumnsInOneForm)
{
    const QString path = output_.filePath("stamps.xlsx");
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import datetime, sys, openpyxl\n"
                  "book = openpyxl.Workbook()\n"
                  "sheet = book.active\n"
                  "sheet.append(['zip', 'day'])\n"
                  "sheet.append(['a', datetime.datetime(2024, 3, 1, 0, 0, 0)])\n"
                  "sheet.append(['b', datetime.datetime(2024, 3, 1, 13, 45, 30)])\n"
                  "sheet.append(['c', datetime.datetime(2024, 3, 1, 10, 20, 30, 500000)])\n"
                  "book.save(sys.argv[1])\n",
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    importFile(path);
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    const QList<QStringList> expected = {
        {"a", "2024-03-01 00:00:00"}, {"b", "2024-03-01 13:45:30"}, {"c", "2024-03-01 10:20:30.5"}};
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT zip, day FROM itt_rows ORDER BY id"), expected);
}

// Truth values of a workbook, as openpyxl and LibreOffice write them, go in as the column's type takes
// them: a text column gets TRUE and FALSE as the sheet shows them; a boolean, number or bit column gets
// the database's own true and false, 1 and 0 (never a text read as 0).
TEST_P(ImportTextTargetTest, WorkbookTruthValuesGoInAsTheColumnsTypeTakesThem)
{
    const QString openpyxlBook = output_.filePath("flags.xlsx");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, openpyxl\n"
                                      "book = openpyxl.Workbook()\n"
                                      "sheet = book.active\n"
                                      "sheet.append(['name', 'word', 'flag', 'n', 'bit'])\n"
                                      "sheet.append(['yes', True, True, True, True])\n"
                                      "sheet.append(['no', False, False, False, False])\n"
                                      "book.save(sys.argv[1])\n",
                                      openpyxlBook});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    // The same sheet saved by LibreOffice Calc, which writes each truth value with its formula.
    const QString libreOfficeBook = fixture("import/truth-values-libreoffice.xlsx");

    const QString flag = isPostgres() ? "flag::text" : isMySQL() ? "flag" : "typeof(flag) || ':' || flag";
    const QString bit = isPostgres() ? "bit::text" : isMySQL() ? "bit + 0" : "typeof(bit) || ':' || bit";
    const QString n = !isPostgres() && !isMySQL() ? "typeof(n) || ':' || n" : "n";
    const QList<QStringList> expected =
        isPostgres()
            ? QList<QStringList>{{"yes", "TRUE", "true", "1", "1"}, {"no", "FALSE", "false", "0", "0"}}
        : isMySQL() ? QList<QStringList>{{"yes", "TRUE", "1", "1", "1"}, {"no", "FALSE", "0", "0", "0"}}
                    : QList<QStringList>{{"yes", "TRUE", "integer:1", "integer:1", "integer:1"},
                                         {"no", "FALSE", "integer:0", "integer:0", "integer:0"}};
    for (const QString &book : {openpyxlBook, libreOfficeBook}) {
        SCOPED_TRACE(book.toStdString());
        ASSERT_NO_FATAL_FAILURE(makeTable(
            "itt_flags",
            autoNumber() + ", name VARCHAR(10), word VARCHAR(10), flag BOOLEAN, n INTEGER, bit BIT(1)"));
        importInto(book, "itt_flags");
        EXPECT_EQ(controller_->state(), ImportController::Completed)
            << controller_->importResultErrorLog().toStdString();
        EXPECT_EQ(controller_->rowsImported(), 2);
        EXPECT_EQ(DatabaseClient::rows(
                      target_,
                      QString("SELECT name, word, %1, %2, %3 FROM itt_flags ORDER BY id").arg(flag, n, bit)),
                  expected);
    }
}

// A text alone on its line goes in as written, whatever a bulk loader could take it for: the end-of-data
// marker "\.", a NULL marker, a backslash, blanks around it, the empty text, separators and quotes.
TEST_P(ImportTextTargetTest, ALoneTextThatLooksLikeALoadersMarkerGoesInAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(makeTable("itt_alone", autoNumber() + ", t VARCHAR(50)"));
    importInto(writeFile("t\n\\.\n\"\"\na\\b\n  spaced  \n\\N\n\"x,y\"\n\"say \"\"hi\"\"\"\n007\n"),
               "itt_alone");
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    const QList<QStringList> expected{{"\\."}, {""},    {"a\\b"},       {"  spaced  "},
                                      {"\\N"}, {"x,y"}, {"say \"hi\""}, {"007"}};
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT t FROM itt_alone ORDER BY id"), expected);
}

// An empty field, quoted or not, in a CSV file or a workbook (an empty text cell) is no value of a type
// that holds no text: NULL; a text column keeps the empty text, and so does a SQLite column of BLOB
// affinity, which takes each value as given (as sqlite3's own import does). One rule for every database.
TEST_P(ImportTextTargetTest, AnEmptyFieldIsNullUnlessTheColumnsTypeHoldsText)
{
    QStringList types;
    if (isPostgres())
        types = {"UUID", "JSON", "JSONB", "BOOLEAN", "INTERVAL", "INTEGER[]", "BYTEA", "INTEGER", "DATE"};
    else if (isMySQL())
        types = {"JSON", "ENUM('calm', 'glad')", "UUID", "INET6", "BOOLEAN", "BIT(1)", "INTEGER", "DATE"};
    else
        types = {"BOOLEAN", "BLOB", "INTEGER", "DATE", "TIME"};
    QStringList names{"t"};
    QStringList definitions{autoNumber(), "name VARCHAR(10)", "t VARCHAR(10)"};
    for (qsizetype i = 0; i < types.size(); ++i) {
        names << QString("c%1").arg(i);
        definitions << QString("c%1 %2").arg(i).arg(types[i]);
    }
    QByteArray quotedEmpty = "name," + names.join(',').toUtf8() + "\nquoted";
    for (qsizetype i = 0; i < names.size(); ++i)
        quotedEmpty += ",\"\"";
    const QString csv = writeFile(quotedEmpty + "\n");

    // A workbook whose cells hold the empty text a formula gave, in the form LibreOffice Calc writes
    // (t="str", the formula, an empty value).
    const QString book = output_.filePath("empty.xlsx");
    QProcess python;
    python.start(
        "/usr/bin/python3",
        {"-c",
         "import sys, zipfile, openpyxl\n"
         "names = sys.argv[2].split(',')\n"
         "book = openpyxl.Workbook()\n"
         "sheet = book.active\n"
         "sheet.append(['name'] + names)\n"
         "sheet.append(['cell'] + ['=\"\"'] * len(names))\n"
         "book.save(sys.argv[1])\n"
         "with zipfile.ZipFile(sys.argv[1]) as saved:\n"
         "    parts = {n: saved.read(n) for n in saved.namelist()}\n"
         "sheetXml = parts['xl/worksheets/sheet1.xml'].decode()\n"
         "sheetXml = sheetXml.replace('><f>\"\"</f><v></v></c>', ' t=\"str\"><f>\"\"</f><v></v></c>')\n"
         "assert sheetXml.count('t=\"str\"') == len(names), sheetXml\n"
         "parts['xl/worksheets/sheet1.xml'] = sheetXml.encode()\n"
         "with zipfile.ZipFile(sys.argv[1], 'w') as written:\n"
         "    for n, data in parts.items():\n"
         "        written.writestr(n, data)\n",
         book, names.join(',')});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();

    QStringList states;
    for (const QString &name : std::as_const(names)) {
        const QString asText = isPostgres() ? name + "::text"
                               : isMySQL()  ? "CAST(" + name + " AS CHAR)"
                                            : name;
        states << QString("CASE WHEN %1 IS NULL THEN 'null' WHEN %2 = '' THEN 'empty' ELSE 'value' END")
                      .arg(name, asText);
    }
    QStringList expected{"empty"};
    for (const QString &type : std::as_const(types))
        expected << (!isPostgres() && !isMySQL() && type == "BLOB" ? "empty" : "null");
    for (const QString &source : {csv, book}) {
        SCOPED_TRACE(source.toStdString());
        ASSERT_NO_FATAL_FAILURE(makeTable("itt_empty", definitions.join(", ")));
        importInto(source, "itt_empty");
        EXPECT_EQ(controller_->state(), ImportController::Completed)
            << controller_->importResultErrorLog().toStdString();
        const QList<QStringList> rows =
            DatabaseClient::rows(target_, "SELECT " + states.join(", ") + " FROM itt_empty");
        ASSERT_EQ(rows.size(), 1);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(rows[0].value(i), expected[i]) << (i == 0 ? "VARCHAR" : types[i - 1].toStdString());
    }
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

// A line with more fields than the columns read (counted on the first rows) is named, and the run says
// it finished with warnings; a column of the file the user left unmapped is no fault of the file.
TEST_P(ImportTextTargetTest, ALineWithMoreFieldsThanTheColumnsReadIsNamed)
{
    QByteArray wider = "zip,phone,code,amount,day\n";
    for (int line = 2; line <= 61; ++line)
        wider += "1,2,3,4,5\n";
    wider += "1,2,3,4,5,lost\n1,2,3,4,5,\n";
    const QByteArray unmapped = "zip,phone,code,amount,day,notes\n1,2,3,4,5,x\n1,2,3,4,5,y\n";
    const struct {
        QByteArray file;
        qint64 rows;
        QString warning;
    } cases[] = {{wider, 62, "Line 62 has more fields than the 5 columns read"}, {unmapped, 2, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        ASSERT_TRUE(run(*root_, "DELETE FROM itt_rows"));
        controller_ = std::make_unique<ImportController>(root_);
        controller_->setDelegate(owner_.get());
        controller_->setImportDelegate(owner_.get());
        controller_->setThreadController(std::make_shared<ThreadController>(startedBackend()));
        importFile(writeFile(c.file));
        EXPECT_EQ(controller_->rowsImported(), c.rows);
        const QStringList warnings = controller_->importWarnings();
        ASSERT_EQ(warnings.size(), c.warning.isEmpty() ? 0 : 1) << warnings.join('\n').toStdString();
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(warnings[0].startsWith(c.warning)) << warnings[0].toStdString();
        }
    }
}

} // namespace
