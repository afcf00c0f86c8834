// The CSV and SQL exporters over real backend cursors: the bytes they write, the record limit,
// progress and cancel, failures on the way, and SQL that puts the rows back into an empty copy.
#include "ExportTestSupport.h"
#include "FileSizeLimit.h"

#include "platform/Bundle.h"
#include "transfer/CSVExporter.h"
#include "transfer/SqlExporter.h"
#include "transfer/XLSXExporter.h"

#include <QRegularExpression>

#include <optional>
#include <vector>

#include <sys/mount.h>

using namespace ExportTestSupport;

namespace
{
class ExportersBackendTest : public ExportDatabaseTest
{
protected:
    // Both tables are dropped after every test, so the next database case starts without them. IF
    // EXISTS covers tests that made neither table.
    void TearDown() override
    {
        if (root_) {
            run(*root_, "DROP TABLE IF EXISTS vxp_items");
            run(*root_, "DROP TABLE IF EXISTS vxp_copy");
        }
    }

    // Runs the exporter over the query with the options; the written file's path.
    QString exportQuery(AbstractExporter &exporter, const QString &sql, ExportOptions options,
                        std::function<bool()> cancelled = {}, std::function<void(qint64)> progress = {})
    {
        // When no columns are given, a second cursor over the same query is opened only to read
        // the names and types, then closed, so the run's cursor is untouched before the export.
        // The options are a copy, so the loaded columns never reach the caller.
        auto cursor = VornExportCursorClient::forQuery(*root_, sql);
        EXPECT_TRUE(cursor);
        if (options.columns.isEmpty() && cursor) {
            auto probe = VornExportCursorClient::forQuery(*root_, sql);
            probe->begin();
            options.loadColumns(probe->columnNames(), probe->columnTypes());
            probe->close();
        }
        ExportRun run;
        run.options = options;
        run.cursor = cursor.get();
        run.temporaryFile = output_.filePath("export.dat");
        // A missing cancel callback becomes one that never cancels. A missing progress callback is
        // passed on empty.
        run.cancelled = cancelled ? cancelled : [] { return false; };
        run.progress = progress;
        exporter.runForExport(run);
        // No destination step runs, so the tests read the exporter's raw bytes from its temporary
        // file.
        return run.temporaryFile;
    }

    // The statements of an SQL export, without the line that names the character set for the
    // database's own client.
    static QString statementsOf(QString sql)
    {
        // A text that starts with "insert into " has no character-set line and is kept whole.
        // Otherwise everything up to the first line feed goes, so "SET NAMES utf8mb4;\ninsert into
        // ..." leaves "insert into ...". With no line feed, indexOf gives -1, and mid(0) returns
        // the whole text.
        return sql.startsWith("insert into ") ? sql : sql.mid(sql.indexOf('\n') + 1);
    }

    void createItems()
    {
        ASSERT_TRUE(run(*root_, "CREATE TABLE vxp_items (id INTEGER, name VARCHAR(40), note VARCHAR(40))"));
        // The rows cover each quoting rule: NULL next to an empty text, a quote inside a value, a
        // comma, a line feed, and characters outside Latin-1.
        ASSERT_TRUE(run(*root_, "INSERT INTO vxp_items VALUES (1, 'plain', NULL), (2, 'a\"b', ''), "
                                "(3, 'x,y', 'two\nlines'), (4, 'ünï', '日本')"));
    }
};

VORN_FOR_EVERY_DATABASE(ExportersBackendTest);
} // namespace

TEST_P(ExportersBackendTest, CsvWritesHeaderQuotingAndSpecialsAsConfigured)
{
    createItems();
    struct Case {
        bool headers;
        bool quoted;
        QChar delimiter;
        QString expected;
    };
    // NULL is an empty field; an empty text is quoted, with quoting off too, so that it comes back apart.
    const Case cases[] = {
        {true, true, u',',
         "\"id\",\"name\",\"note\"\n\"1\",\"plain\",\n\"2\",\"a\"\"b\",\"\"\n\"3\",\"x,y\",\"two\nlines\"\n"
         "\"4\",\"ünï\",\"日本\"\n"},
        {false, false, u',', "1,plain,\n2,\"a\"\"b\",\"\"\n3,\"x,y\",\"two\nlines\"\n4,ünï,日本\n"},
        {true, false, u';', "id;name;note\n1;plain;\n2;\"a\"\"b\";\"\"\n3;x,y;\"two\nlines\"\n4;ünï;日本\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        ExportOptions options;
        options.includeHeaders = c.headers;
        options.doubleQuoteResults = c.quoted;
        options.delimiter = c.delimiter;
        CSVExporter exporter;
        const QString file = exportQuery(exporter, "SELECT * FROM vxp_items ORDER BY id", options);
        EXPECT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
        // processed counts records only: four rows, whether or not a header line is written.
        EXPECT_EQ(exporter.processed(), 4);
        EXPECT_EQ(QString::fromUtf8(fileBytes(file)), c.expected);
    }
}

TEST_P(ExportersBackendTest, ColumnsAreWrittenInTheirOrderUnderTheirNamesAndDisabledOnesLeftOut)
{
    createItems();
    ExportOptions options;
    options.loadColumns({"id", "name", "note"}, {});
    // The columns load as id, name, note, and moving 1 to 0 gives name, id, note. The first header
    // is renamed "Title" and note, now at index 2, is left out, so the file holds "Title,id" and
    // two fields a row.
    options.moveColumn(1, 0);
    options.columns[0].name = "Title";
    options.columns[2].enabled = false;
    options.doubleQuoteResults = false;
    CSVExporter exporter;
    const QString file = exportQuery(exporter, "SELECT * FROM vxp_items WHERE id < 3 ORDER BY id", options);
    EXPECT_EQ(QString::fromUtf8(fileBytes(file)), "Title,id\nplain,1\n\"a\"\"b\",2\n");
}

TEST_P(ExportersBackendTest, EmptyResultsGiveOnlyMarkAndHeader)
{
    createItems();
    ExportOptions options;
    options.stringEncoding = ExportOptions::Utf16LittleEndian;
    options.doubleQuoteResults = false;
    CSVExporter csv;
    const QString file = exportQuery(csv, "SELECT * FROM vxp_items WHERE id > 99", options);
    // The expected file is 28 bytes: the two-byte mark FF FE, then the 13 characters of
    // "id,name,note\n" at two bytes each, every ASCII byte followed by a zero.
    EXPECT_EQ(fileBytes(file), QByteArray("\xFF\xFEi\0d\0,\0n\0a\0m\0e\0,\0n\0o\0t\0e\0\n\0", 28));

    SqlExporter sql("vxp_copy");
    const QString sqlFile = exportQuery(sql, "SELECT * FROM vxp_items WHERE id > 99", options);
    // A non-UTF-8 SQL file gets no character-set line, and no rows give no statements, which
    // leaves only the mark.
    EXPECT_EQ(fileBytes(sqlFile), QByteArray("\xFF\xFE", 2));
}

TEST_P(ExportersBackendTest, RecordLimitAndProgressEveryThousandRecords)
{
    struct Case {
        int rows;
        qint64 limit;
        qint64 written;
        QList<qint64> reports;
    };
    // Progress comes at each full thousand, so 2500 rows report 1000 and 2000. Limits 0 and -1
    // both write every row. A limit of 5 stops with no report, and a limit of 1000 on 5000 rows
    // reports once.
    const Case cases[] = {
        {2500, -1, 2500, {1000, 2000}}, {2000, 0, 2000, {1000, 2000}}, {9000, 5, 5, {}}, {999, -1, 999, {}},
        {5000, 1000, 1000, {1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 rows, limit %2").arg(c.rows).arg(c.limit).toStdString());
        ExportOptions options;
        options.includeHeaders = false;
        options.doubleQuoteResults = false;
        options.recordSourceCount = c.limit;
        QList<qint64> reports;
        CSVExporter exporter;
        const QString file = exportQuery(exporter, numbers(c.rows), options, {},
                                         [&](qint64 processed) { reports << processed; });
        EXPECT_EQ(exporter.processed(), c.written);
        EXPECT_EQ(reports, c.reports);
        const QByteArray bytes = fileBytes(file);
        // With no headers, each record is one line holding one number. The line count therefore
        // equals the records written, and the last line is that count.
        EXPECT_EQ(bytes.count('\n'), c.written);
        EXPECT_TRUE(bytes.endsWith(QByteArray::number(c.written) + "\n"));
    }
}

TEST_P(ExportersBackendTest, CancelStopsBeforeTheNextRecord)
{
    ExportOptions options;
    options.includeHeaders = false;
    bool cancelled = false;
    CSVExporter exporter;
    const QString file = exportQuery(
        exporter, numbers(20000), options, [&] { return cancelled; },
        [&](qint64 processed) { cancelled = processed >= 1000; });
    EXPECT_EQ(exporter.processed(), 1000);
    EXPECT_EQ(fileBytes(file).count('\n'), 1000);
    // The cursor was closed: the connection serves the next statement.
    EXPECT_EQ(rowsOf(*root_, numbers(2)), (QStringList{"1", "2"}));
}

TEST_P(ExportersBackendTest, UnrepresentableCharactersFailTheExportNamingTheRecord)
{
    createItems();
    ExportOptions options;
    options.stringEncoding = ExportOptions::IsoLatin1;
    CSVExporter exporter;
    // Row 4 holds "日本", which ISO Latin 1 lacks. The message counts records from 1 and uses the
    // encoding's display name.
    exportQuery(exporter, "SELECT * FROM vxp_items ORDER BY id", options);
    EXPECT_EQ(exporter.errorMessage(), "Record 4 holds a character that ISO Latin 1 cannot represent.");

    options.stringEncoding = ExportOptions::WindowsLatin1;
    CSVExporter fits;
    // Only the name "ünï" is exported, and its letters exist in Windows Latin 1. The quoted header
    // in the expected bytes shows that headers and quoting are on by default.
    const QString file = exportQuery(fits, "SELECT name FROM vxp_items WHERE id = 4", options);
    EXPECT_TRUE(fits.errorMessage().isNull());
    EXPECT_EQ(fileBytes(file), QByteArray("\"name\"\n\"\xFCn\xEF\"\n"));
}

TEST_P(ExportersBackendTest, QueryFailuresEndTheExportWithTheDatabasesMessage)
{
    ExportOptions options;
    CSVExporter exporter;
    // exportQuery expects a cursor even for this failing query, so the failure shows up in the
    // run. The exporter keeps the database's message and counts no records.
    exportQuery(exporter, "SELECT * FROM vxp_no_such_table", options);
    EXPECT_FALSE(exporter.errorMessage().isEmpty());
    EXPECT_EQ(exporter.processed(), 0);
}

// A temporary file that cannot be written is told in words the user acts on, also when the failure
// shows only once written bytes reach the disk, and by a workbook as by text: never in the words of a
// file of its own work folder.
TEST_P(ExportersBackendTest, AFailedWriteSaysWhyInWords)
{
    Bundle::setMainBundlePrefix(qEnvironmentVariable("VORN_BUILD_DIR"));
    QTemporaryDir smallDisk;
    const QByteArray mountPoint = QFile::encodeName(smallDisk.path());
    // Mounting the 64 KiB tmpfs needs privileges. If it fails, only the small-disk case is
    // dropped, and the skip is reported at the end so the other cases still run.
    const bool mounted = ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") == 0;
    QTemporaryDir limitedFolder;
    struct Case {
        const char *name;
        QString temporaryFile;
        QString reason;
        // A workbook's file is replaced, not appended to: a device node is no place to try that.
        bool workbookToo;
        qint64 fileSizeLimit = 0;
    };
    std::vector<Case> cases = {
        {"a device that is always full", "/dev/full", "The disk is full.", false},
        {"a folder the user may not write in", "/sys/vorn-export.dat",
         "You don't have permission to write in /sys.", true},
        {"files beyond the size limit", limitedFolder.filePath("vorn-export-1.dat"),
         "The file is larger than the disk can hold in one file.", true, 64 * 1024},
    };
    if (mounted)
        cases.push_back(
            {"a small disk that fills up", smallDisk.filePath("export.dat"), "The disk is full.", true});
    for (const Case &c : cases) {
        // Each case runs as text and, where workbookToo allows, again as a workbook, with a fresh
        // exporter and cursor on each pass.
        for (const bool workbook : {false, true}) {
            if (workbook && !c.workbookToo)
                continue;
            SCOPED_TRACE(std::string(c.name) + (workbook ? ", a workbook" : ", text"));
            ExportOptions options;
            options.loadColumns({"n"}, {});
            std::unique_ptr<AbstractExporter> exporter;
            if (workbook)
                exporter = std::make_unique<XLSXExporter>();
            else
                exporter = std::make_unique<CSVExporter>();
            auto cursor = VornExportCursorClient::forQuery(*root_, numbers(30000));
            ExportRun exportRun;
            exportRun.options = options;
            exportRun.cursor = cursor.get();
            exportRun.temporaryFile = c.temporaryFile;
            {
                std::optional<FileSizeLimit> limit;
                if (c.fileSizeLimit > 0)
                    limit.emplace(c.fileSizeLimit);
                exporter->runForExport(exportRun);
            }
            // The temporary file's name is the export's own: the folder is what the user can free.
            EXPECT_EQ(exporter->errorMessage(), "The export could not be written in the temporary folder " +
                                                    QFileInfo(c.temporaryFile).absolutePath() + ": " +
                                                    c.reason);
            // On the small disk, counting hidden entries, only the temporary file itself is left:
            // nothing the exporter made beside it while writing stays after the failure.
            if (c.temporaryFile.startsWith(smallDisk.path())) {
                EXPECT_EQ(
                    QDir(smallDisk.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                    QStringList{"export.dat"})
                    << "the work folder is gone";
            }
        }
    }
    if (mounted)
        ::umount(mountPoint.constData());
    else
        GTEST_SKIP() << "no small file system can be mounted here";
}

// A UTF-8 file tells the database's own client that it is UTF-8, where the client would otherwise
// assume another character set; a file in another encoding names none.
TEST_P(ExportersBackendTest, SqlInUtf8BeginsWithTheClientsCharacterSet)
{
    createItems();
    // PostgreSQL and MySQL each have their own statement naming UTF-8 for the client, and SQLite
    // gets none.
    const QString expected = isPostgres() ? "SET client_encoding = 'UTF8';\n"
                             : isMySQL()  ? "SET NAMES utf8mb4;\n"
                                          : QString();
    struct Case {
        quint64 encoding;
        QString firstLine;
    };
    const Case cases[] = {{ExportOptions::Utf8, expected}, {ExportOptions::WindowsLatin1, QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(ExportOptions::nameForEncoding(c.encoding).toStdString());
        ExportOptions options;
        options.stringEncoding = c.encoding;
        SqlExporter exporter("vxp_copy");
        const QString file = exportQuery(exporter, "SELECT id FROM vxp_items WHERE id = 1", options);
        ASSERT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
        // Reading the bytes as Latin-1 is enough because the expected text is all ASCII. One row
        // of one column gives one statement naming only id.
        EXPECT_EQ(QString::fromLatin1(fileBytes(file)),
                  c.firstLine + "insert into vxp_copy (id) values (1);\n");
    }
}

TEST_P(ExportersBackendTest, SqlPutsQuotesNullUnicodeAndBinaryBackIntoAnEmptyCopy)
{
    // Each database gets its own binary type, and bytes() its own hex literal. bytes("") makes an
    // empty binary value, distinct from the NULL in rows 2 and 4.
    const QString binary = isPostgres() ? "BYTEA" : isMySQL() ? "LONGBLOB" : "BLOB";
    const QString create = "CREATE TABLE %1 (id INTEGER, txt VARCHAR(100), note VARCHAR(100), amount "
                           "NUMERIC(12,3), data " +
                           binary + ")";
    ASSERT_TRUE(run(*root_, create.arg("vxp_items")));
    ASSERT_TRUE(run(*root_, create.arg("vxp_copy")));
    const auto bytes = [&](const QString &hex) {
        return isPostgres() ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
    };
    // 'it''s' uses SQL's doubled quote, so the stored text is it's. The amounts 1.5 and -0.001 fit
    // NUMERIC(12,3) exactly.
    ASSERT_TRUE(run(*root_, "INSERT INTO vxp_items VALUES (1, 'it''s', NULL, 1.5, " + bytes("00FF10") + ")"));
    // The C++ literal puts two backslashes into the SQL text. However a database reads them, the
    // final check needs only one backslash before "slash" to survive, followed by the quoted "q".
    ASSERT_TRUE(run(*root_, "INSERT INTO vxp_items VALUES (2, 'back\\\\slash \"q\"', '', -0.001, NULL)"));
    ASSERT_TRUE(run(*root_, "INSERT INTO vxp_items VALUES (3, 'ünïcødé 日本 😀', 'line\nbreak', NULL, " +
                                bytes("") + ")"));
    ASSERT_TRUE(run(*root_, "INSERT INTO vxp_items VALUES (NULL, NULL, NULL, NULL, NULL)"));

    ExportOptions options;
    SqlExporter exporter("vxp_copy");
    const QString file = exportQuery(exporter, "SELECT * FROM vxp_items", options);
    ASSERT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
    const QString sql = statementsOf(QString::fromUtf8(fileBytes(file)));
    // A statement ends at ");" followed by a line feed and then either the next "insert into " or
    // the end of the text. The line feed inside 'line\nbreak' has no ");" before it, so it splits
    // nothing.
    const QStringList statements =
        sql.split(QRegularExpression("(?<=\\);)\\n(?=insert into |$)"), Qt::SkipEmptyParts);
    ASSERT_EQ(statements.size(), 4) << sql.toStdString();
    for (const QString &statement : statements) {
        EXPECT_TRUE(statement.startsWith("insert into vxp_copy (id, txt, note, amount, data) values ("))
            << statement.toStdString();
        // chopped(1) drops each statement's trailing semicolon before it runs on its own.
        ASSERT_TRUE(run(*root_, statement.chopped(1)));
    }
    // Comparing the hex text together with "data IS NULL" tells an empty binary value apart from
    // NULL.
    const QString hex = isPostgres() ? "encode(data, 'hex')" : "hex(data)";
    const QString compare = "SELECT id, txt, note, amount, " + hex + ", data IS NULL FROM %1 ORDER BY id";
    const QStringList original = rowsOf(*root_, compare.arg("vxp_items"));
    EXPECT_EQ(rowsOf(*root_, compare.arg("vxp_copy")), original);
    // Requiring four original rows keeps two empty tables from passing the comparison above.
    EXPECT_EQ(original.size(), 4);
    EXPECT_TRUE(original.join('\n').contains("\\slash \"q\"")) << original.join('\n').toStdString();
}

TEST_P(ExportersBackendTest, AFailureOnTheWayIsKeptByTheCursorAndFailsTheExport)
{
    if (!isPostgres())
        GTEST_SKIP() << "PostgreSQL fails a row while the rows stream";
    ExportOptions options;
    options.loadColumns({"n"}, {});
    CSVExporter exporter;
    // Only the row with g = 6000 divides by zero, so the failure arrives while rows already
    // stream.
    auto cursor = VornExportCursorClient::forQuery(
        *root_,
        "SELECT CASE WHEN g = 6000 THEN 1 / (g - g) ELSE g END AS n FROM generate_series(1, 10000) g");
    ExportRun exportRun;
    exportRun.options = options;
    exportRun.cursor = cursor.get();
    exportRun.temporaryFile = output_.filePath("export.dat");
    exporter.runForExport(exportRun);
    EXPECT_TRUE(exporter.errorMessage().contains("division by zero"))
        << exporter.errorMessage().toStdString();
    EXPECT_LT(exporter.processed(), 6000);
    // Later calls succeed; the cursor still tells of the failure.
    EXPECT_EQ(cursor->columnNames(), QStringList{"n"});
    EXPECT_TRUE(cursor->failure().contains("division by zero"));
    EXPECT_EQ(rowsOf(*root_, numbers(1)), QStringList{"1"});
}

// Exports show dates and times as the grid does, though their text is written on another thread than
// the one that reads them: the user's pattern where it fits, the database's own text where it does not.
TEST_P(ExportersBackendTest, DatesAndTimesExportAsTheGridShowsThem)
{
    if (!isPostgres() && !isMySQL())
        GTEST_SKIP() << "SQLite keeps dates as the text it was given";
    // Enough rows for several batches, each row with its own values.
    const QString sql = isPostgres()
                            ? "SELECT TIMESTAMP '2024-03-31 02:30:00.25' + g * INTERVAL '1 second' AS t, "
                              "DATE '2024-01-31' + g AS d, TIME '13:45:30' AS c, "
                              "CASE WHEN g % 2 = 0 THEN NULL ELSE TIME '24:00:00' END AS e "
                              "FROM generate_series(1, 9000) g ORDER BY g"
                            : "SELECT TIMESTAMP '2024-03-31 02:30:00.25' + INTERVAL seq SECOND AS t, "
                              "DATE '2024-01-31' + INTERVAL seq DAY AS d, TIME '13:45:30' AS c, "
                              "CASE WHEN seq % 2 = 0 THEN NULL ELSE CAST('838:59:59' AS TIME) END AS e "
                              "FROM seq_1_to_9000 ORDER BY seq";
    ExportOptions options;
    options.doubleQuoteResults = false;
    options.includeHeaders = false;
    options.valuesAsDisplayed = true;
    CSVExporter exporter;
    const QStringList lines =
        QString::fromUtf8(fileBytes(exportQuery(exporter, sql, options))).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
    ASSERT_EQ(lines.size(), 9000);
    const QString beyond = isPostgres() ? "24:00:00" : "838:59:59";
    // UTC has no clock changes, so addSecs gives the plain sum even across the night of
    // 2024-03-31.
    const QDateTime start(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
    // 1 and 9000 are the first and last rows, 4000 and 4001 an even and odd pair far inside, and
    // even g must leave the last field empty.
    for (const int g : {1, 2, 4000, 4001, 8999, 9000}) {
        SCOPED_TRACE(g);
        // For g = 1 this gives "31-03-2024 02:30:01.25" and the day "01-02-2024". The ".25" is
        // appended because the pattern writes no fraction.
        const QString moment = start.addSecs(g).toString("dd-MM-yyyy HH:mm:ss") + ".25";
        // The export's root rounds a value at midnight to its date.
        const QString day = QDate(2024, 1, 31).addDays(g).toString("dd-MM-yyyy");
        // c always shows one fraction digit, as "13:45:30.0".
        EXPECT_EQ(lines[g - 1], QStringList({moment, day, "13:45:30.0", g % 2 ? beyond : ""}).join(','));
    }
}

// By default a CSV holds each value exactly, in one form per column whatever the grid shows: dates and
// times in ISO 8601 order with every fraction digit they have, a midnight as a time, zoned values with
// their offset, doubles in their shortest exact text, bytes in hexadecimal.
TEST_P(ExportersBackendTest, CsvWritesEveryValueExactlyByDefault)
{
    if (!isPostgres() && !isMySQL())
        GTEST_SKIP() << "SQLite keeps dates as the text it was given";
    const QString sql =
        isPostgres()
            ? "SELECT * FROM (VALUES "
              "(1, TIMESTAMP '2024-03-01 00:00:00', DATE '1899-12-31', TIME '24:00:00', 0.1::float8, "
              "TIMESTAMPTZ '2024-10-27 02:30:00+02', decode('00ff', 'hex')), "
              "(2, TIMESTAMP '2024-03-01 10:20:30.5', DATE '2024-02-29', TIME '13:45:30.5', 1e-10::float8, "
              "TIMESTAMPTZ '2024-10-27 02:30:00.123456+01', decode('', 'hex')), "
              "(3, TIMESTAMP '2024-03-31 02:30:00.123456', DATE '1000-01-01', TIME '00:00:00', "
              "3.141592653589793::float8, TIMESTAMPTZ '2024-01-01 00:00:00+00', NULL)) AS v(id, t, d, c, f, "
              "z, b) "
              "ORDER BY id"
            : "SELECT 1 AS id, TIMESTAMP '2024-03-01 00:00:00' AS t, DATE '1899-12-31' AS d, "
              "CAST('838:59:59' AS TIME) AS c, CAST(0.1 AS DOUBLE) AS f, X'00FF' AS b "
              "UNION ALL SELECT 2, TIMESTAMP '2024-03-01 10:20:30.5', DATE '2024-02-29', "
              "CAST('13:45:30.5' AS TIME(1)), 1e-10, X'' "
              "UNION ALL SELECT 3, CAST('2024-03-31 02:30:00.123456' AS DATETIME(6)), DATE '1000-01-01', "
              "CAST('-01:00:00' AS TIME), 3.141592653589793, NULL";
    // Zoned values are written in the session's zone, with its offset on each day.
    if (isPostgres()) {
        // In this zone, midnight UTC on 2024-01-01 is written as 2024-01-01 01:00:00+01:00. The
        // two 02:30 readings of 2024-10-27 keep the +02:00 and +01:00 they were given.
        ASSERT_TRUE(run(*root_, "SET TIME ZONE 'Europe/Amsterdam'"));
    }
    ExportOptions options;
    options.doubleQuoteResults = false;
    options.includeHeaders = false;
    CSVExporter exporter;
    const QString text = QString::fromUtf8(fileBytes(exportQuery(exporter, sql, options)));
    ASSERT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
    // Doubles appear in their shortest text, with 1e-10 as "1.0E-10". Bytes appear as "\x" then
    // hex, empty bytes as "\x" alone, and NULL as an empty field. MySQL writes six fraction digits
    // on timestamps and one on times, and its rows have no zoned column.
    const QStringList expected =
        isPostgres()
            ? QStringList{"1,2024-03-01 00:00:00,1899-12-31,24:00:00,0.1,2024-10-27 02:30:00+02:00,\\x00ff",
                          "2,2024-03-01 10:20:30.5,2024-02-29,13:45:30.5,1.0E-10,"
                          "2024-10-27 02:30:00.123456+01:00,\\x",
                          "3,2024-03-31 02:30:00.123456,1000-01-01,00:00:00,3.141592653589793,"
                          "2024-01-01 01:00:00+01:00,"}
            : QStringList{"1,2024-03-01 00:00:00.000000,1899-12-31,838:59:59.0,0.1,\\x00ff",
                          "2,2024-03-01 10:20:30.500000,2024-02-29,13:45:30.5,1.0E-10,\\x",
                          "3,2024-03-31 02:30:00.123456,1000-01-01,-01:00:00.0,3.141592653589793,"};
    EXPECT_EQ(text.split('\n', Qt::SkipEmptyParts), expected);
}

// INSERT statements keep a double's every digit in its shortest text, and a carriage return inside a
// text in a form that survives editors and clients that change line ends.
TEST_P(ExportersBackendTest, SqlKeepsDoublesAndCarriageReturns)
{
    // Each database builds a carriage return its own way: E'' escapes on PostgreSQL, backslash
    // escapes on MySQL, and char(13) on SQLite.
    const QString sql = isPostgres() ? "SELECT 3.141592653589793::float8 AS f, 1.5e300::float8 AS g, "
                                       "E'a\\rb\\\\c' AS t, E'\\r' AS r"
                        : isMySQL()
                            ? "SELECT CAST(3.141592653589793 AS DOUBLE) AS f, 1.5e300 AS g, "
                              "'a\\rb\\\\c' AS t, '\\r' AS r"
                            : "SELECT 3.141592653589793 AS f, 1.5e300 AS g, 'a' || char(13) || 'b\\c' AS t, "
                              "char(13) AS r";
    ExportOptions options;
    SqlExporter exporter("vxp_copy");
    const QString text = statementsOf(QString::fromUtf8(fileBytes(exportQuery(exporter, sql, options))));
    ASSERT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
    // Each value comes back in the form its database reads: 1.5e300 as "1.5E300", every digit of
    // 3.141592653589793, and a carriage return as \r in escaped text or as char(13) joined with
    // ||.
    const QString values = isPostgres() ? "3.141592653589793, 1.5E300, E'a\\rb\\\\c', E'\\r'"
                           : isMySQL()  ? "3.141592653589793, 1.5E300, 'a\\rb\\\\c', '\\r'"
                                        : "3.141592653589793, 1.5E300, 'a' || char(13) || 'b\\c', char(13)";
    EXPECT_EQ(text, "insert into vxp_copy (f, g, t, r) values (" + values + ");\n");
}
