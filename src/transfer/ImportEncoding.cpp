/*
 * Holds one table that links each encoding number to its shown name and the converter name
 * QStringDecoder takes. Lookups walk the table in order, and supportedEncodings gives the numbers
 * in that same order. decode takes a shortcut for pure ASCII in a one-byte encoding and otherwise
 * builds a stateless decoder for each call. decodesWholly is decode's error flag.
 */
#include "transfer/ImportEncoding.h"

#include <QDebug>
#include <QStringDecoder>

#include <algorithm>

namespace ImportEncoding
{
namespace
{

// One encoding: its stored number, the name shown to the user, and the name handed to
// QStringDecoder.
struct Known {
    quint64 value;
    const char *name;
    const char *codec;
};

// UTF-16 without a byte-order mark reads as big endian, as the standard says.
const Known known[] = {
    {utf8, "UTF-8", "UTF-8"},
    {isoLatin1, "ISO Latin 1", "ISO-8859-1"},
    {isoLatin2, "ISO Latin 2", "ISO-8859-2"},
    {macRoman, "Mac OS Roman", "macintosh"},
    {utf16, "UTF-16", "UTF-16BE"},
    {utf16BigEndian, "UTF-16 Big endian", "UTF-16BE"},
    {utf16LittleEndian, "UTF-16 Little endian", "UTF-16LE"},
    {windowsLatin1, "Windows Latin 1 (CP1252)", "windows-1252"},
    {windowsLatin2, "Windows Latin 2 (CP1250)", "windows-1250"},
    {windowsCyrillic, "Windows Cyrillic (CP1251)", "windows-1251"},
    {windowsGreek, "Windows Greek (CP1253)", "windows-1253"},
    {windowsTurkish, "Windows Turkish (CP1254)", "windows-1254"},
};

// The first entry with that number, or nullptr for a number not in the table.
const Known *find(quint64 encoding)
{
    for (const Known &entry : known) {
        if (entry.value == encoding)
            return &entry;
    }
    return nullptr;
}

} // namespace

QList<quint64> supportedEncodings()
{
    QList<quint64> values;
    for (const Known &entry : known)
        values.append(entry.value);
    return values;
}

QString nameForEncoding(quint64 encoding)
{
    if (const Known *entry = find(encoding))
        return QString::fromLatin1(entry->name);
    // An unknown number is logged and shown as UTF-8, which matches what decode uses for it.
    qWarning().noquote() << QStringLiteral("WARNING UNKNOWN ENCODING %1").arg(encoding);
    return QStringLiteral("UTF-8");
}

int characterLength(quint64 encoding)
{
    // The plain utf16 value counts as two-byte like its two explicit-order variants.
    return encoding == utf16 || encoding == utf16BigEndian || encoding == utf16LittleEndian ? 2 : 1;
}

bool bigEndian(quint64 encoding)
{
    return encoding == utf16 || encoding == utf16BigEndian;
}

// Stateless: each call decodes its bytes alone, with no partial character carried over from an
// earlier call.
Decoded decode(const QByteArray &bytes, quint64 encoding)
{
    // Most fields need no converter at all.
    if (readsAsLatin1(bytes, encoding))
        return {QString::fromLatin1(bytes), false};
    // A number not in the table gives nullptr here and is decoded as UTF-8.
    const Known *entry = find(encoding);
    // UTF-8, the common case, without looking its converter up by name for every field.
    QStringDecoder decoder = entry && qstrcmp(entry->codec, "UTF-8") != 0
                                 ? QStringDecoder(entry->codec, QStringConverter::Flag::Stateless)
                                 : QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    Decoded decoded;
    decoded.text = decoder.decode(bytes);
    decoded.hadErrors = decoder.hasError();
    return decoded;
}

bool readsAsLatin1(const QByteArray &bytes, quint64 encoding)
{
    // A two-byte encoding never takes the shortcut: "A" in UTF-16LE is 0x41 0x00, one unit from
    // two bytes. In a one-byte encoding, bytes all below 0x80 such as "abc" are read directly as
    // Latin-1.
    return characterLength(encoding) == 1 &&
           std::all_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) < 0x80; });
}

bool decodesWholly(const QByteArray &bytes, quint64 encoding)
{
    // Costs a full decode; the text is thrown away.
    return !decode(bytes, encoding).hadErrors;
}

} // namespace ImportEncoding
