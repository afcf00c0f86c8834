/*
 * Builds a zip archive in memory from named entries and can write it to a file. Tests use it to
 * make spreadsheet packages, some with a false uncompressed size in their headers. add only
 * collects entries. Each call to bytes lays them out from scratch: for every entry a local header
 * followed by its deflated data, then a central directory that points back at those headers, then
 * the end record. The static workbook helpers put together the six parts of a minimal one-sheet
 * workbook, and the sheet and the shared strings can be replaced. Every number is written
 * little-endian through append16 and append32.
 */
#pragma once

// Zip archives written byte by byte, so that a test can make the hostile ones no archiver writes:
// entries whose headers lie about their size, archives cut short, parts that inflate a thousandfold.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <array>

class ZipBuilder
{
public:
    // One part of the archive as it was added. The name is stored UTF-8 encoded, and the content
    // is deflated only when bytes runs.
    struct Entry {
        QString name;
        QByteArray content;
        // The uncompressed size the headers claim; -1 for the true one.
        qint64 claimedSize = -1;
    };

    // Entries keep the order they were added in, and that is also their order in the archive and
    // in its directory. A name added twice gives two entries with that name.
    void add(const QString &name, const QByteArray &content, qint64 claimedSize = -1)
    {
        entries_.append({name, content, claimedSize});
    }

    // The archive, every entry deflated.
    QByteArray bytes() const
    {
        // The local records and the central directory are built side by side in two buffers. The
        // directory must come after all entry data, but it needs each entry's offset, which is
        // known only while that entry is being written.
        QByteArray archive;
        QByteArray directory;
        for (const Entry &entry : entries_) {
            const QByteArray packed = deflated(entry.content);
            const quint32 crc = crc32(entry.content);
            // The claimed size goes only into the uncompressed-size fields. The CRC and the
            // compressed size always come from the real content. Example: 10 bytes of content with
            // claimedSize 5000000 give headers that say 5000000, while the CRC still matches the
            // 10 bytes.
            const quint32 size = quint32(entry.claimedSize < 0 ? entry.content.size() : entry.claimedSize);
            const QByteArray name = entry.name.toUtf8();
            // Where this entry's local header starts, counted from the start of the archive; its
            // directory entry records this value.
            const quint32 offset = quint32(archive.size());
            // Local file header: version needed 20, no flags, method 8 (deflate), zero time and
            // date, then the CRC, the compressed and uncompressed sizes, the name length and a
            // zero extra-field length.
            append32(archive, 0x04034b50);
            append16(archive, 20);
            append16(archive, 0);
            append16(archive, 8);
            append32(archive, 0);
            append32(archive, crc);
            append32(archive, quint32(packed.size()));
            append32(archive, size);
            append16(archive, quint16(name.size()));
            append16(archive, 0);
            archive += name + packed;

            // Central directory header: it repeats the local fields after a version-made-by of 20.
            append32(directory, 0x02014b50);
            append16(directory, 20);
            append16(directory, 20);
            append16(directory, 0);
            append16(directory, 8);
            append32(directory, 0);
            append32(directory, crc);
            append32(directory, quint32(packed.size()));
            append32(directory, size);
            append16(directory, quint16(name.size()));
            // These three zero words are the extra and comment lengths, then the disk number and
            // internal attributes, then the external attributes.
            append32(directory, 0);
            append32(directory, 0);
            append32(directory, 0);
            append32(directory, offset);
            directory += name;
        }
        // The directory starts right after the last entry's data. The end record that follows
        // gives the directory's size and this offset, and writes the entry count twice: once for
        // this disk and once in total.
        const quint32 directoryOffset = quint32(archive.size());
        archive += directory;
        append32(archive, 0x06054b50);
        append32(archive, 0);
        append16(archive, quint16(entries_.size()));
        append16(archive, quint16(entries_.size()));
        append32(archive, quint32(directory.size()));
        append32(archive, directoryOffset);
        append16(archive, 0);
        return archive;
    }

    // Returns false if the file cannot be opened for writing or if fewer bytes than the archive
    // holds were written. Opening with WriteOnly truncates an existing file.
    bool write(const QString &path) const
    {
        QFile file(path);
        const QByteArray archive = bytes();
        return file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size();
    }

    // The parts of a workbook of one sheet that holds the text "a" in A1, with the sheet and the shared
    // strings as given, the sheet's headers claiming its size or the one given.
    static ZipBuilder workbook(const QByteArray &sheet = defaultSheet(), qint64 claimedSheetSize = -1,
                               const QByteArray &sharedStrings = defaultSharedStrings())
    {
        // The package relationships name xl/workbook.xml as the main document. The workbook's own
        // relationships give the sheet as rId1 and the shared strings as rId2. Only the sheet
        // entry gets the claimed size.
        ZipBuilder zip;
        zip.add(
            "[Content_Types].xml",
            R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
        zip.add(
            "_rels/.rels",
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
        zip.add(
            "xl/workbook.xml",
            R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet" sheetId="1" r:id="rId1"/></sheets></workbook>)");
        zip.add(
            "xl/_rels/workbook.xml.rels",
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
        zip.add("xl/worksheets/sheet1.xml", sheet, claimedSheetSize);
        zip.add("xl/sharedStrings.xml", sharedStrings);
        return zip;
    }
    static QByteArray defaultSharedStrings()
    {
        // An empty shared-string table, since the default sheet keeps its one string inline.
        return R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="0" uniqueCount="0"/>)";
    }
    static QByteArray defaultSheet() { return sheetAround(QByteArray()); }
    // A sheet whose data, after the row with "a", holds the filler (blanks keep it well-formed XML).
    static QByteArray sheetAround(const QByteArray &filler)
    {
        // The filler goes inside sheetData, after row 1 and before the closing tag, so any rows it
        // holds come after A1.
        return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>)" +
               filler + "</sheetData></worksheet>";
    }

private:
    // Raw deflate: zlib's stream without its two-byte head and four-byte check, as zip stores it.
    static QByteArray deflated(const QByteArray &content)
    {
        // Level 9 asks zlib for its strongest compression. qCompress puts a four-byte length in
        // front of the zlib stream, which is why 4 + 2 bytes are skipped at the front.
        const QByteArray zlib = qCompress(content, 9);
        return zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    }

    static quint32 crc32(const QByteArray &data)
    {
        // Table-driven CRC-32 with the reflected polynomial 0xEDB88320; the table is built once,
        // on first use. For the bytes of "123456789" the result is 0xCBF43926, the standard check
        // value.
        static const std::array<quint32, 256> table = [] {
            std::array<quint32, 256> t{};
            for (quint32 i = 0; i < 256; ++i) {
                quint32 c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[i] = c;
            }
            return t;
        }();
        // The inversion by 0xFFFFFFFF at the start and at the end is part of the CRC-32
        // definition; empty data gives 0.
        quint32 crc = 0xFFFFFFFFu;
        for (char byte : data)
            crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
        return crc ^ 0xFFFFFFFFu;
    }

    static void append16(QByteArray &bytes, quint16 value)
    {
        // Converting before copying the raw bytes makes the output the same on any host; for
        // example, 20 becomes the bytes 0x14 0x00.
        value = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&value), 2);
    }
    static void append32(QByteArray &bytes, quint32 value)
    {
        value = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&value), 4);
    }

    // Entries in the order they were added. bytes only reads them, so it can be called more than
    // once with the same result.
    QList<Entry> entries_;
};
