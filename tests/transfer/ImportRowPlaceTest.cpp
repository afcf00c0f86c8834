// Where a row starts in its file, as the import's refusals name it: the line of a text file where the
// record starts, whatever line ends it uses and however many lines its quoted fields span, and the number
// a workbook gives its row, also where the sheet leaves empty rows out (openpyxl writes only rows with
// cells).
#include "transfer/AbstractImporter.h"
#include "transfer/FileImport.h"
#include "transfer/XLSXUnpackCache.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The first field of each row read, with the place the reader gives it.
QStringList placesRead(const QString &format, const QString &path)
{
    ImportOptions options;
    options.reset();
    const auto cache = std::make_shared<XLSXUnpackCache>();
    {
        const std::unique_ptr<AbstractImporter> detector =
            FileImport::readerFor(format, options, path, cache);
        detector->autoDetect();
        options = detector->importOptions();
    }
    const std::unique_ptr<AbstractImporter> reader = FileImport::readerFor(format, options, path, cache);
    EXPECT_TRUE(reader->openForImport(false)) << reader->error().toStdString();
    QStringList places;
    while (const ImportFields *fields = reader->readNextFields())
        places.append(fields->value(0) + ' ' + reader->rowPlace());
    reader->close();
    return places;
}

} // namespace

TEST(ImportRowPlace, ATextRecordIsNamedByTheLineItStartsOn)
{
    const struct {
        const char *name;
        QByteArray content;
        QStringList places;
    } cases[] = {
        {"LF", "id,label\n1,a\n2,b\n", {"1 Line 2", "2 Line 3"}},
        {"CR LF", "id,label\r\n1,a\r\n2,b\r\n", {"1 Line 2", "2 Line 3"}},
        {"CR", "id,label\r1,a\r2,b\r", {"1 Line 2", "2 Line 3"}},
        {"quoted line breaks",
         "id,label\r\n1,\"a\r\nb\nc\"\r\n2,b\r\n3,\"\r\n\"\r\n4,d\r\n",
         {"1 Line 2", "2 Line 5", "3 Line 6", "4 Line 8"}},
        {"an empty line skipped", "id,label\n1,a\n\n2,b\n", {"1 Line 2", "2 Line 4"}},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("rows.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(placesRead("public.plain-text", path), c.places);
    }
}

TEST(ImportRowPlace, AWorkbookRowIsNamedByItsNumberInTheSheet)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.xlsx"));
    // Debian's interpreter, with Debian's openpyxl (scripts/install-deps installs python3-openpyxl).
    QProcess python;
    python.start("/usr/bin/python3", {"-c", R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet['A1'] = 'id'; sheet['B1'] = 'label'
sheet['A2'] = 1; sheet['B2'] = 'a'
sheet['A5'] = 2; sheet['B5'] = 'b'
sheet['A6'] = 3; sheet['B6'] = 'c'
book.save(sys.argv[1])
)",
                                      path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    EXPECT_EQ(placesRead("xlsx", path), (QStringList{"1 Row 2", "2 Row 5", "3 Row 6"}));
}
