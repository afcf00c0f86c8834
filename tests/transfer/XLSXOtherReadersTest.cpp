// Workbooks the XLSX exporter writes, read by other programs: openpyxl (the library Python users read
// workbooks with) and LibreOffice, which shows each cell as its format says. Our own import reads our
// files back right whatever they hold, so only a second reader sees a value another program gets wrong.
#include "ExportTestSupport.h"

#include "platform/Bundle.h"
#include "transfer/XLSXExporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace ExportTestSupport;

namespace
{

// Each cell as "type:value", with Python's own words for both.
const char *openpyxlScript = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
def shown(v):
    return type(v).__name__ + ':' + (repr(v) if isinstance(v, float) else str(v))
print(json.dumps([[shown(v) for v in row] for row in sheet.iter_rows(values_only=True)]))
)";

// Each cell's number format as openpyxl reads it.
const char *openpyxlFormatsScript = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([[c.number_format for c in row] for row in sheet.iter_rows(min_row=2)]))
)";

// The sheet's rows as openpyxl reads them.
QList<QStringList> readWithOpenpyxl(const QString &path, const char *script = openpyxlScript)
{
    QProcess python;
    // Debian's interpreter, with Debian's openpyxl (scripts/install-deps installs python3-openpyxl).
    python.start("/usr/bin/python3", {"-c", script, path});
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// The sheet's rows as LibreOffice shows them: its CSV export with the cells' text as shown.
QList<QStringList> readWithLibreOffice(const QString &path)
{
    QTemporaryDir dir;
    QProcess office;
    office.start(QStandardPaths::findExecutable("soffice"),
                 {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                  "--headless", "--norestore", "--convert-to",
                  "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "--outdir", dir.path(),
                  path});
    EXPECT_TRUE(office.waitForFinished(600000)) << office.readAllStandardError().constData();
    QList<QStringList> rows;
    const QString csv =
        QString::fromUtf8(fileBytes(dir.filePath(QFileInfo(path).completeBaseName() + ".csv")));
    for (const QString &line : csv.split('\n', Qt::SkipEmptyParts))
        rows << line.split(',');
    return rows;
}

// One value: the column it goes in, its literal on each database (empty: not there), and what each
// reader must show.
struct Case {
    const char *column;
    const char *postgres;
    const char *mysql;
    const char *sqlite;
    const char *openpyxl;
    const char *libreOffice;
};

// A cell shows its value in its column's format: a date column days, a timestamp column dates and times,
// midnight too. Dates before 1900-03-01 are read a day apart by programs that count 1900-02-29 and those
// that do not, so they are the ISO text of their type; numbers a double cannot hold are text too. A
// double is a double whatever its number of digits (LibreOffice shows 15 of them), in SQLite too, whose
// numbers are whole or doubles in a column of any declared type; a whole number as such, with more digits
// than a spreadsheet shows, is text on every database. A boolean is a truth value, also where
// the database keeps it as a bit (MariaDB's BIT(1)) or as 1 and 0 in a column declared BOOLEAN
// (MariaDB's TINYINT(1), SQLite). A time of day is a time in a column declared TIME on SQLite too.
const Case cases[] = {
    {"day", "'1899-12-31'", "'1899-12-31'", "'1899-12-31'", "str:1899-12-31", "1899-12-31"},
    {"day", "'1900-01-01'", "'1900-01-01'", "'1900-01-01'", "str:1900-01-01", "1900-01-01"},
    {"day", "'1900-02-28'", "'1900-02-28'", "'1900-02-28'", "str:1900-02-28", "1900-02-28"},
    {"day", "'1900-03-01'", "'1900-03-01'", "'1900-03-01'", "datetime:1900-03-01 00:00:00", "1900-03-01"},
    {"day", "'2024-03-01'", "'2024-03-01'", "'2024-03-01'", "datetime:2024-03-01 00:00:00", "2024-03-01"},
    {"ts", "'1899-12-31 13:45:30'", "'1899-12-31 13:45:30'", "'1899-12-31 13:45:30'",
     "str:1899-12-31 13:45:30", "1899-12-31 13:45:30"},
    {"ts", "'1899-12-31 12:00:00.25'", "'1899-12-31 12:00:00.25'", "'1899-12-31 12:00:00.25'",
     "str:1899-12-31 12:00:00.25", "1899-12-31 12:00:00.25"},
    {"ts", "'2024-03-01 10:20:30.5'", "'2024-03-01 10:20:30.5'", "'2024-03-01 10:20:30.5'",
     "datetime:2024-03-01 10:20:30.500000", "2024-03-01 10:20:30.500"},
    {"ts", "'2024-03-01 10:20:30'", "'2024-03-01 10:20:30'", "'2024-03-01 10:20:30'",
     "datetime:2024-03-01 10:20:30", "2024-03-01 10:20:30"},
    {"ts", "'2024-03-01 00:00:00'", "'2024-03-01 00:00:00'", "'2024-03-01 00:00:00'",
     "datetime:2024-03-01 00:00:00", "2024-03-01 00:00:00"},
    {"tm", "'13:45:30'", "'13:45:30'", "'13:45:30'", "time:13:45:30", "13:45:30"},
    {"tm", "'00:00:00'", "'00:00:00'", "'00:00:00'", "time:00:00:00", "00:00:00"},
    {"tm", "'13:45:30.5'", "'13:45:30.5'", "'13:45:30.5'", "time:13:45:30.500000", "13:45:30.500"},
    // SQLite keeps a time as it was written: one a cell would give back in another form is that text.
    {"tm", "", "", "'12:00'", "str:12:00", "12:00"},
    {"big", "9223372036854775807", "9223372036854775807", "9223372036854775807", "str:9223372036854775807",
     "9223372036854775807"},
    {"big", "-123456789012345", "-123456789012345", "-123456789012345", "int:-123456789012345",
     "-123456789012345"},
    // Whole numbers of 16 digits that a double holds exactly are text all the same, on SQLite too,
    // whose integers share a column with doubles: a spreadsheet shows 15 digits of a number.
    {"big", "-9007199254740992", "-9007199254740992", "-9007199254740992", "str:-9007199254740992",
     "-9007199254740992"},
    {"big", "1234567890123456", "1234567890123456", "1234567890123456", "str:1234567890123456",
     "1234567890123456"},
    {"num", "1234567890123456789.0123456789", "1234567890123456789.0123456789", "",
     "str:1234567890123456789.0123456789", "1234567890123456789.0123456789"},
    {"num", "1.5", "1.5", "", "float:1.5", "1.50"},
    {"dbl", "5e-324", "5e-324", "5e-324", "float:5e-324", "5.0E-324"},
    {"dbl", "0.1", "0.1", "0.1", "float:0.1", "0.10"},
    {"dbl", "3.141592653589793", "3.141592653589793", "3.141592653589793", "float:3.141592653589793",
     "3.14159265358979E+00"},
    {"dbl", "0.30000000000000004", "0.30000000000000004", "0.1 + 0.2", "float:0.30000000000000004",
     "3.0E-01"},
    {"dbl", "1.7976931348623157E308", "1.7976931348623157E308", "1.7976931348623157E308",
     "float:1.7976931348623157e+308", "1.797693134862316E+308"},
    {"dbl", "1.5e300", "1.5e300", "1e300 * 1.5", "float:1.5e+300", "1.5E+300"},
    {"dbl", "123456789012345678", "123456789012345678", "123456789012345678.0",
     "float:1.2345678901234568e+17", "1.23456789012346E+17"},
    {"flag", "TRUE", "b'1'", "1", "bool:True", "TRUE"},
    {"flag", "FALSE", "b'0'", "0", "bool:False", "FALSE"},
    {"yes", "TRUE", "TRUE", "TRUE", "bool:True", "TRUE"},
    {"yes", "FALSE", "FALSE", "FALSE", "bool:False", "FALSE"},
    // A BOOLEAN keeps any small number on MariaDB and any value on SQLite: other than 1 and 0 it is that.
    {"yes", "", "2", "2", "int:2", "2"},
};

class XLSXOtherReadersTest : public ExportDatabaseTest
{
protected:
    void SetUp() override
    {
        ExportDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Bundle::setMainBundlePrefix(qEnvironmentVariable("VORN_BUILD_DIR"));
    }
    void TearDown() override
    {
        if (root_)
            run(*root_, "DROP TABLE IF EXISTS vxp_read");
    }

    const char *literal(const Case &c) const
    {
        return isPostgres() ? c.postgres : isMySQL() ? c.mysql : c.sqlite;
    }

    QString createTable() const
    {
        if (isPostgres())
            return "CREATE TABLE vxp_read (id INTEGER, day DATE, ts TIMESTAMP(3), tm TIME(3), big BIGINT, "
                   "num NUMERIC(38,10), dbl DOUBLE PRECISION, flag BOOLEAN, yes BOOLEAN)";
        if (isMySQL())
            return "CREATE TABLE vxp_read (id INTEGER, day DATE, ts DATETIME(3), tm TIME(3), big BIGINT, "
                   "num DECIMAL(38,10), dbl DOUBLE, flag BIT(1), yes BOOLEAN)";
        return "CREATE TABLE vxp_read (id INTEGER, day DATE, ts TIMESTAMP, tm TIME, big BIGINT, dbl REAL, "
               "flag BOOLEAN, yes BOOLEAN)";
    }

    QString exportTable(const QString &name, const QString &sql = "SELECT * FROM vxp_read ORDER BY id")
    {
        auto probe = VornExportCursorClient::forQuery(*root_, sql);
        EXPECT_TRUE(probe && probe->begin());
        ExportRun exportRun;
        exportRun.options.loadColumns(probe->columnNames(), probe->columnTypes());
        probe->close();
        auto cursor = VornExportCursorClient::forQuery(*root_, sql);
        exportRun.cursor = cursor.get();
        exportRun.temporaryFile = output_.filePath(name);
        exportRun.cancelled = [] { return false; };
        XLSXExporter exporter;
        exporter.runForExport(exportRun);
        EXPECT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
        return exportRun.temporaryFile;
    }
};

VORN_FOR_EVERY_DATABASE(XLSXOtherReadersTest);

TEST_P(XLSXOtherReadersTest, OpenpyxlAndLibreOfficeReadEachValueAsItself)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("soffice").isEmpty())
        << "LibreOffice (scripts/install-deps installs it) is needed";
    ASSERT_TRUE(run(*root_, createTable()));
    // One value a row, in its column; the row's id is the case's place in the table.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        if (!*literal(cases[i]))
            continue;
        ASSERT_TRUE(run(*root_, QString("INSERT INTO vxp_read (id, %1) VALUES (%2, %3)")
                                    .arg(cases[i].column)
                                    .arg(i)
                                    .arg(literal(cases[i]))));
    }
    const QString path = exportTable("read.xlsx");
    const QList<QStringList> openpyxl = readWithOpenpyxl(path);
    const QList<QStringList> libreOffice = readWithLibreOffice(path);
    ASSERT_FALSE(openpyxl.isEmpty());
    ASSERT_FALSE(libreOffice.isEmpty());
    const QStringList header = openpyxl.first();
    for (int i = 0, row = 1; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        if (!*literal(c))
            continue;
        SCOPED_TRACE(std::string(c.column) + " = " + literal(c));
        const qsizetype column = header.indexOf(QString("str:") + c.column);
        ASSERT_GE(column, 0) << header.join(' ').toStdString();
        ASSERT_LT(row, openpyxl.size());
        ASSERT_LT(row, libreOffice.size());
        EXPECT_EQ(openpyxl[row].value(column), c.openpyxl);
        EXPECT_EQ(libreOffice[row].value(column), c.libreOffice);
        ++row;
    }
}

// The format comes from the column's type, whatever the value: a timestamp at midnight shows its time.
TEST_P(XLSXOtherReadersTest, EachMomentCellCarriesItsColumnsFormat)
{
    ASSERT_TRUE(run(*root_, createTable()));
    ASSERT_TRUE(run(*root_, "INSERT INTO vxp_read (id, day, ts, tm) VALUES "
                            "(1, '2024-03-01', '2024-03-01 00:00:00', '00:00:00'), "
                            "(2, '2024-03-01', '2024-03-01 10:20:30.5', '13:45:30.25')"));
    // A table opened in the browser is exported with the types an empty read of it gives.
    auto probe = VornExportCursorClient::forQuery(*root_, "select * from vxp_read where 1=0");
    ASSERT_TRUE(probe && probe->begin());
    const QHash<QString, QString> types = probe->columnTypes();
    probe->close();
    EXPECT_EQ(QStringList({types.value("day"), types.value("ts"), types.value("tm"), types.value("dbl")}),
              QStringList({"D", "T", "H", "F"}));
    const QString path = exportTable("formats.xlsx");
    const QList<QStringList> formats = readWithOpenpyxl(path, openpyxlFormatsScript);
    ASSERT_EQ(formats.size(), 2);
    // id, day, ts, tm
    EXPECT_EQ(formats[0].mid(1, 3), QStringList({"yyyy\\-mm\\-dd", "yyyy\\-mm\\-dd\\ hh:mm:ss", "hh:mm:ss"}));
    EXPECT_EQ(formats[1].mid(1, 3),
              QStringList({"yyyy\\-mm\\-dd", "yyyy\\-mm\\-dd\\ hh:mm:ss.000", "hh:mm:ss.000"}));
}

// A statement's computed doubles are numbers too, with every digit, on SQLite as on the others.
TEST_P(XLSXOtherReadersTest, AStatementsComputedDoublesAreNumbers)
{
    const QString sql = isPostgres() ? "SELECT 0.1::float8 + 0.2::float8 AS x, 1.5e300::float8 AS y"
                        : isMySQL()  ? "SELECT 0.1e0 + 0.2e0 AS x, 1.5e300 AS y"
                                     : "SELECT 0.1 + 0.2 AS x, 1e300 * 1.5 AS y";
    const QList<QStringList> rows = readWithOpenpyxl(exportTable("computed.xlsx", sql));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], QStringList({"float:0.30000000000000004", "float:1.5e+300"}));
}

} // namespace
