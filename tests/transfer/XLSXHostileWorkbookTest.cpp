// Workbooks a user may be handed: damaged, cut short, or built to inflate a thousandfold. Choosing one
// must end in a clear message, write no more than a bounded amount and leave nothing behind; of a sound
// one only the parts the importer reads are unpacked.
#include "ZipBuilder.h"

#include "transfer/XLSXImporter.h"
#include "transfer/XLSXPackage.h"
#include "transfer/XLSXUnpackCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Well past what any part that small may unpack to.
constexpr qsizetype bombSize = qsizetype(64) << 20;

// The temporary folder of the process, for the time of a test, is a folder of the test's own: what
// unpacking leaves there can be seen.
class XLSXHostileWorkbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary_.isValid());
        savedTemporary_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary_.path()));
        ASSERT_EQ(QDir::tempPath(), QDir(temporary_.path()).canonicalPath());
    }
    void TearDown() override
    {
        if (savedTemporary_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemporary_);
    }

    QString write(const ZipBuilder &zip, const QString &name) { return writeBytes(zip.bytes(), name); }
    QString writeBytes(const QByteArray &bytes, const QString &name)
    {
        const QString path = files_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Everything under the temporary folder, as relative paths.
    QStringList leftInTemporary() const
    {
        QStringList found;
        QDirIterator it(temporary_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QDir(temporary_.path()).relativeFilePath(it.next()));
        return found;
    }

    QTemporaryDir temporary_;
    QTemporaryDir files_;
    QByteArray savedTemporary_;
};

} // namespace

TEST_F(XLSXHostileWorkbookTest, HostileWorkbooksStopWithAClearMessageAndLeaveNothing)
{
    const QByteArray sound = ZipBuilder::workbook().bytes();
    QByteArray badChecksum = sound;
    // A byte of the sheet's compressed data, near the end of the archive's entries.
    const qsizetype sheetData = badChecksum.indexOf("xl/worksheets/sheet1.xml") + 24 + 10;
    badChecksum[sheetData] = char(badChecksum[sheetData] ^ 0x55);

    const QByteArray bombSheet = ZipBuilder::sheetAround(QByteArray(bombSize, ' '));

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a zip bomb as the sheet", ZipBuilder::workbook(bombSheet).bytes()},
        {"a sheet whose headers claim 4 KB", ZipBuilder::workbook(bombSheet, 4096).bytes()},
        {"a zip bomb as the shared strings",
         ZipBuilder::workbook(ZipBuilder::defaultSheet(), -1, QByteArray(bombSize, ' ')).bytes()},
        {"cut short", sound.left(sound.size() / 2)},
        {"a damaged part", badChecksum},
        {"no zip at all", "PK\x03\x04 this is no workbook"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(c.bytes, "hostile.xlsx");
        auto cache = std::make_shared<XLSXUnpackCache>();
        ImportOptions options;
        options.reset();
        XLSXImporter importer(options, path, cache);
        EXPECT_FALSE(importer.openForImport(true));
        EXPECT_TRUE(importer.error().contains("The workbook is too large or damaged"))
            << importer.error().toStdString();
        EXPECT_EQ(leftInTemporary(), QStringList());
    }
}

// Parts the importer never reads (pictures, printer settings, properties) are not unpacked, so a
// hostile one among them does no harm.
TEST_F(XLSXHostileWorkbookTest, OnlyThePartsReadAreUnpacked)
{
    ZipBuilder zip = ZipBuilder::workbook();
    zip.add("xl/media/image1.png", QByteArray(bombSize, '\0'));
    zip.add("xl/printerSettings/printerSettings1.bin", "settings");
    zip.add("docProps/app.xml", "<Properties/>");
    const QString path = write(zip, "pictures.xlsx");
    auto cache = std::make_shared<XLSXUnpackCache>();
    ImportOptions options;
    options.reset();
    XLSXImporter importer(options, path, cache);
    ASSERT_TRUE(importer.openForImport(true)) << importer.error().toStdString();
    const std::optional<ImportRow> row = importer.readNextRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->values(), QStringList{"a"});
    importer.close();
    QStringList unpacked;
    for (const QString &entry : leftInTemporary()) {
        if (QFileInfo(temporary_.filePath(entry)).isFile())
            unpacked.append(entry.section(u'/', 1));
    }
    unpacked.sort();
    EXPECT_EQ(unpacked, (QStringList{"_rels/.rels", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                     "xl/workbook.xml", "xl/worksheets/sheet1.xml"}));
    cache->clear();
    EXPECT_EQ(leftInTemporary(), QStringList());
}

// A small package of many sheets, each of which inflates well within a part's limit: only the sheet read is
// unpacked, the sheets read one after another share the package's one total limit, and the sheet that would
// pass it stops with the message and leaves nothing behind.
TEST_F(XLSXHostileWorkbookTest, ManySheetsShareOnePackageLimit)
{
    constexpr int sheets = 100;
    const QByteArray sheet = ZipBuilder::sheetAround(QByteArray(qsizetype(1) << 20, ' '));
    ZipBuilder zip;
    const QByteArray relationshipType =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QByteArray list;
    QByteArray relationships;
    for (int i = 1; i <= sheets; ++i) {
        const QByteArray n = QByteArray::number(i);
        list += R"(<sheet name="S)" + n + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
        relationships += R"(<Relationship Id="rId)" + n + R"(" Type=")" + relationshipType +
                         R"(worksheet" Target="worksheets/sheet)" + n + R"(.xml"/>)";
        zip.add("xl/worksheets/sheet" + QString::number(i) + ".xml", sheet);
    }
    zip.add(
        "_rels/.rels",
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")" +
            relationshipType + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    zip.add(
        "xl/workbook.xml",
        R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
            list + "</sheets></workbook>");
    zip.add(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
            relationships + "</Relationships>");
    const QString path = write(zip, "sheets.xlsx");
    const qint64 limit = XLSXPackage::limitFor(QFileInfo(path).size());
    ASSERT_LT(limit, qint64(sheets) << 20) << "the sheets together must pass the package's limit";
    const auto unpackedBytes = [this] {
        qint64 bytes = 0;
        for (const QString &entry : leftInTemporary())
            bytes += QFileInfo(temporary_.filePath(entry)).isFile()
                         ? QFileInfo(temporary_.filePath(entry)).size()
                         : 0;
        return bytes;
    };

    auto cache = std::make_shared<XLSXUnpackCache>();
    ImportOptions options;
    options.reset();
    {
        XLSXImporter chosen(options, path, cache);
        ASSERT_TRUE(chosen.openForImport(true)) << chosen.error().toStdString();
        EXPECT_EQ(chosen.importOptions().sheet_ids.size(), sheets);
    }
    EXPECT_LT(unpackedBytes(), qint64(2) << 20) << "only the first sheet is unpacked when the file is chosen";

    int read = 1;
    QString refusal;
    for (; read < sheets && refusal.isEmpty(); ++read) {
        options.sheet = QStringLiteral("rId%1").arg(read + 1);
        XLSXImporter next(options, path, cache);
        if (!next.openForImport(true))
            refusal = next.error();
        EXPECT_LE(unpackedBytes(), limit);
    }
    EXPECT_TRUE(refusal.contains("The workbook is too large or damaged")) << refusal.toStdString();
    EXPECT_LT(read, sheets);
    EXPECT_EQ(leftInTemporary(), QStringList());
    cache->clear();
}

// Choosing one workbook after another keeps only the last one's unpacked parts: files chosen in turn do
// not add up in the temporary folder while the import assistant stays open.
TEST_F(XLSXHostileWorkbookTest, ChoosingAnotherWorkbookRemovesTheFirstOnesParts)
{
    const QString first = write(ZipBuilder::workbook(), "first.xlsx");
    const QString second = write(ZipBuilder::workbook(), "second.xlsx");
    auto cache = std::make_shared<XLSXUnpackCache>();
    ImportOptions options;
    options.reset();
    const auto folders = [this] {
        return QDir(temporary_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QStringList firstFolders;
    {
        XLSXImporter chosen(options, first, cache);
        ASSERT_TRUE(chosen.openForImport(true)) << chosen.error().toStdString();
        ASSERT_TRUE(chosen.readNextRow());
        firstFolders = folders();
        ASSERT_EQ(firstFolders.size(), 1);
    }
    {
        XLSXImporter chosen(options, second, cache);
        ASSERT_TRUE(chosen.openForImport(true)) << chosen.error().toStdString();
        ASSERT_TRUE(chosen.readNextRow());
    }
    const QStringList secondFolders = folders();
    ASSERT_EQ(secondFolders.size(), 1) << secondFolders.join(' ').toStdString();
    EXPECT_NE(secondFolders, firstFolders);
    cache->clear();
    EXPECT_EQ(leftInTemporary(), QStringList());
}
