#include "client/MomentPatterns.h"

#include <algorithm>

namespace
{
// "2024-03-31 02:30:00.123456789": no longer text names a date and time.
constexpr qsizetype longestText = 29;
// What follows a date before the common era, in the database's text and in the text shown.
constexpr QStringView beforeCommonEra = u" BC";
// The letters whose numbers a date and time has (a month by its number only).
constexpr QStringView fieldLetters = u"yMLdHkKhmsS";

// The number written by count ASCII digits from start; -1 when one is no digit.
int digits(QStringView text, qsizetype start, qsizetype count)
{
    int value = 0;
    for (qsizetype i = start; i < start + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2)
        return days[month - 1];
    const bool leap = (year & 3) == 0 && (year % 100 != 0 || year % 400 == 0);
    return leap ? 29 : 28;
}

// The most digits an int has.
constexpr int longestNumber = 10;

// Writes the number (not negative) with at least width digits, zero-padded, at out; the end of it.
char16_t *writePadded(char16_t *out, int number, int width)
{
    // Most fields are a number below 100 in two digits: a date and time writes six or seven of them.
    if (width == 2 && number < 100) {
        out[0] = char16_t(u'0' + number / 10);
        out[1] = char16_t(u'0' + number % 10);
        return out + 2;
    }
    int count = 1;
    for (int rest = number / 10; rest > 0; rest /= 10)
        ++count;
    char16_t *end = out + std::max(count, width);
    for (char16_t *at = end - 1; at >= out; --at) {
        *at = char16_t(u'0' + number % 10);
        number /= 10;
    }
    return end;
}

// Writes the digits after the decimal point: every significant digit, at least width of them.
char16_t *writeFraction(char16_t *out, int nanos, int width)
{
    int count = 9;
    while (count > width && nanos % 10 == 0) {
        nanos /= 10;
        --count;
    }
    return writePadded(out, nanos, count);
}
} // namespace

std::optional<MomentPatterns> MomentPatterns::fromCode(QStringView code)
{
    MomentPatterns patterns;
    qsizetype position = 0;
    if (!readPattern(code, position, patterns.dateTime_) ||
        !readPattern(code, position, patterns.midnight_) || !readPattern(code, position, patterns.time_) ||
        position != code.size())
        return std::nullopt;
    return patterns;
}

bool MomentPatterns::readPattern(QStringView code, qsizetype &position, Pattern &pattern)
{
    if (position >= code.size())
        return false;
    const qsizetype length = code[position++].unicode();
    if (length == 0)
        return true; // no pattern
    const qsizetype end = position + length - 1;
    if (end > code.size())
        return false;
    Written written;
    while (position < end) {
        if (position + 2 > end)
            return false;
        Piece piece;
        const char16_t letter = code[position++].unicode();
        const int count = code[position++].unicode();
        if (letter == u'\'') {
            if (position + count > end)
                return false;
            const QStringView literal = code.sliced(position, count);
            piece.literal.assign(literal.utf16(), literal.utf16() + count);
            written.longest += size_t(count);
            position += count;
        } else if (!fieldLetters.contains(QChar(letter)) || count < 1) {
            return false;
        } else {
            piece.letter = letter;
            piece.count = count;
            written.longest += size_t(std::max(count, longestNumber));
        }
        written.pieces.push_back(std::move(piece));
    }
    pattern = std::move(written);
    return true;
}

bool MomentPatterns::showsWhole() const
{
    if (!dateTime_)
        return false;
    constexpr QStringView hourLetters = u"HhkK";
    // The fields of a time, each written after the one before it.
    constexpr QStringView timeLetters = u"msS";
    bool hour = false;
    qsizetype last = -1;
    for (const Piece &piece : dateTime_->pieces) {
        if (piece.letter == u'y' && piece.count == 2)
            return false;
        hour = hour || (piece.letter != 0 && hourLetters.contains(QChar(piece.letter)));
        if (piece.letter != 0)
            last = std::max(last, timeLetters.indexOf(QChar(piece.letter)));
    }
    return hour ? last == timeLetters.size() - 1 : last >= 0;
}

bool MomentPatterns::appendShown(QStringView text, bool timeOfDay, std::u16string &out) const
{
    Fields fields;
    if (timeOfDay) {
        if (!time_)
            return false;
        if (text.size() <= longestText && readTime(text, 0, fields))
            write(*time_, fields, out);
        else
            out.append(text.utf16(), size_t(text.size()));
        return true;
    }
    if (!dateTime_ || !midnight_)
        return false;
    // Years outside 1 to 9999 have no text in the pattern: they show as the database wrote them.
    if (!readDateTime(text, fields) || fields.year < 1 || fields.year > 9999) {
        out.append(text.utf16(), size_t(text.size()));
        return true;
    }
    const bool midnight = fields.hour == 0 && fields.minute == 0 && fields.second == 0 && fields.nano == 0;
    write(midnight ? *midnight_ : *dateTime_, fields, out);
    if (fields.beforeCommonEra)
        out.append(beforeCommonEra.utf16(), size_t(beforeCommonEra.size()));
    return true;
}

bool MomentPatterns::readDateTime(QStringView text, Fields &fields)
{
    fields.beforeCommonEra = text.size() > 10 && text.endsWith(beforeCommonEra);
    if (fields.beforeCommonEra)
        text.chop(beforeCommonEra.size());
    const qsizetype length = text.size();
    if (length < 10 || length > longestText || text[4] != u'-' || text[7] != u'-')
        return false;
    fields.year = digits(text, 0, 4);
    fields.month = digits(text, 5, 2);
    fields.day = digits(text, 8, 2);
    // The leap years of the proleptic calendar: 1 BC is its year 0.
    const int prolepticYear = fields.beforeCommonEra ? 1 - fields.year : fields.year;
    if (fields.year < 0 || (fields.beforeCommonEra && fields.year == 0) || fields.month < 1 ||
        fields.month > 12 || fields.day < 1 || fields.day > daysInMonth(prolepticYear, fields.month))
        return false;
    if (length == 10)
        return true;
    // The ISO 8601 'T' may stand for the blank (text kept by SQLite).
    return (text[10] == u' ' || text[10] == u'T') && readTime(text, 11, fields);
}

bool MomentPatterns::readTime(QStringView text, qsizetype start, Fields &fields)
{
    const qsizetype length = text.size() - start;
    if (length < 5 || text[start + 2] != u':')
        return false;
    fields.hour = digits(text, start, 2);
    fields.minute = digits(text, start + 3, 2);
    if (length > 5) {
        if (length < 8 || text[start + 5] != u':')
            return false;
        fields.second = digits(text, start + 6, 2);
        if (length > 8) {
            const qsizetype fractionDigits = length - 9;
            if (text[start + 8] != u'.' || fractionDigits < 1 || fractionDigits > 9)
                return false;
            fields.nano = digits(text, start + 9, fractionDigits);
            for (qsizetype i = fractionDigits; i < 9 && fields.nano >= 0; ++i)
                fields.nano *= 10;
        }
    }
    return fields.hour >= 0 && fields.hour < 24 && fields.minute >= 0 && fields.minute < 60 &&
           fields.second >= 0 && fields.second < 60 && fields.nano >= 0;
}

void MomentPatterns::write(const Written &pattern, const Fields &fields, std::u16string &out)
{
    // Written on the stack and appended once: growing the text by the longest a pattern can write would
    // clear those characters first.
    constexpr size_t onStack = 128;
    char16_t stack[onStack];
    const bool fits = pattern.longest <= onStack;
    const size_t start = out.size();
    if (!fits)
        out.resize(start + pattern.longest);
    char16_t *const first = fits ? stack : out.data() + start;
    char16_t *at = first;
    for (const Piece &piece : pattern.pieces) {
        const int count = piece.count;
        switch (piece.letter) {
        case u'y':
            at = writePadded(at, count == 2 ? fields.year % 100 : fields.year, count);
            break;
        case u'M':
        case u'L':
            at = writePadded(at, fields.month, count);
            break;
        case u'd':
            at = writePadded(at, fields.day, count);
            break;
        case u'H':
            at = writePadded(at, fields.hour, count);
            break;
        case u'k':
            at = writePadded(at, fields.hour == 0 ? 24 : fields.hour, count);
            break;
        case u'K':
            at = writePadded(at, fields.hour % 12, count);
            break;
        case u'h':
            at = writePadded(at, fields.hour % 12 == 0 ? 12 : fields.hour % 12, count);
            break;
        case u'm':
            at = writePadded(at, fields.minute, count);
            break;
        case u's':
            at = writePadded(at, fields.second, count);
            break;
        case u'S':
            at = writeFraction(at, fields.nano, std::min(count, 9));
            break;
        default:
            // Literals are most often one separator.
            if (piece.literal.size() == 1)
                *at++ = piece.literal.front();
            else
                at = std::copy(piece.literal.begin(), piece.literal.end(), at);
        }
    }
    if (fits)
        out.append(first, size_t(at - first));
    else
        out.resize(start + size_t(at - first));
}
