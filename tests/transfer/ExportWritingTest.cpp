// The pieces an export writes with: delimited fields, encodings with their marks and line ends, the
// options' column list, and putting the finished file in place.
#include "FileSizeLimit.h"
#include "transfer/CsvField.h"
#include "transfer/ExportDestination.h"
#include "transfer/ExportEncoding.h"
#include "transfer/ExportOptions.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/mount.h>

namespace
{
// Builds one line the way an exporter does: the delimiter goes only between fields, and
// CsvField::append quotes each field. An empty list gives an empty string, and two empty fields
// give a lone delimiter, as the ";" case shows.
QString line(const QStringList &fields, QChar delimiter, bool quoted)
{
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text.append(delimiter);
        CsvField::append(text, fields[i], delimiter, quoted);
    }
    return text;
}

// A missing or unreadable file gives "<unreadable>" rather than empty bytes, so it cannot match an
// expected empty or short content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte was written. WriteOnly truncates any file already
// at the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

TEST(CsvFieldTest, QuotesAsNeededAndOnlyWhereNeededWithQuotingOff)
{
    struct Case {
        QStringList fields;
        QChar delimiter;
        bool quoted;
        QString expected;
    };
    // With quoting on, each non-empty field is wrapped and an inner quote is doubled, but an empty
    // field stays bare, as in ",\"x\",". With quoting off, only a field holding the delimiter, a
    // quote, a line feed or a carriage return is wrapped.
    const Case cases[] = {
        {{"a", "b"}, u',', true, "\"a\",\"b\""},
        {{"a\"b"}, u',', true, "\"a\"\"b\""},
        {{"", "x", ""}, u',', true, ",\"x\","},
        {{"", ""}, u';', false, ";"},
        {{"plain", "1.5"}, u',', false, "plain,1.5"},
        // Specials are quoted even with quoting off: the line must read back as these fields.
        {{"a,b", "c"}, u',', false, "\"a,b\",c"},
        {{"say \"hi\""}, u',', false, "\"say \"\"hi\"\"\""},
        {{"two\nlines", "cr\rhere"}, u'\t', false, "\"two\nlines\"\t\"cr\rhere\""},
        // Another delimiter's character is plain text.
        {{"a,b"}, u';', false, "a,b"},
        // The delimiter is a Unicode character.
        {{"x§y", "z"}, u'§', false, "\"x§y\"§z"},
        {{"ünïcødé", "日本"}, u',', true, "\"ünïcødé\",\"日本\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.join('|').toStdString());
        EXPECT_EQ(line(c.fields, c.delimiter, c.quoted), c.expected);
    }
}

TEST(CsvFieldTest, Latin1ViewsQuoteAsUnicodeText)
{
    QString text;
    // The input is a Latin-1 view, not a QString. The expected text shows that its accented byte
    // is read as the matching Unicode letter and that the comma and quote are escaped as in
    // Unicode text.
    CsvField::append(text, QLatin1StringView("caf\xe9,\""), u',', false);
    EXPECT_EQ(text, QString::fromUtf8("\"café,\"\"\""));
}

TEST(ExportEncodingTest, MarksAndLineEndsPerEncoding)
{
    struct Case {
        quint64 encoding;
        QByteArray mark;
        QByteArray lineEnd;
        QByteArray eAcute;
    };
    // Each row gives an encoding's byte order mark, which is empty for UTF-8 and the single-byte
    // encodings, then the bytes of one line feed and of "é". The big- and little-endian rows
    // differ only in where the character byte sits.
    const Case cases[] = {
        {ExportOptions::Utf8, {}, "\n", "\xC3\xA9"},
        {ExportOptions::Utf16BigEndian, QByteArray("\xFE\xFF", 2), QByteArray("\x00\n", 2),
         QByteArray("\x00\xE9", 2)},
        {ExportOptions::Utf16LittleEndian, QByteArray("\xFF\xFE", 2), QByteArray("\n\x00", 2),
         QByteArray("\xE9\x00", 2)},
        {ExportOptions::Utf32BigEndian, QByteArray("\x00\x00\xFE\xFF", 4), QByteArray("\x00\x00\x00\n", 4),
         QByteArray("\x00\x00\x00\xE9", 4)},
        {ExportOptions::Utf32LittleEndian, QByteArray("\xFF\xFE\x00\x00", 4), QByteArray("\n\x00\x00\x00", 4),
         QByteArray("\xE9\x00\x00\x00", 4)},
        {ExportOptions::IsoLatin1, {}, "\n", "\xE9"},
        {ExportOptions::IsoLatin2, {}, "\n", "\xE9"},
        {ExportOptions::MacRoman, {}, "\n", "\x8E"},
        {ExportOptions::WindowsLatin1, {}, "\n", "\xE9"},
        {ExportOptions::WindowsLatin2, {}, "\n", "\xE9"},
        {ExportOptions::WindowsTurkish, {}, "\n", "\xE9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ExportOptions::nameForEncoding(c.encoding).toStdString());
        ExportEncoding encoding(c.encoding);
        EXPECT_EQ(encoding.byteOrderMark(), c.mark);
        QByteArray bytes;
        ASSERT_TRUE(encoding.encode(u"\n", bytes));
        EXPECT_EQ(bytes, c.lineEnd);
        bytes.clear();
        ASSERT_TRUE(encoding.encode(u"é", bytes));
        EXPECT_EQ(bytes, c.eAcute);
        // Decoding the mark, the letter and the line end together must give "é\n" with no mark, so
        // decode drops the mark where an encoding has one.
        EXPECT_EQ(encoding.decode(c.mark + c.eAcute + c.lineEnd), QString("é\n"));
    }
}

TEST(ExportEncodingTest, CharactersOutsideTheEncodingFailWithoutWritingAnything)
{
    struct Case {
        quint64 encoding;
        QString text;
    };
    // Each text holds a character its encoding lacks: Polish letters for ISO Latin 1, an accented
    // Latin letter for Windows Cyrillic, Japanese for Windows Greek, and for UTF-8 a lone
    // surrogate, which is no Unicode character.
    const Case cases[] = {
        {ExportOptions::IsoLatin1, "ok \u0141ódź"},
        {ExportOptions::WindowsCyrillic, "é"},
        {ExportOptions::WindowsGreek, "日本"},
        {ExportOptions::Utf8, QString(QChar(0xD800))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ExportOptions::nameForEncoding(c.encoding).toStdString());
        ExportEncoding encoding(c.encoding);
        // Starting with "kept" shows that a failing encode neither appends part of its result nor
        // clears what was there.
        QByteArray bytes("kept");
        EXPECT_FALSE(encoding.encode(c.text, bytes));
        EXPECT_EQ(bytes, QByteArray("kept"));
    }
    // The same Cyrillic encoding accepts Cyrillic letters, so the failure above comes from the
    // character and not from the encoding.
    ExportEncoding cyrillic(ExportOptions::WindowsCyrillic);
    QByteArray bytes;
    EXPECT_TRUE(cyrillic.encode(u"Жж", bytes));
    EXPECT_EQ(bytes, QByteArray("\xC6\xE6"));
}

TEST(ExportOptionsTest, ColumnsLoadAndMoveLikeATableViewDrop)
{
    ExportOptions options;
    // The second argument maps names to types. "b" and "d" have no entry, so their type stays a
    // null string, and every loaded column starts enabled.
    options.loadColumns({"a", "b", "c", "d"}, {{"a", "N"}, {"c", "D"}});
    ASSERT_EQ(options.columns.size(), 4);
    EXPECT_EQ(options.columns[0].column_type, "N");
    EXPECT_TRUE(options.columns[1].column_type.isNull());
    EXPECT_EQ(options.columns[2].name, "c");
    EXPECT_TRUE(options.columns[3].enabled);

    const auto order = [&] {
        QString names;
        for (const ExportColumn &column : options.columns)
            names += column.column_name;
        return names;
    };
    // A move acts like a drop before the target position. Moving 0 to 3 in "abcd" puts "a" before
    // "d", giving "bcad", and moving 3 to 0 then gives "dbca". A move onto itself, or from an
    // index out of range such as 9, changes nothing.
    options.moveColumn(0, 3);
    EXPECT_EQ(order(), "bcad");
    options.moveColumn(3, 0);
    EXPECT_EQ(order(), "dbca");
    options.moveColumn(1, 1);
    EXPECT_EQ(order(), "dbca");
    options.moveColumn(9, 0);
    EXPECT_EQ(order(), "dbca");

    options.loadColumns({}, {});
    EXPECT_TRUE(options.columns.isEmpty());
}

TEST(ExportOptionsTest, EncodingNamesAndResetValues)
{
    EXPECT_EQ(ExportOptions::supportedEncodings().size(), 11);
    EXPECT_EQ(ExportOptions::nameForEncoding(2415919360u), "UTF-16 (Big endian)");
    EXPECT_EQ(ExportOptions::nameForEncoding(10), "UTF-16");
    EXPECT_EQ(ExportOptions::nameForEncoding(6), "UTF-8");
    QSet<QString> names;
    for (quint64 encoding : ExportOptions::supportedEncodings())
        names.insert(ExportOptions::nameForEncoding(encoding));
    EXPECT_EQ(names.size(), 11) << "every offered encoding has a name of its own";

    ExportOptions options;
    options.delimiter = u';';
    options.recordSourceCount = 5;
    options.loadColumns({"x"}, {});
    // reset restores every field changed here, the column list included. The count -1 is the value
    // the record-limit test treats as writing every record.
    options.reset();
    EXPECT_EQ(options.delimiter, QChar(u','));
    EXPECT_EQ(options.recordSourceCount, -1);
    EXPECT_TRUE(options.columns.isEmpty());
    EXPECT_EQ(options.stringEncoding, ExportOptions::Utf8);
    EXPECT_EQ(options.sheetName, "Export");
}

TEST(ExportDestinationTest, ReplacesAFileOnAnotherFileSystemWithTheWholeExport)
{
    // /dev/shm is normally a separate memory file system on Linux. A plain rename fails across
    // file systems, so this case checks a replace that cannot end in a single rename.
    QTemporaryDir sourceFolder(QDir::tempPath() + "/vorn-export-source-XXXXXX");
    QTemporaryDir destinationFolder("/dev/shm/vorn-export-destination-XXXXXX");
    ASSERT_TRUE(sourceFolder.isValid());
    ASSERT_TRUE(destinationFolder.isValid()) << "/dev/shm is needed as a second file system";
    if (QStorageInfo(sourceFolder.path()).device() == QStorageInfo(destinationFolder.path()).device())
        GTEST_SKIP() << "the temporary folder and /dev/shm share one file system here";

    const QString source = sourceFolder.filePath("export.dat");
    const QString destination = destinationFolder.filePath("result.csv");
    // 3 << 20 gives 3,145,728 bytes of 'x', then "end\n". The tail shows that the whole file
    // arrived and not just its first part.
    const QByteArray exported = QByteArray(3 << 20, 'x') + "end\n";
    ASSERT_TRUE(writeFile(source, exported));
    ASSERT_TRUE(writeFile(destination, "old contents\n"));

    EXPECT_TRUE(ExportDestination::replace(source, destination, {}).isNull());
    EXPECT_EQ(fileBytes(destination), exported);
    EXPECT_EQ(QDir(destinationFolder.path()).entryList(QDir::Files), QStringList{"result.csv"})
        << "nothing is left beside the destination";
}

TEST(ExportDestinationTest, FailuresAndCancelsLeaveTheDestinationAsItWas)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("export.dat");
    const QString destination = folder.filePath("result.csv");
    ASSERT_TRUE(writeFile(source, QByteArray(3 << 20, 'y')));
    ASSERT_TRUE(writeFile(destination, "old contents\n"));

    // A cancel that answers true from the start makes replace return null, as on success, while
    // the destination keeps its old contents: a cancel is not reported as a failure.
    EXPECT_TRUE(ExportDestination::replace(source, destination, [] { return true; }).isNull());
    EXPECT_EQ(fileBytes(destination), "old contents\n");

    const QString missingSource = ExportDestination::replace(folder.filePath("gone.dat"), destination, {});
    EXPECT_FALSE(missingSource.isEmpty());
    EXPECT_EQ(fileBytes(destination), "old contents\n");

    const QString noFolder = ExportDestination::replace(source, folder.filePath("missing/result.csv"), {});
    EXPECT_TRUE(noFolder.contains("missing/result.csv")) << noFolder.toStdString();
    // Only the source and the old destination remain, so a failed replace leaves no partly made
    // file in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"export.dat", "result.csv"}));
}

// A destination that cannot take the file is told in words the user acts on; the file that was there
// stays as it was and nothing is left beside it.
TEST(ExportDestinationTest, FailuresSayWhyInWords)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("export.dat");
    ASSERT_TRUE(writeFile(source, QByteArray(1 << 20, 'y')));
    const QString kept = folder.filePath("kept/result.csv");
    ASSERT_TRUE(QDir(folder.path()).mkdir("kept"));
    ASSERT_TRUE(writeFile(kept, "old contents\n"));
    struct Case {
        const char *name;
        QString destination;
        qint64 fileSizeLimit;
        QString reason;
    };
    // The source is 1 << 20 = 1,048,576 bytes, far above the 4096-byte per-file limit in the
    // second case. The other cases fail on permission, on a missing folder and on a /proc folder
    // that takes no new files.
    const Case cases[] = {
        {"a folder the user may not write in", "/sys/vorn-export.csv", 0,
         "You don't have permission to write in /sys."},
        {"a disk that takes no file that large", kept, 4096,
         "The file is larger than the disk can hold in one file."},
        {"a folder that is not there", folder.filePath("missing/result.csv"), 0,
         "The folder " + folder.filePath("missing") + " does not exist."},
        {"a folder of the system's own that takes no file", "/proc/self/x.xlsx", 0,
         "The folder /proc/self does not take new files."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString failure;
        {
            // The FileSizeLimit object is made only for cases with a limit and is destroyed when
            // this block ends, right after the replace call.
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit > 0)
                limit.emplace(c.fileSizeLimit);
            failure = ExportDestination::replace(source, c.destination, {});
        }
        EXPECT_EQ(failure, "The export could not be stored in " + c.destination + ": " + c.reason);
        EXPECT_EQ(fileBytes(kept), "old contents\n");
        // Hidden entries are listed too, so a temporary file with a dot name left in the kept
        // folder would fail the check.
        EXPECT_EQ(QDir(folder.filePath("kept")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"result.csv"});
    }
}

// A disk that is full: a small file system of the test's own, where the system lets the test make one.
TEST(ExportDestinationTest, AFullDiskIsToldAsSuch)
{
    QTemporaryDir mountPoint;
    const QByteArray point = QFile::encodeName(mountPoint.path());
    // Mounting needs privileges, and without them the test skips. The 64 KiB tmpfs cannot hold the
    // 1 MiB source, so storing it must fail as a full disk.
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    QTemporaryDir folder;
    const QString source = folder.filePath("export.dat");
    ASSERT_TRUE(writeFile(source, QByteArray(1 << 20, 'y')));
    const QString destination = mountPoint.filePath("result.csv");
    ASSERT_TRUE(writeFile(destination, "old contents\n"));
    const QString failure = ExportDestination::replace(source, destination, {});
    EXPECT_EQ(failure, "The export could not be stored in " + destination + ": The disk is full.");
    EXPECT_EQ(fileBytes(destination), "old contents\n");
    EXPECT_EQ(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"result.csv"});
    ::umount(point.constData());
}
