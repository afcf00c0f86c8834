/*
 * Formats a binary value for reading as a localized size line and a hex dump. The dump has sixteen
 * bytes per line, each line an offset, the hex pairs in two groups of eight, and a printable-ASCII
 * column. Both functions are static and share no state.
 */
#include "resultset/BinaryText.h"

#include <QCoreApplication>
#include <QLocale>

namespace
{
constexpr qsizetype bytesPerLine = 16;
const char digits[] = "0123456789abcdef";

QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}
} // namespace

QString BinaryText::sizeLine(qint64 size, qsizetype shown)
{
    // A negative size marks a value whose size is unknown.
    if (size < 0)
        return text("A binary value whose bytes cannot be shown.");
    const QLocale locale;
    // Example: size 70000 with 1024 shown gives "70,000 bytes (the first 1,024 shown)" in an
    // English locale.
    QString line = size == 1 ? text("1 byte") : text("%1 bytes").arg(locale.toString(size));
    if (shown < size)
        line += u' ' + text("(the first %1 shown)").arg(locale.toString(shown));
    return line;
}

QString BinaryText::hexLines(const QByteArray &bytes)
{
    QString lines;
    // Offset, two blanks, 16 bytes of three characters and one more blank in the middle, a blank, the
    // ASCII column between bars, a line feed.
    lines.reserve((bytes.size() / bytesPerLine + 1) * 79);
    for (qsizetype start = 0; start < bytes.size(); start += bytesPerLine) {
        const qsizetype count = std::min(bytesPerLine, bytes.size() - start);
        // The offset is eight zero-padded lowercase hex digits: start 32 gives "00000020".
        lines += QStringLiteral("%1 ").arg(quint64(start), 8, 16, QLatin1Char('0'));
        QString printable;
        for (qsizetype i = 0; i < bytesPerLine; ++i) {
            // Byte 8 gets two blanks before it instead of one, splitting the line into halves.
            lines += i == bytesPerLine / 2 ? QStringLiteral("  ") : QStringLiteral(" ");
            // A short last line is padded with blanks so its ASCII column lines up with full
            // lines.
            if (i >= count) {
                lines += QStringLiteral("  ");
                continue;
            }
            const auto byte = quint8(bytes.at(start + i));
            lines += QLatin1Char(digits[byte >> 4]);
            lines += QLatin1Char(digits[byte & 0xF]);
            // Bytes 0x20 through 0x7E show as themselves; every other byte shows as a dot.
            printable += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'.');
        }
        lines += QStringLiteral("  |") + printable + QStringLiteral("|\n");
    }
    return lines;
}
