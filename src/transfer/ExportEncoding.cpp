/*
 * Converts export text to bytes and back in an encoding given by number. Unicode forms, and any
 * number that is not a known code page, go through Qt's stateless QStringEncoder and
 * QStringDecoder. The 8-bit code pages named by codePageName go through a pair of iconv
 * descriptors, opened once in the constructor and reused for every call. encode appends to the
 * caller's buffer and cuts it back to its old size on any failure, so a failed value leaves no
 * partial bytes. decode drops this encoding's own leading byte-order mark first and returns a null
 * string for invalid input.
 */
#include "transfer/ExportEncoding.h"

#include "transfer/ExportOptions.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>
#include <optional>

namespace
{
// The iconv name of an 8-bit code page, or null for any other number; a null result is what sends
// an encoding to Qt's converters instead.
const char *codePageName(quint64 encoding)
{
    switch (encoding) {
    case ExportOptions::IsoLatin1:
        return "ISO-8859-1";
    case ExportOptions::IsoLatin2:
        return "ISO-8859-2";
    case ExportOptions::MacRoman:
        return "MACINTOSH";
    case ExportOptions::WindowsLatin1:
        return "CP1252";
    case ExportOptions::WindowsLatin2:
        return "CP1250";
    case ExportOptions::WindowsCyrillic:
        return "CP1251";
    case ExportOptions::WindowsGreek:
        return "CP1253";
    case ExportOptions::WindowsTurkish:
        return "CP1254";
    default:
        return nullptr;
    }
}

// Gives nullopt only for the code pages above, so an unknown number such as 99 falls to the
// default branch and becomes UTF-8.
std::optional<QStringConverter::Encoding> unicode(quint64 encoding)
{
    switch (encoding) {
    case ExportOptions::Utf16BigEndian:
        return QStringConverter::Utf16BE;
    case ExportOptions::Utf16LittleEndian:
    // Plain UTF-16 is written little-endian, matching the FF FE mark that byteOrderMark gives it.
    case ExportOptions::Utf16:
        return QStringConverter::Utf16LE;
    case ExportOptions::Utf32BigEndian:
        return QStringConverter::Utf32BE;
    case ExportOptions::Utf32LittleEndian:
        return QStringConverter::Utf32LE;
    case ExportOptions::Utf8:
        return QStringConverter::Utf8;
    default:
        return codePageName(encoding) ? std::nullopt : std::optional(QStringConverter::Utf8);
    }
}
} // namespace

bool ExportEncoding::holdsEveryCharacter(quint64 encoding)
{
    // True for unknown numbers too, since they become UTF-8; false only for the code pages, for
    // example IsoLatin1 (5).
    return unicode(encoding).has_value();
}

// Both directions of one code page; iconv descriptors keep state, so each belongs to one thread.
class ExportEncoding::Iconv
{
public:
    // A failed open leaves iconv_t(-1), which convert and the destructor check, so an unavailable
    // code page makes every conversion return false.
    explicit Iconv(const char *name) : to_(iconv_open(name, "UTF-16LE")), from_(iconv_open("UTF-16LE", name))
    {
    }
    ~Iconv()
    {
        if (to_ != iconv_t(-1))
            iconv_close(to_);
        if (from_ != iconv_t(-1))
            iconv_close(from_);
    }

    bool encode(QStringView text, QByteArray &out)
    {
        // text.size() counts UTF-16 units, two bytes each.
        return convert(to_, text.utf16(), text.size() * 2, out);
    }
    bool decode(const QByteArray &bytes, QByteArray &utf16)
    {
        return convert(from_, bytes.data(), bytes.size(), utf16);
    }

private:
    static bool convert(iconv_t descriptor, const void *data, qsizetype size, QByteArray &out)
    {
        if (descriptor == iconv_t(-1))
            return false;
        // Resets the descriptor's shift state, so a previous failed call cannot carry over into
        // this one.
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        const qsizetype start = out.size();
        // Every code page here and UTF-16 use at most two bytes a character each way.
        out.resize(start + size * 2 + 4);
        char *in = static_cast<char *>(const_cast<void *>(data));
        size_t inLeft = size_t(size);
        char *write = out.data() + start;
        size_t outLeft = size_t(out.size() - start);
        // Any unconvertible character or invalid byte fails the whole call; the buffer is cut back
        // to start, so nothing is appended.
        if (iconv(descriptor, &in, &inLeft, &write, &outLeft) == size_t(-1)) {
            out.resize(start);
            return false;
        }
        // Trims the spare room reserved above down to what iconv actually wrote.
        out.resize(write - out.data());
        return true;
    }

    iconv_t to_;
    iconv_t from_;
};

ExportEncoding::ExportEncoding(quint64 encoding) : encoding_(encoding)
{
    if (const char *name = codePageName(encoding))
        codePage_ = std::make_unique<Iconv>(name);
}

ExportEncoding::~ExportEncoding() = default;

QByteArray ExportEncoding::byteOrderMark() const
{
    switch (encoding_) {
    case ExportOptions::Utf16BigEndian:
        return QByteArray("\xFE\xFF", 2);
    case ExportOptions::Utf16LittleEndian:
    case ExportOptions::Utf16:
        return QByteArray("\xFF\xFE", 2);
    case ExportOptions::Utf32BigEndian:
        return QByteArray("\x00\x00\xFE\xFF", 4);
    case ExportOptions::Utf32LittleEndian:
        return QByteArray("\xFF\xFE\x00\x00", 4);
    default:
        return {};
    }
}

bool ExportEncoding::encode(QStringView text, QByteArray &out)
{
    if (codePage_)
        return codePage_->encode(text, out);
    // Without a code page the encoding is always a Unicode form, so unicode() has a value here.
    QStringEncoder encoder(*unicode(encoding_), QStringConverter::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + encoder.requiredSpace(text.size()));
    char *end = encoder.appendToBuffer(out.data() + start, text);
    // Unicode represents every character; only a lone surrogate half has no bytes.
    if (encoder.hasError()) {
        out.resize(start);
        return false;
    }
    out.resize(end - out.data());
    return true;
}

QString ExportEncoding::decode(const QByteArray &bytes)
{
    const QByteArray mark = byteOrderMark();
    // Only this encoding's own mark is dropped; a UTF-8 mark stays in the text, because
    // byteOrderMark is empty for UTF-8.
    const QByteArray body = !mark.isEmpty() && bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes;
    if (codePage_) {
        QByteArray utf16;
        if (!codePage_->decode(body, utf16))
            return QString();
        // iconv wrote UTF-16LE bytes, two per QChar, so half the byte count is the string's
        // length.
        return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
    }
    QStringDecoder decoder(*unicode(encoding_), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return QString();
    // Valid but empty input gives an empty, non-null string, so callers can tell it apart from the
    // null string of a failure.
    return text.isNull() ? QStringLiteral("") : text;
}
