// On PostgreSQL the database writes a CSV export's records itself where they come out byte for byte as
// the exporter writes them from the rows it reads. Every column type and option here is exported both
// ways on the real server and the files compared; the copied file is read back with Python's csv module.
// Columns and options the copy cannot match keep the rows' road, and a copy that cannot run leaves the
// user's open transaction as it was.
#include "ExportTestSupport.h"

#include "transfer/CSVExporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace ExportTestSupport;

namespace
{
// The CSV exporter, telling whether the database wrote the records; asked to, it reads the rows itself.
class RoadTellingExporter : public CSVExporter
{
public:
    explicit RoadTellingExporter(bool rowsOnly = false) : rowsOnly_(rowsOnly) {}
    bool copied = false;

protected:
    bool beginCopy(const QList<ExportColumn> &columns) override
    {
        copied = !rowsOnly_ && CSVExporter::beginCopy(columns);
        return copied;
    }

private:
    bool rowsOnly_;
};

// Every record of a CSV file as Python's csv module reads it (the separator given).
QList<QStringList> readWithPythonCsv(const QString &path, QChar delimiter)
{
    static const char *script = "import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path, QString(delimiter)});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    QList<QStringList> records;
    for (const QJsonValue &record : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : record.toArray())
            fields << field.toString();
        records << fields;
    }
    return records;
}

class CsvCopyExportTest : public ExportDatabaseTest
{
protected:
    void TearDown() override
    {
        if (root_)
            run(*root_, "DROP TABLE IF EXISTS vcc_types");
    }

    // The columns of the query, as the export assistant loads them.
    static ExportOptions withColumnsOf(VornRootClient &root, const QString &sql, ExportOptions options)
    {
        auto probe = VornExportCursorClient::forQuery(root, sql);
        probe->begin();
        options.loadColumns(probe->columnNames(), probe->columnTypes());
        probe->close();
        return options;
    }

    // Exports the query into the file; the exporter's outcome is checked.
    static void exportTo(
        VornRootClient &root, RoadTellingExporter &exporter, const QString &sql, const ExportOptions &options,
        const QString &file, std::function<bool()> cancelled = [] { return false; })
    {
        auto cursor = VornExportCursorClient::forQuery(root, sql);
        ASSERT_TRUE(cursor);
        ExportRun run;
        run.options = options;
        run.cursor = cursor.get();
        run.temporaryFile = file;
        run.cancelled = std::move(cancelled);
        run.progress = [](qint64) {};
        exporter.runForExport(run);
        EXPECT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
    }

    // Exports the query both ways; the copied file's path. Whether the database wrote it is the caller's
    // to check.
    QString exportBothWays(VornRootClient &root, const QString &sql, const ExportOptions &options,
                           bool &copied)
    {
        RoadTellingExporter copying;
        RoadTellingExporter rowByRow(true);
        const QString copiedFile = output_.filePath("copied.csv");
        exportTo(root, copying, sql, options, copiedFile);
        exportTo(root, rowByRow, sql, options, output_.filePath("rows.csv"));
        copied = copying.copied;
        EXPECT_EQ(copying.processed(), rowByRow.processed());
        const QByteArray bytes = fileBytes(copiedFile);
        EXPECT_EQ(bytes, fileBytes(output_.filePath("rows.csv")));
        return copiedFile;
    }

    void createTypes()
    {
        ASSERT_TRUE(run(*root_,
                        "CREATE TABLE vcc_types (id integer PRIMARY KEY, t text, vc varchar(40), ch char(3), "
                        "i2 smallint, i8 bigint, n numeric(12, 4), nn numeric, b boolean, d date, tm time, "
                        "tz timetz, ts timestamp, tstz timestamptz, by bytea, ia integer[], ta text[], "
                        "iv interval, j json, jb jsonb, u uuid)"));
        ASSERT_TRUE(run(*root_,
                        "INSERT INTO vcc_types VALUES "
                        "(1, 'plain', 'a\"b', 'x', -32768, 9223372036854775807, 12.5, 1e-20, true, "
                        "'2024-02-29', '00:00:00', '10:00:00+02', '2024-02-29 23:59:59.999999', "
                        "'2024-06-01 12:00:00+00', '\\x00ff10', '{1,NULL,3}', '{\"a,b\",\"c\\\"d\",NULL}', "
                        "'1 year 2 mons 3 days 04:05:06.5', '{\"a\": [1, \"x,y\"]}', '{\"k\": \"v\"}', "
                        "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'), "
                        "(2, E'two\\nlines\\r\\nand CR\\r', 'semi;colon|pipe''s', '', 0, 0, -0.0001, 'NaN', "
                        "false, '1850-03-01', '24:00:00', '23:59:59.5-05:30', '1899-12-31 12:00:00.5', "
                        "'1850-01-01 00:00:00+00', '\\x', '{}', '{}', '-1 day', '[]', 'null', "
                        "'00000000-0000-0000-0000-000000000000'), "
                        "(3, '', '', ' ', 1, -1, 0, 'Infinity', NULL, 'infinity', '13:45:01.123456', "
                        "'00:00:00+00', '-infinity', 'infinity', NULL, '{{1,2},{3,4}}', '{\"\"}', '0', "
                        "'\"\\\\.\"', '[1.50, 2]', NULL), "
                        "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                        "NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                        "(5, E'emoji \U0001F600 tab\\there, \"quoted\"', '\\.', 'ü', 7, 8, 9.9999, 10, true, "
                        "'0044-03-15 BC', '12:00:00', '12:00:00+05:45', '0044-03-15 10:00:00 BC', "
                        "'1900-01-01 00:00:00.000001+00', '\\xdeadbeef', '{-1}', '{\"NULL\",\"x y\"}', "
                        "'-1 years +2 mons -3 days', '\"\\u00fc\"', '{\"\\u00fc\": [true, null]}', "
                        "'ffffffff-ffff-ffff-ffff-ffffffffffff')"));
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, CsvCopyExportTest, ::testing::Values("PostgreSQL"),
                         [](const auto &info) { return info.param.toStdString(); });
} // namespace

TEST_P(CsvCopyExportTest, EveryColumnTypeAndOptionIsCopiedByteForByteAsTheRowsAreWritten)
{
    createTypes();
    const QString sql = "SELECT * FROM vcc_types ORDER BY id";
    struct Case {
        const char *timeZone;
        bool quoted;
        QChar delimiter;
        bool headers;
        quint64 encoding;
        qint64 limit;
        bool rearranged;
    };
    // Whole-hour offsets ("+01"), half-hour ones and the local mean times before 1900 ("+00:19:32").
    const Case cases[] = {
        {"Europe/Amsterdam", true, u',', true, ExportOptions::Utf8, -1, false},
        {"Asia/Kolkata", false, u';', false, ExportOptions::Utf8, -1, false},
        {"UTC", true, u'\t', true, ExportOptions::Utf16LittleEndian, 0, false},
        {"America/St_Johns", false, u'|', true, ExportOptions::Utf8, 3, true},
        {"Europe/Amsterdam", true, u'\'', false, ExportOptions::Utf32BigEndian, -1, true},
        {"Europe/Amsterdam", false, u' ', true, ExportOptions::Utf16BigEndian, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1, quoted %2, separator '%3'")
                         .arg(c.timeZone)
                         .arg(c.quoted)
                         .arg(c.delimiter)
                         .toStdString());
        ASSERT_TRUE(run(*root_, QString("SET TIME ZONE '%1'").arg(c.timeZone)));
        ExportOptions options;
        options.doubleQuoteResults = c.quoted;
        options.delimiter = c.delimiter;
        options.includeHeaders = c.headers;
        options.stringEncoding = c.encoding;
        options.recordSourceCount = c.limit;
        options = withColumnsOf(*root_, sql, options);
        if (c.rearranged) {
            options.moveColumn(13, 0);
            options.columns[1].name = "Key";
            options.columns[5].enabled = false;
            // A column the query lacks: an empty field.
            ExportColumn gone = options.columns[2];
            gone.column_name = "gone";
            options.columns.insert(3, gone);
        }
        bool copied = false;
        exportBothWays(*root_, sql, options, copied);
        EXPECT_TRUE(copied);
    }
}

TEST_P(CsvCopyExportTest, TheCopiedFileReadsBackWithPythonsCsvModule)
{
    createTypes();
    ASSERT_TRUE(run(*root_, "SET TIME ZONE 'Europe/Amsterdam'"));
    const QString sql = "SELECT id, t, vc, b, tstz, by, ta, u FROM vcc_types ORDER BY id";
    bool copied = false;
    const QString file = exportBothWays(*root_, sql, withColumnsOf(*root_, sql, ExportOptions()), copied);
    EXPECT_TRUE(copied);
    const QList<QStringList> records = readWithPythonCsv(file, u',');
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records[0], (QStringList{"id", "t", "vc", "b", "tstz", "by", "ta", "u"}));
    EXPECT_EQ(records[1], (QStringList{"1", "plain", "a\"b", "true", "2024-06-01 14:00:00+02:00", "\\x00ff10",
                                       "{\"a,b\",\"c\\\"d\",NULL}", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}));
    EXPECT_EQ(records[2][1], "two\nlines\r\nand CR\r");
    EXPECT_EQ(records[2][2], "semi;colon|pipe's");
    EXPECT_EQ(records[2][3], "false");
    EXPECT_EQ(records[2][4], "1850-01-01 00:19:32+00:19:32");
    EXPECT_EQ(records[2][5], "\\x");
    EXPECT_EQ(records[4], (QStringList{"4", "", "", "", "", "", "", ""}));
    EXPECT_EQ(records[5][1], QString::fromUtf8("emoji \xF0\x9F\x98\x80 tab\there, \"quoted\""));
    EXPECT_EQ(records[5][2], "\\.");
}

TEST_P(CsvCopyExportTest, ColumnsAndOptionsTheCopyCannotMatchKeepTheRowsRoad)
{
    ASSERT_TRUE(run(*root_, "CREATE TABLE vcc_types (id integer, r real, d double precision, f bit(1), "
                            "t text)"));
    ASSERT_TRUE(run(*root_, "INSERT INTO vcc_types VALUES (1, 0.1, 1e20, B'1', 'ü'), "
                            "(2, 1.5e-5, -0.0, B'0', '\\.'), (3, NULL, 'NaN', NULL, NULL)"));
    struct Case {
        const char *sql;
        bool quoted;
        QChar delimiter;
        quint64 encoding;
        bool displayed;
    };
    const Case cases[] = {
        // Floating-point numbers are written in Java's shortest form, bit(1) as a truth value.
        {"SELECT id, r FROM vcc_types ORDER BY id", true, u',', ExportOptions::Utf8, false},
        {"SELECT id, d FROM vcc_types ORDER BY id", true, u',', ExportOptions::Utf8, false},
        {"SELECT id, f FROM vcc_types ORDER BY id", true, u',', ExportOptions::Utf8, false},
        // A lone "\." unquoted; a separator the copy takes otherwise; an encoding a character can fail.
        {"SELECT t FROM vcc_types ORDER BY id", false, u',', ExportOptions::Utf8, false},
        {"SELECT id, t FROM vcc_types ORDER BY id", true, u'\\', ExportOptions::Utf8, false},
        {"SELECT id, t FROM vcc_types ORDER BY id", true, u',', ExportOptions::WindowsLatin1, false},
        // Values as the grid shows them; a query the driver rewrites; one that cannot be a subquery.
        {"SELECT id, t FROM vcc_types ORDER BY id", true, u',', ExportOptions::Utf8, true},
        {"SELECT id, t, {fn ucase(t)} AS u FROM vcc_types ORDER BY id", true, u',', ExportOptions::Utf8,
         false},
        {"SHOW DateStyle", true, u',', ExportOptions::Utf8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        ExportOptions options;
        options.doubleQuoteResults = c.quoted;
        options.delimiter = c.delimiter;
        options.stringEncoding = c.encoding;
        options.valuesAsDisplayed = c.displayed;
        bool copied = true;
        const QString file = exportBothWays(*root_, c.sql, withColumnsOf(*root_, c.sql, options), copied);
        EXPECT_FALSE(copied);
        EXPECT_FALSE(fileBytes(file).isEmpty());
    }
}

TEST_P(CsvCopyExportTest, ACopyInTheUsersTransactionSeesItsRowsAndLeavesItOpen)
{
    createTypes();
    // Manual commit: the user's transaction holds a row no other session sees yet.
    auto manual = connectedClient(0);
    ASSERT_TRUE(manual->run("INSERT INTO vcc_types (id, t) VALUES (6, 'uncommitted')"));
    ExportOptions options;
    options.includeHeaders = false;
    const QString sql = "SELECT id, t FROM vcc_types ORDER BY id";
    options = withColumnsOf(*manual, sql, options);

    RoadTellingExporter copying;
    exportTo(*manual, copying, sql, options, output_.filePath("copied.csv"));
    EXPECT_TRUE(copying.copied);
    EXPECT_TRUE(fileBytes(output_.filePath("copied.csv")).endsWith("\"6\",\"uncommitted\"\n"));

    // A query the copy cannot run falls back to the rows' road without ending the transaction.
    RoadTellingExporter fallingBack;
    exportTo(*manual, fallingBack, "SHOW DateStyle",
             withColumnsOf(*manual, "SHOW DateStyle", ExportOptions()), output_.filePath("show.csv"));
    EXPECT_FALSE(fallingBack.copied);

    // A copy cancelled half-way does not end it either.
    ASSERT_TRUE(manual->run("INSERT INTO vcc_types (id) SELECT g FROM generate_series(100, 30000) g"));
    RoadTellingExporter cancelled;
    int pieces = 0;
    exportTo(*manual, cancelled, sql, options, output_.filePath("cancelled.csv"),
             [&] { return ++pieces > 2; });
    EXPECT_TRUE(cancelled.copied);
    EXPECT_LT(cancelled.processed(), 30000);
    EXPECT_GT(cancelled.processed(), 0);

    ASSERT_TRUE(manual->run("COMMIT"));
    EXPECT_EQ(rowsOf(*root_, "SELECT t FROM vcc_types WHERE id = 6"), QStringList{"uncommitted"});
    EXPECT_EQ(rowsOf(*root_, "SELECT count(*) FROM vcc_types WHERE id >= 100"), QStringList{"29901"});
}
