#include "transfer/PlainTextImporter.h"
#include "transfer/ImportEncoding.h"
#include "transfer/XLSXImporter.h"
#include "transfer/XLSXUnpackCache.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{

QString fixture(const char *name)
{
    return qEnvironmentVariable("VORN_FIXTURES_DIR") + QStringLiteral("/import/") + QString::fromLatin1(name);
}

ImportOptions resetOptions()
{
    ImportOptions options;
    options.reset();
    return options;
}

// Detects the file's layout as the preview does, then reads all its rows as the import does.
struct Read {
    ImportOptions options;
    QList<QStringList> rows;
    QStringList names;
    QStringList warnings;
};

Read detectAndRead(const QString &path, ImportOptions options = resetOptions())
{
    {
        PlainTextImporter detector(options, path);
        detector.autoDetect();
        options = detector.importOptions();
    }
    PlainTextImporter importer(options, path);
    EXPECT_TRUE(importer.openForImport(false)) << importer.error().toStdString();
    Read read;
    read.options = importer.importOptions();
    for (const ImportColumnPtr &column : read.options.import_columns)
        read.names.append(column->column_name);
    while (std::optional<ImportRow> row = importer.readNextRow()) {
        QStringList fields;
        for (const QString &name : read.names)
            fields.append(row->value(name));
        read.rows.append(fields);
    }
    read.warnings = importer.warnings();
    return read;
}

struct DetectionCase {
    const char *file;
    quint64 encoding;
    QChar separator;
    bool headers;
    QStringList names;
    QStringList firstRow;
    qsizetype rowCount;
};

class Detection : public ::testing::TestWithParam<DetectionCase>
{
};

TEST_P(Detection, FindsLayoutAndReadsRows)
{
    const DetectionCase &c = GetParam();
    const Read read = detectAndRead(fixture(c.file));
    EXPECT_EQ(read.options.stringEncoding, c.encoding);
    EXPECT_FALSE(read.options.fixed_width);
    EXPECT_EQ(read.options.separator, c.separator);
    EXPECT_EQ(read.options.content_headers, c.headers);
    EXPECT_EQ(read.names, c.names);
    ASSERT_EQ(read.rows.size(), c.rowCount);
    EXPECT_EQ(read.rows.first(), c.firstRow);
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join(' ').toStdString();
}

using namespace ImportEncoding;
INSTANTIATE_TEST_SUITE_P(
    Files, Detection,
    ::testing::Values(
        DetectionCase{
            "semicolons.csv", utf8, u';', true, {"name", "city", "zip"}, {"Anna", "Delft", "2611"}, 2},
        DetectionCase{
            "tabs-and-commas.txt", utf8, u'\t', false, {"COL 1", "COL 2", "COL 3"}, {"a", "b,c", "x"}, 3},
        DetectionCase{"utf8-bom.csv", utf8, u',', true, {"name", "city"}, {"Zoë", "Zürich"}, 1},
        DetectionCase{
            "utf16le-bom.csv", utf16LittleEndian, u',', true, {"name", "city"}, {"Zoë", "Zürich"}, 1},
        DetectionCase{
            "utf16be-nobom.csv", utf16BigEndian, u',', true, {"name", "city"}, {"Zoë0", "Zürich"}, 20},
        DetectionCase{"cp1252.csv", windowsLatin1, u',', true, {"name", "price"}, {"Café", "€5"}, 2},
        DetectionCase{"headerless.csv", utf8, u',', false, {"COL 1", "COL 2", "COL 3"}, {"1", "x", "y"}, 2},
        // Quoted separators make lines look wider than the header when split without their quotes.
        DetectionCase{"quoted-commas.csv",
                      utf8,
                      u',',
                      true,
                      {"Registry", "Assignment", "Organization Name", "Organization Address"},
                      {"MA-L", "000001", "Alpha", "1 Main Street"},
                      10},
        DetectionCase{"oui-head.csv",
                      utf8,
                      u',',
                      true,
                      {"Registry", "Assignment", "Organization Name", "Organization Address"},
                      {"MA-L", "002272", "American Micro-Fuel Device Corp.",
                       "2181 Buchanan Loop Ferndale WA US 98248 "},
                      199}),
    [](const auto &info) {
        std::string name = info.param.file;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(PlainTextImporter, QuotedFieldsFollowRfc4180)
{
    const Read read = detectAndRead(fixture("quoted.csv"));
    EXPECT_TRUE(read.options.quote_escape_double);
    ASSERT_EQ(read.rows.size(), 3);
    EXPECT_EQ(read.rows[0], (QStringList{"1", "a, \"b\" c"}));
    EXPECT_EQ(read.rows[1], (QStringList{"2", "  kept  "}));
    EXPECT_EQ(read.rows[2], (QStringList{"3", "line\nbreak"}));
}

TEST(PlainTextImporter, BackslashEscapedQuotesAreDetected)
{
    const Read read = detectAndRead(fixture("backslash.csv"));
    EXPECT_FALSE(read.options.quote_escape_double);
    ASSERT_EQ(read.rows.size(), 2);
    EXPECT_EQ(read.rows[0], (QStringList{"1", "say \"hi\" now"}));
}

TEST(PlainTextImporter, EveryLineEndEndsARow)
{
    ImportOptions options = resetOptions();
    options.content_headers = true;
    options.skip_empty_rows = false;
    PlainTextImporter importer(options, fixture("line-endings.csv"));
    ASSERT_TRUE(importer.openForImport(false));
    QStringList rows;
    while (std::optional<ImportRow> row = importer.readNextRow())
        rows.append(row->value("a") + "|" + row->value("b"));
    // CR LF, CR, LF and LF CR each end one row; the last row has no line end.
    EXPECT_EQ(rows, (QStringList{"1|2", "3|4", "5|6", "7|8"}));
}

// Comma-separated values as RFC 4180 writes them, without a header row.
ImportOptions csvOptions(bool skipEmptyRows)
{
    ImportOptions options = resetOptions();
    options.separator = u',';
    options.quote = u'"';
    options.quote_escape_double = true;
    options.content_headers = false;
    options.skip_empty_rows = skipEmptyRows;
    return options;
}

// The rows Python's csv module (the reader most scripts use) reads from the file, each field as it reads
// it, a UTF-8 byte-order mark left out; a line it reads as no fields at all is left out.
QList<QStringList> readWithPythonCsv(const QString &path)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import csv, json, sys\n"
                  "rows = [r for r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig')) if r]\n"
                  "print(json.dumps(rows))\n",
                  path});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

// The lines before the header and the header are guessed from whole records, as the import reads them:
// separators and line ends inside quotes, in a title line or in the header itself, split nothing, so no
// record is taken for a title and skipped, and the header has the data's columns.
TEST(PlainTextImporter, HeaderIsGuessedFromWholeRecords)
{
    const struct {
        const char *file;
        qint64 skipped;
    } cases[] = {
        // A title line with quoted commas above a header with one, CR LF and a byte-order mark.
        {"registry-export.csv", 1},
        // A header with a quoted comma, a quoted line break in the first record, CR LF, a mark.
        {"quoted-header.csv", 0},
        // Quoted fields with many commas below a plain header.
        {"quoted-commas.csv", 0},
        {"oui-head.csv", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Read read = detectAndRead(fixture(c.file));
        const QList<QStringList> expected = readWithPythonCsv(fixture(c.file));
        ASSERT_GT(expected.size(), c.skipped + 1);
        EXPECT_EQ(read.options.separator, u',');
        EXPECT_EQ(read.options.skip_start_rows, c.skipped);
        EXPECT_TRUE(read.options.content_headers);
        EXPECT_EQ(read.names, expected[c.skipped]);
        EXPECT_EQ(read.rows, expected.mid(c.skipped + 1));
    }
}

// A CSV file as LibreOffice writes a workbook's first sheet (UTF-8, quotes where needed, every row as
// wide as the sheet); the rows are given as JSON. The file's path.
QString writtenByLibreOffice(QTemporaryDir &dir, const QString &name, const char *rowsAsJson)
{
    const QString workbook = dir.filePath(name + ".xlsx");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import json, sys, openpyxl\n"
                                      "book = openpyxl.Workbook()\n"
                                      "for row in json.loads(sys.argv[2]):\n"
                                      "    book.active.append(row)\n"
                                      "book.save(sys.argv[1])\n",
                                      workbook, rowsAsJson});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    QProcess office;
    office.start(QStandardPaths::findExecutable("soffice"),
                 {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                  "--headless", "--norestore", "--convert-to",
                  "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "--outdir", dir.path(),
                  workbook});
    EXPECT_TRUE(office.waitForFinished(600000)) << office.readAllStandardError().constData();
    return dir.filePath(name + ".csv");
}

QString written(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A title line whose own separator is not quoted ("Registry export, 2026") above the column names is
// skipped, and the names below it name the columns, whoever wrote the file; lines that cannot be told
// from data (no names below them, or fewer than ten lines to judge by) stay. A workbook's title cells
// are skipped alike.
TEST(PlainTextImporter, TitleLinesAboveTheColumnNamesAreSkipped)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("soffice").isEmpty())
        << "LibreOffice (scripts/install-deps installs it) is needed";
    QTemporaryDir dir;
    QByteArray registry = "\xEF\xBB\xBFRegistry export, 2026\r\nname,born,city,zip\r\n";
    QByteArray ragged = "1,Ann\r\n";
    QByteArray shortFile = "Registry export, 2026\nname,born,city,zip\n";
    for (int i = 0; i < 12; ++i) {
        registry += QByteArray("Person ") + QByteArray::number(i) + ",1990-01-0" +
                    QByteArray::number(i % 9 + 1) + ",\"Utrecht, NL\"," + QByteArray::number(3511 + i) +
                    "\r\n";
        ragged += QByteArray::number(i + 2) + ",Bob,Utrecht," + QByteArray::number(3511 + i) + "\r\n";
    }
    for (int i = 0; i < 3; ++i)
        shortFile += "Ann,1990-01-02,Utrecht,3511\n";
    QString sheetRows = R"([["Registry export, 2026"], ["name", "born", "city", "zip"])";
    QString twoColumns = R"([["Registry export, 2026"], ["name", "city"])";
    for (int i = 0; i < 12; ++i) {
        sheetRows += QString(R"(, ["Person %1", "1990-01-02", "Utrecht, NL", %2])").arg(i).arg(3511 + i);
        twoColumns += QString(R"(, ["Person %1", "Utrecht"])").arg(i);
    }
    sheetRows += "]";
    twoColumns += "]";
    const struct {
        const char *name;
        QString path;
        qint64 skipped;
        bool headers;
    } cases[] = {
        {"by hand, with a byte-order mark and CR LF", written(dir, "registry.csv", registry), 1, true},
        {"by LibreOffice", writtenByLibreOffice(dir, "sheet", sheetRows.toUtf8().constData()), 1, true},
        {"by LibreOffice, two columns", writtenByLibreOffice(dir, "two", twoColumns.toUtf8().constData()), 1,
         true},
        {"a short first line of data, no names", written(dir, "ragged.csv", ragged), 0, false},
        {"fewer than ten lines", written(dir, "short.csv", shortFile), 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = detectAndRead(c.path);
        const QList<QStringList> expected = readWithPythonCsv(c.path);
        EXPECT_EQ(read.options.separator, u',');
        EXPECT_EQ(read.options.skip_start_rows, c.skipped);
        EXPECT_EQ(read.options.content_headers, c.headers);
        if (c.headers) {
            EXPECT_EQ(read.names, expected[c.skipped]);
            EXPECT_EQ(read.rows, expected.mid(c.skipped + 1));
        } else {
            // Every line is a row of data, a short one filled up with empty fields.
            QList<QStringList> rows = expected;
            for (QStringList &row : rows)
                row.resize(read.names.size());
            EXPECT_EQ(read.rows, rows);
        }
    }
    // The workbooks openpyxl wrote for them: their title cells are skipped alike, also above two columns.
    for (const char *name : {"sheet.xlsx", "two.xlsx"}) {
        SCOPED_TRACE(name);
        XLSXImporter detector(resetOptions(), dir.filePath(name), std::make_shared<XLSXUnpackCache>());
        detector.autoDetect();
        const ImportOptions &options = detector.importOptions();
        EXPECT_EQ(options.skip_start_rows, 1);
        EXPECT_TRUE(options.content_headers);
        ASSERT_FALSE(options.import_columns.isEmpty());
        EXPECT_EQ(options.import_columns[0]->column_name, "name");
    }
}

// Writes the rows with Python's csv module, every field quoted; the file's path.
QString writtenByPythonCsv(QTemporaryDir &dir, const char *rowsAsJson)
{
    const QString path = dir.filePath("python.csv");
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import csv, json, sys\n"
                  "with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:\n"
                  "    csv.writer(f, quoting=csv.QUOTE_ALL).writerows(json.loads(sys.argv[2]))\n",
                  path, rowsAsJson});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return path;
}

// Only a line without any character is empty: a line of quoted empty fields or of blanks is a row, with
// "Skip empty rows" on as detection sets it. The preview and the import read the rows Python's csv
// module reads.
TEST(PlainTextImporter, OnlyLinesWithoutCharactersAreSkippedAsEmpty)
{
    QTemporaryDir dir;
    const auto written = [&dir](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"quoted empty fields", written("empty.csv", "a,b\n\"\",\"\"\nc,d\n")},
        {"a quoted blank", written("blank.csv", "x\n\" \"\ny\n")},
        {"a line of blanks", written("blanks.csv", "x\n   \ny\n")},
        {"lines without characters", written("lines.csv", "x\n\ny\r\n\r\nz\n")},
        {"written by Python's csv",
         writtenByPythonCsv(dir, R"([["a", "b"], ["", ""], [" ", ""], ["c", "d"]])")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QStringList> expected = readWithPythonCsv(c.path);
        ASSERT_FALSE(expected.isEmpty());
        for (const bool preview : {true, false}) {
            SCOPED_TRACE(preview ? "preview" : "import");
            PlainTextImporter importer(csvOptions(true), c.path);
            ASSERT_TRUE(importer.openForImport(preview)) << importer.error().toStdString();
            QStringList names;
            for (const ImportColumnPtr &column : importer.importOptions().import_columns)
                names.append(column->column_name);
            QList<QStringList> rows;
            while (std::optional<ImportRow> row = importer.readNextRow()) {
                QStringList fields;
                for (const QString &name : names)
                    fields.append(row->value(name));
                rows.append(fields.mid(0, expected.value(rows.size()).size()));
            }
            EXPECT_EQ(rows, expected);
        }
    }
}

TEST(PlainTextImporter, LeadingRowsAreSkipped)
{
    const Read read = detectAndRead(fixture("skip-rows.csv"));
    EXPECT_EQ(read.options.skip_start_rows, 3);
    EXPECT_TRUE(read.options.content_headers);
    EXPECT_EQ(read.names.mid(0, 3), (QStringList{"id", "amount", "day"}));
    ASSERT_EQ(read.rows.size(), 14);
    EXPECT_EQ(read.rows.first().mid(0, 3), (QStringList{"1", "10.50", "2024-01-01"}));
    // What was skipped is kept to be shown, and counted.
    EXPECT_EQ(read.options.skipped_start_rows,
              (QList<QStringList>{{"Export of the sales table"}, {"generated 2024"}, {QString()}}));
    EXPECT_EQ(read.warnings, QStringList{"3 lines skipped before the header."});

    // Skipped by hand, without a header, more than the file holds: what was skipped is counted.
    ImportOptions options = read.options;
    options.content_headers = false;
    for (const auto &[skip, told] :
         {std::pair<qint64, QString>{1, "1 line skipped at the start of the file."},
          {100, "18 lines skipped at the start of the file."},
          {0, QString()}}) {
        options.skip_start_rows = skip;
        PlainTextImporter importer(options, fixture("skip-rows.csv"));
        ASSERT_TRUE(importer.openForImport(false));
        while (importer.readNextRow()) {
        }
        EXPECT_EQ(importer.warnings().join('|'), told);
    }
}

TEST(PlainTextImporter, FixedWidthTextIsCutIntoColumns)
{
    const Read read = detectAndRead(fixture("fixed.txt"));
    EXPECT_TRUE(read.options.fixed_width);
    EXPECT_EQ(read.options.fixed_width_filler, QChar(u' '));
    ASSERT_EQ(read.rows.size(), 4);
    EXPECT_EQ(read.rows[0], (QStringList{"Anna", "Delft", "2611"}));
    EXPECT_EQ(read.rows[3], (QStringList{"Dirk", "Venlo", "5911"}));
}

TEST(PlainTextImporter, FewLinesAreNeverTakenForFixedWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc\ndefgh\n");
    file.close();
    const Read read = detectAndRead(path);
    EXPECT_FALSE(read.options.fixed_width);
    EXPECT_EQ(read.rows, (QList<QStringList>{{"defgh"}}));
}

TEST(PlainTextImporter, LongFieldsAreReadWholeAlsoForThePreview)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.csv");
    const QByteArray longField(100000, 'x');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n" + longField + ",end\n");
    file.close();
    ImportOptions options = resetOptions();
    options.content_headers = true;
    PlainTextImporter importer(options, path);
    ASSERT_TRUE(importer.openForImport(false));
    std::optional<ImportRow> row = importer.readNextRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("a").size(), longField.size());
    EXPECT_EQ(row->value("b"), "end");

    // Types are detected on whole values; only the preview's table shortens what it shows.
    PlainTextImporter preview(options, path);
    ASSERT_TRUE(preview.openForImport(true));
    row = preview.readNextRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("a").size(), longField.size());
}

TEST(PlainTextImporter, UndecodableFieldIsReplacedAndReportedWithoutLosingRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,\xff\xfe\n2,\xfe\n\xfe,\xff\n3,fine\n");
    file.close();
    ImportOptions options = resetOptions();
    options.content_headers = true;
    PlainTextImporter importer(options, path);
    ASSERT_TRUE(importer.openForImport(false));
    QStringList seen;
    while (std::optional<ImportRow> row = importer.readNextRow())
        seen.append(row->value("a"));
    EXPECT_EQ(seen, (QStringList{"1", "2", "\uFFFD", "3"}));
    // One note for every such field, naming their lines.
    ASSERT_EQ(importer.warnings().size(), 1) << importer.warnings().join('\n').toStdString();
    EXPECT_TRUE(importer.warnings()[0].startsWith("Lines 2, 3 and 4 hold text that is not UTF-8"))
        << importer.warnings()[0].toStdString();
}

} // namespace

namespace
{
QString writeBytes(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("lines.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QByteArray utf16LittleEndianWithMark(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}
} // namespace

// Text the columns cannot hold is never dropped unnoticed: the lines are named by their number in the
// file (a quoted line break counts, in one-byte and two-byte encodings alike), a few by number and the
// rest counted.
TEST(PlainTextImporter, LinesWhoseTextIsNotAllReadAreNamed)
{
    QString widerLater = "a,b\r\n1,\"x\ny\"\r\n";
    for (int i = 2; i <= 56; ++i)
        widerLater += QString::number(i) + ",z\r\n";
    widerLater += "99,z,extra\r\n";
    QByteArray manyLong;
    for (int i = 0; i < 20; ++i)
        manyLong += "abcdefXYZ\n";
    struct Case {
        const char *name;
        QByteArray content;
        quint64 encoding;
        QList<int> fixedWidths;
        QString warning;
    };
    const Case cases[] = {
        {"a long fixed-width line",
         "abcdef\nghijklXYZ\nmnopqr   \n",
         utf8,
         {3, 3},
         "Line 2 is longer than the 6 characters of the columns: the text after them is not imported."},
        {"many long fixed-width lines",
         manyLong,
         utf8,
         {3, 3},
         "Lines 1, 2, 3, 4, 5 and 15 more are longer than the 6 characters of the columns: the text after "
         "them "
         "is not imported."},
        {"more fields further down, UTF-16",
         utf16LittleEndianWithMark(widerLater),
         utf16LittleEndian,
         {},
         "Line 59 has more fields than the 2 columns read: the fields after them were not imported."},
        {"more fields further down, UTF-8",
         widerLater.toUtf8(),
         utf8,
         {},
         "Line 59 has more fields than the 2 columns read: the fields after them were not imported."},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportOptions options = resetOptions();
        options.setStringEncoding(c.encoding);
        options.fixed_width = !c.fixedWidths.isEmpty();
        options.setFixed_width_column_widths(c.fixedWidths);
        options.content_headers = !options.fixed_width;
        PlainTextImporter importer(options, writeBytes(dir, c.content));
        ASSERT_TRUE(importer.openForImport(false)) << importer.error().toStdString();
        while (importer.readNextFields())
            continue;
        EXPECT_EQ(importer.warnings(), QStringList{c.warning});
    }
}

// Past the rows read ahead for detection, every row is read into the room of the one before: a long field
// before short ones, text beyond ASCII beside ASCII, a line end inside quotes, the empty text beside NULL
// and a row of NULLs each read as Python's csv module reads them, and a field left empty without quotes
// stays NULL however long the fields before it were.
TEST(PlainTextImporter, RowsReadInPlaceKeepEachField)
{
    struct Shape {
        QByteArray line;
        QList<int> nullFields;
    };
    QByteArray content;
    QList<QList<int>> nulls;
    for (int i = 0; i < 3 * PlainTextImporter::readAhead; ++i) {
        const Shape shapes[] = {
            {"\"" + QByteArray(300 + i % 7, 'L') + "\",007,,\"2024-01-01 00:00:00\"", {2}},
            {"x,\"\"," + QString("😀 Zoë ☃").toUtf8() + ",\"two\r\nlines\"", {}},
            {"  blanks  ,\"1,5\",-0.0,", {3}},
            {",,,", {0, 1, 2, 3}},
        };
        const Shape &shape = shapes[i % 4];
        content += shape.line + "\r\n";
        nulls.append(shape.nullFields);
    }
    QTemporaryDir dir;
    const QString path = writeBytes(dir, content);
    const QList<QStringList> expected = readWithPythonCsv(path);
    ASSERT_EQ(expected.size(), nulls.size());

    PlainTextImporter importer(csvOptions(false), path);
    ASSERT_TRUE(importer.openForImport(false)) << importer.error().toStdString();
    int index = 0;
    while (const ImportFields *fields = importer.readNextFields()) {
        ASSERT_LT(index, expected.size());
        SCOPED_TRACE("row " + std::to_string(index + 1));
        ASSERT_EQ(fields->size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(fields->at(i).toString(), expected[index].value(i)) << "field " << i;
            EXPECT_EQ(fields->at(i).isNull(), nulls[index].contains(i)) << "field " << i;
        }
        ++index;
    }
    EXPECT_EQ(index, expected.size());
    EXPECT_TRUE(importer.warnings().isEmpty()) << importer.warnings().join('\n').toStdString();
}

// Fixed-width text as a script writes it: each field padded to its column's width in characters (Python's
// str.ljust), lines ended with CR LF, in UTF-8 and in UTF-16. A character beyond the basic plane (an
// emoji, a musical symbol) is one character of its column, however many code units it takes, and a field
// that fills its column to the last character is read whole.
TEST(PlainTextImporter, FixedWidthColumnsCountCharactersAsScriptsPadThem)
{
    const char *rows = R"([["😀😀😀", "Zoë", "x"], ["a", "日本語", ""], ["𝄞b", "c", "end"], ["", "😀", "z😀"]])";
    struct Case {
        const char *encodingName;
        quint64 encoding;
    };
    const Case cases[] = {{"utf-8", utf8}, {"utf-16-le", utf16LittleEndian}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encodingName);
        const QString path = dir.filePath(QStringLiteral("fixed-%1.txt").arg(c.encodingName));
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c",
                      "import json, sys\n"
                      "with open(sys.argv[1], 'w', newline='', encoding=sys.argv[2]) as f:\n"
                      "    for row in json.loads(sys.argv[3]):\n"
                      "        f.write(''.join(field.ljust(3) for field in row) + '\\r\\n')\n",
                      path, QString::fromLatin1(c.encodingName), QString::fromUtf8(rows)});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();

        ImportOptions options = resetOptions();
        options.setStringEncoding(c.encoding);
        options.fixed_width = true;
        options.fixed_width_filler = u' ';
        options.setFixed_width_column_widths({3, 3, 3});
        options.content_headers = false;
        PlainTextImporter importer(options, path);
        ASSERT_TRUE(importer.openForImport(false)) << importer.error().toStdString();
        QList<QStringList> read;
        while (const ImportFields *fields = importer.readNextFields()) {
            QStringList texts;
            for (qsizetype i = 0; i < fields->size(); ++i)
                texts << fields->at(i).toString();
            read << texts;
        }
        EXPECT_EQ(read, (QList<QStringList>{
                            {"😀😀😀", "Zoë", "x"}, {"a", "日本語", ""}, {"𝄞b", "c", "end"}, {"", "😀", "z😀"}}));
        EXPECT_TRUE(importer.warnings().isEmpty()) << importer.warnings().join('\n').toStdString();
    }
}

// The same file's layout found without help: its lines are equally long in characters, not in code units,
// and a column holding a character beyond the basic plane is as wide as the others of its place.
TEST(PlainTextImporter, FixedWidthDetectionCountsCharactersAsScriptsPadThem)
{
    const char *rows =
        R"([["code", "name", "town"], ["A1", "Zoë😀", "Oslo"], ["B22", "😀😀", "Rome"], ["C3", "𝄞clef", "Bonn"],
            ["D4", "plain", "Kiel"], ["E5", "Ann😀", "Oslo"], ["F6", "Li😀", "Rome"]])";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixed.txt"));
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import json, sys\n"
                                      "with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:\n"
                                      "    for row in json.loads(sys.argv[2]):\n"
                                      "        f.write(''.join(field.ljust(width) for field, width\n"
                                      "                        in zip(row, (5, 8, 5))) + '\\r\\n')\n",
                                      path, QString::fromUtf8(rows)});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();

    const Read read = detectAndRead(path);
    EXPECT_TRUE(read.options.fixed_width);
    EXPECT_EQ(read.options.fixed_width_filler, QChar(u' '));
    EXPECT_TRUE(read.options.fixed_width_default_align_left);
    EXPECT_EQ(read.options.fixed_width_column_widths, (QList<int>{5, 8, 5}));
    EXPECT_EQ(read.names, (QStringList{"code", "name", "town"}));
    EXPECT_EQ(read.rows, (QList<QStringList>{{"A1", "Zoë😀", "Oslo"},
                                             {"B22", "😀😀", "Rome"},
                                             {"C3", "𝄞clef", "Bonn"},
                                             {"D4", "plain", "Kiel"},
                                             {"E5", "Ann😀", "Oslo"},
                                             {"F6", "Li😀", "Rome"}}));
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join('\n').toStdString();
}
