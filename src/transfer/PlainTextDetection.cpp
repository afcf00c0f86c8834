/*
 * Heuristics over the first block of a plain-text file, none of them keeping state. textEncoding
 * and lines turn the block into lines; fixedWidth and separator choose between columns cut at
 * fixed places and fields split at a character, and fillerAndColumns finds those places. skipStart
 * (with titledHeader), contentHeaders, quote and quoteEscapeDouble work on rows already split into
 * fields.
 */
#include "transfer/PlainTextDetection.h"

#include "transfer/ImportEncoding.h"

#include <QHash>
#include <QMap>
#include <QtMath>

namespace PlainTextDetection
{

quint64 textEncoding(const QByteArray &block, quint64 current)
{
    using namespace ImportEncoding;
    if (block.startsWith("\xEF\xBB\xBF"))
        return utf8;
    if (block.startsWith("\xFF\xFE"))
        return utf16LittleEndian;
    if (block.startsWith("\xFE\xFF"))
        return utf16BigEndian;
    // In UTF-16 text of ASCII characters every other byte is zero: at even offsets for big-endian,
    // at odd ones for little-endian. 200 bytes of big-endian ASCII give even = 100, 50% against a
    // bar of 26%.
    if (block.size() > 128) {
        qint64 even = 0;
        qint64 odd = 0;
        for (qsizetype i = 0; i < block.size(); ++i)
            (i % 2 == 0 ? even : odd) += block[i] == '\0' ? 1 : 0;
        if (even * 100 / block.size() >= 26)
            return utf16BigEndian;
        if (odd * 100 / block.size() >= 26)
            return utf16LittleEndian;
    }
    // A full block may end inside a character.
    for (const quint64 candidate : {utf8, windowsLatin1, isoLatin1}) {
        // Only UTF-8 is retried with one to three trailing bytes dropped; each Latin candidate
        // gets the whole block once.
        for (int cut = 0; cut < 4 && cut < block.size(); ++cut) {
            if (decodesWholly(block.chopped(cut), candidate))
                return candidate;
            if (candidate != utf8)
                break;
        }
    }
    // An empty block tries nothing and is taken as UTF-8; any other block that no candidate
    // decodes keeps the caller's choice.
    return block.isEmpty() ? utf8 : current;
}

QStringList lines(const QString &text)
{
    QStringList parts = text.split(QLatin1Char('\n'));
    const QStringList atCr = text.split(QLatin1Char('\r'));
    if (atCr.size() > parts.size())
        parts = atCr;
    const QStringList atCrLf = text.split(QStringLiteral("\r\n"));
    // For "a\r\nb\r\nc" LF and CR both give three parts with a stray CR or LF, and CR LF gives
    // three clean ones, which then win.
    if (atCrLf.size() >= 2)
        parts = atCrLf;
    return parts;
}

namespace
{

// A line's length in characters as the import cuts its columns: a pair of code units beyond the basic
// plane is one character.
qsizetype characterCount(QStringView line)
{
    qsizetype count = 0;
    for (qsizetype at = 0; at < line.size(); ++count)
        at += line[at].isHighSurrogate() && at + 1 < line.size() && line[at + 1].isLowSurrogate() ? 2 : 1;
    return count;
}

// Two equal characters side by side that are neither letters nor digits: the filler of a field
// shorter than its width.
bool holdsPadding(const QString &line)
{
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == line[i - 1] && !line[i].isLetterOrNumber())
            return true;
    }
    return false;
}

} // namespace

bool fixedWidth(const QStringList &lines)
{
    QHash<qsizetype, int> counts;
    int nonEmpty = 0;
    bool padded = false;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        ++nonEmpty;
        const qsizetype length = characterCount(line);
        // A line of 4096 characters or more counts as non-empty but has no length entry, so it
        // weighs against the result.
        if (length < 4096)
            ++counts[length];
        padded = padded || holdsPadding(line);
    }
    // Lines of one length without padding are values of one length (timestamps, codes) in a single
    // column, not fields cut at their separators' places.
    if (nonEmpty < 3 || !padded)
        return false;
    int most = 0;
    for (int count : counts)
        most = qMax(most, count);
    // With 10 non-empty lines, 9 of one length pass by the first test though 90% fails the second.
    return most >= nonEmpty - 1 || most * 100 / nonEmpty >= 96;
}

QChar separator(const QStringList &lines)
{
    QChar best = QLatin1Char(',');
    qint64 bestScore = -1;
    for (const QChar candidate : {QChar(u'\t'), QChar(u';'), QChar(u'|'), QChar(u',')}) {
        qint64 total = 0;
        qint64 counted = 0;
        int missing = 0;
        for (const QString &line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            ++counted;
            total += line.split(candidate).size();
            missing += line.contains(candidate) ? 0 : 1;
        }
        // A candidate missing from four or more lines scores 0; otherwise it scores the truncated
        // average of fields per line. Five lines of "a;b;c" give ';' 3 and ',' 0. The strict >
        // keeps the earlier candidate on ties, and the tab always beats the starting -1, so when
        // all score 0 the tab is chosen.
        const qint64 score = counted > 0 && missing < 4 ? total / counted : 0;
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

namespace
{

// Turns a line split at the filler into widths. Each empty piece is one filler that joins the next
// field met, walking forward for right-aligned fields and backward for left-aligned ones, and each
// field but the first also takes the filler that split removed. "ab  cd" right-aligned gives
// ["ab","","cd"] and widths 2 and 1 + 2 + 1 = 4, six in all like the line. Filler left over at the
// far end becomes a width of its own.
QList<int> widthsOfLine(const QStringList &pieces, bool alignLeft)
{
    QList<int> widths;
    int run = 0;
    bool first = true;
    const qsizetype n = pieces.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QString &piece = pieces[alignLeft ? n - 1 - k : k];
        if (piece.isEmpty()) {
            ++run;
            continue;
        }
        const int width = run + int(characterCount(piece)) + (first ? 0 : 1);
        alignLeft ? widths.prepend(width) : widths.append(width);
        first = false;
        run = 0;
    }
    if (run > 0)
        alignLeft ? widths.prepend(run) : widths.append(run);
    return widths;
}

} // namespace

FixedLayout fillerAndColumns(const QStringList &lines)
{
    FixedLayout layout;
    // Only the first 20 lines vote on filler and widths; the alignment is counted over all lines.
    const QStringList head = lines.mid(0, 20);
    QMap<ushort, int> counts;
    const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-");
    for (const QString &line : head) {
        for (QChar c : line.toLower()) {
            // Lowercasing leaves letters, digits and '-' out of the vote, so any other ASCII
            // character (the space too) can be the filler. Fewer than three uses fall back to a
            // space, and a tie goes to the lowest code, since the map is walked in key order.
            if (c.unicode() < 128 && !plain.contains(c))
                ++counts[c.unicode()];
        }
    }
    layout.filler = QLatin1Char(' ');
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            layout.filler = QChar(it.key());
        }
    }
    if (most < 3)
        layout.filler = QLatin1Char(' ');
    int startsFilled = 0;
    int endsFilled = 0;
    for (const QString &line : lines) {
        if (characterCount(line) < 2)
            continue;
        startsFilled += line.front() == layout.filler ? 1 : 0;
        endsFilled += line.back() == layout.filler ? 1 : 0;
    }
    // More lines ending in filler than starting with it means the padding follows the text.
    layout.alignLeft = endsFilled > startsFilled;
    QList<QList<int>> candidates;
    QList<int> occurrences;
    for (const QString &line : head) {
        if (characterCount(line) < 3)
            continue;
        const QList<int> widths = widthsOfLine(line.split(layout.filler), layout.alignLeft);
        const qsizetype at = candidates.indexOf(widths);
        if (at < 0) {
            candidates.append(widths);
            occurrences.append(1);
        } else {
            ++occurrences[at];
        }
    }
    // The widths most lines share win, the list with more columns on equal counts. Lines under
    // three characters do not vote, and with no vote the widths stay empty.
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (chosen < 0 || occurrences[i] > occurrences[chosen] ||
            (occurrences[i] == occurrences[chosen] && candidates[i].size() > candidates[chosen].size()))
            chosen = i;
    }
    if (chosen >= 0)
        layout.widths = candidates[chosen];
    return layout;
}

qint64 titledHeader(const QList<QStringList> &rows)
{
    QList<int> counts;
    int widest = 0;
    QHash<qsizetype, int> widths;
    for (const QStringList &row : rows) {
        int filled = 0;
        for (const QString &field : row)
            filled += field.isEmpty() ? 0 : 1;
        counts.append(filled);
        widest = qMax(widest, filled);
        if (filled > 0)
            ++widths[row.size()];
    }
    // The width of most rows: the table's lines.
    qsizetype width = 0;
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) {
        if (it.value() > widths.value(width) || (it.value() == widths.value(width) && it.key() > width))
            width = it.key();
    }
    // Only the upper half is searched, and the first row with two or more filled fields that is at
    // least as wide as the table decides. It is the header only when it is not row 0, fills as
    // many fields as the fullest row and reads as names.
    for (qsizetype i = 0; i < rows.size() / 2; ++i) {
        if (counts[i] <= 1 || rows[i].size() < width)
            continue;
        return i > 0 && counts[i] == widest && contentHeaders(rows[i]) ? i : 0;
    }
    return 0;
}

qint64 skipStart(const QList<QStringList> &rows)
{
    QList<int> counts;
    int lo = 1000;
    int hi = 0;
    for (const QStringList &row : rows) {
        int filled = 0;
        for (const QString &field : row)
            filled += field.isEmpty() ? 0 : 1;
        counts.append(filled);
        if (filled > 0) {
            lo = qMin(lo, filled);
            hi = qMax(hi, filled);
        }
    }
    if (rows.size() < 10)
        return 0;
    // Lo and hi are the fewest and most filled fields of a non-empty row. With 1 (a title) and 8,
    // the threshold is 9 * 0.25 = 2.25, so the first row with three filled fields starts the data.
    // With no filled field at all the threshold is 250 and start stays 0.
    const double threshold = std::ceil(double(lo + hi)) * 0.25;
    qint64 start = 0;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        if (counts[i] >= threshold) {
            start = i;
            break;
        }
    }
    return qMax(start, titledHeader(rows));
}

bool contentHeaders(const QStringList &row)
{
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvw");
    for (const QString &given : row) {
        // The row may be read before its quotes are known: quotes around a name are no part of it.
        QStringView field(given);
        if (field.size() >= 2 && (field.front() == u'"' || field.front() == u'\'') &&
            field.back() == field.front())
            field = field.mid(1, field.size() - 2);
        if (field.isEmpty())
            continue;
        int count = 0;
        for (QChar c : field)
            count += letters.contains(c.toLower()) ? 1 : 0;
        // A field reads as a name when at least half its characters are letters from a to w:
        // "id_2" has 2 of 4 and passes, "2024" fails the row. Empty fields are passed over, so a
        // row of only empty fields reads as names.
        if (count * 2 < field.size())
            return false;
    }
    return true;
}

QChar quote(const QList<QStringList> &rows)
{
    int apostrophes = 0;
    int doubles = 0;
    for (const QStringList &row : rows) {
        for (const QString &field : row) {
            const QString trimmed = field.trimmed();
            apostrophes += trimmed.startsWith(QLatin1Char('\'')) ? 1 : 0;
            doubles += trimmed.startsWith(QLatin1Char('"')) ? 1 : 0;
        }
    }
    // A tie, no quotes at all included, gives the double quote.
    return apostrophes > doubles ? QLatin1Char('\'') : QLatin1Char('"');
}

bool quoteEscapeDouble(const QStringList &lines, QChar separator)
{
    qint64 doubled = 0;
    qint64 escaped = 0;
    for (const QString &line : lines.mid(0, 50)) {
        for (const QString &field : line.split(separator)) {
            const QString trimmed = field.trimmed();
            if (trimmed.size() < 3)
                continue;
            doubled += trimmed.split(QStringLiteral("\"\"")).size() - 1;
            escaped += trimmed.split(QStringLiteral("\\\"")).size() - 1;
        }
    }
    // Only the first 50 lines and fields of three or more characters after trimming count; a tie,
    // neither form included, keeps doubling.
    return escaped <= doubled;
}

} // namespace PlainTextDetection
