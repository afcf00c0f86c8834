/*
 * Writes an ImportMoment as ISO text, turns it into a QDateTime, and reads ISO text back into one.
 * isoText writes every part that is present: date, time, the fraction as stored, an offset and an
 * era mark. fromIso accepts a date, an optional time with optional seconds and fraction, and an
 * optional offset. The small helpers read digit runs and offsets by position in a view, with no
 * copies.
 */
#include "transfer/ImportMoment.h"

#include <QTimeZone>

namespace
{

// Written digit by digit: this runs for every date of an import.
void appendDigits(QString &out, int value, int width)
{
    // The digits are built in reverse and then appended from the end; the do-while writes at least
    // one digit, so 0 with width 0 gives "0", and 7 with width 2 gives "07".
    char16_t buffer[12];
    int length = 0;
    do {
        buffer[length++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 || length < width);
    while (length > 0)
        out.append(QChar(buffer[--length]));
}

// Digits from position at; the position after them.
qsizetype digitsFrom(QStringView text, qsizetype at)
{
    // Returns at itself when no digit is there, which is how callers detect a missing number.
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    return at;
}

// Callers check the digits first, so toInt here reads only a run of digits.
int number(QStringView text, qsizetype from, qsizetype to)
{
    return text.mid(from, to - from).toInt();
}

// "Z", "+01", "+0100", "+01:00" from at to the end; none for anything else.
std::optional<int> offsetAt(QStringView text, qsizetype at)
{
    const QStringView rest = text.mid(at);
    if (rest == u"Z")
        return 0;
    // Needs a sign and two digits of hours; "Z" alone means offset zero.
    if (rest.size() < 3 || (rest[0] != u'+' && rest[0] != u'-') || digitsFrom(rest, 1) < 3)
        return std::nullopt;
    const int hours = number(rest, 1, 3);
    int minutes = 0;
    // "+05:30" reads minutes at 4 and gives 19800; "+0530" reads them at 3; "-08" has no minutes
    // and gives -28800.
    qsizetype minutesAt = rest.size() > 3 && rest[3] == u':' ? 4 : 3;
    if (rest.size() > 3) {
        if (rest.size() != minutesAt + 2 || digitsFrom(rest, minutesAt) != minutesAt + 2)
            return std::nullopt;
        minutes = number(rest, minutesAt, minutesAt + 2);
    }
    // Hours up to 18, so "+19" and "+05:60" are refused.
    if (hours > 18 || minutes > 59)
        return std::nullopt;
    return (rest[0] == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
}

} // namespace

QString ImportMoment::isoText() const
{
    QString text;
    text.reserve(32);
    // A date before the common era has the year of its era and " BC" at the end, as PostgreSQL writes it
    // (a signed ISO year would count 1 BC as 0).
    const bool beforeCommonEra = date.isValid() && date.year() < 0;
    if (date.isValid()) {
        appendDigits(text, std::abs(date.year()), 4);
        text.append(u'-');
        appendDigits(text, date.month(), 2);
        text.append(u'-');
        appendDigits(text, date.day(), 2);
    }
    // A date alone ends here; a time alone starts the text with no leading space.
    if (!time.isValid())
        return beforeCommonEra ? text + QLatin1String(" BC") : text;
    if (!text.isEmpty())
        text.append(u' ');
    appendDigits(text, time.hour(), 2);
    text.append(u':');
    appendDigits(text, time.minute(), 2);
    text.append(u':');
    appendDigits(text, time.second(), 2);
    // The fraction keeps every digit it was read with, so "12:00:00.500" is written back as it was
    // read.
    if (!fraction.isEmpty())
        text.append(u'.').append(fraction);
    // An offset of -19800 seconds gives 330 minutes, written "-05:30".
    if (offsetSeconds) {
        const int minutes = std::abs(*offsetSeconds) / 60;
        text.append(*offsetSeconds < 0 ? u'-' : u'+');
        appendDigits(text, minutes / 60, 2);
        text.append(u':');
        appendDigits(text, minutes % 60, 2);
    }
    if (beforeCommonEra)
        text.append(QLatin1String(" BC"));
    return text;
}

QDateTime ImportMoment::dateTime() const
{
    // A missing date becomes 1970-01-01 and a missing time midnight; with no offset the moment is
    // taken as UTC, with one it is converted to local time.
    const QDate day = date.isValid() ? date : QDate(1970, 1, 1);
    const QTime clock = time.isValid() ? time : QTime(0, 0);
    if (offsetSeconds)
        return QDateTime(day, clock, QTimeZone(*offsetSeconds)).toLocalTime();
    return QDateTime(day, clock, Qt::UTC);
}

std::optional<ImportMoment> ImportMoment::fromIso(QStringView text)
{
    // The year needs at least four digits and may have more; "2024-02-30" passes the shape checks
    // but is refused when QDate finds it invalid.
    const qsizetype yearEnd = digitsFrom(text, 0);
    if (yearEnd < 4 || text.size() < yearEnd + 6 || text[yearEnd] != u'-' || text[yearEnd + 3] != u'-' ||
        digitsFrom(text, yearEnd + 1) != yearEnd + 3 || digitsFrom(text, yearEnd + 4) != yearEnd + 6)
        return std::nullopt;
    ImportMoment moment;
    moment.date = QDate(number(text, 0, yearEnd), number(text, yearEnd + 1, yearEnd + 3),
                        number(text, yearEnd + 4, yearEnd + 6));
    if (!moment.date.isValid())
        return std::nullopt;
    qsizetype at = yearEnd + 6;
    if (at == text.size())
        return moment;
    // A blank or "T" may separate date and time; any other character after the date is refused.
    if (text[at] != u' ' && text[at] != u'T')
        return std::nullopt;
    ++at;
    // Hours and minutes are required; seconds are optional, and a fraction is read only after
    // seconds.
    if (digitsFrom(text, at) != at + 2 || at + 5 > text.size() || text[at + 2] != u':' ||
        digitsFrom(text, at + 3) != at + 5)
        return std::nullopt;
    const int hour = number(text, at, at + 2);
    const int minute = number(text, at + 3, at + 5);
    int second = 0;
    at += 5;
    if (at < text.size() && text[at] == u':') {
        if (digitsFrom(text, at + 1) != at + 3)
            return std::nullopt;
        second = number(text, at + 1, at + 3);
        at += 3;
        if (at < text.size() && text[at] == u'.') {
            const qsizetype end = digitsFrom(text, at + 1);
            // The fraction must have between one and nine digits.
            if (end == at + 1 || end - at - 1 > 9)
                return std::nullopt;
            moment.fraction = text.mid(at + 1, end - at - 1).toString();
            at = end;
        }
    }
    // The first three fraction digits give the milliseconds: "5" becomes "500", "123456" becomes
    // 123, and no fraction becomes "00", which is 0.
    const int milliseconds = (moment.fraction + QStringLiteral("00")).left(3).toInt();
    moment.time = QTime(hour, minute, second, milliseconds);
    // QTime refuses hour 24 or minute 60, so such text is refused.
    if (!moment.time.isValid())
        return std::nullopt;
    // Anything left after the time must be an offset that runs to the end of the text.
    if (at < text.size()) {
        moment.offsetSeconds = offsetAt(text, at);
        if (!moment.offsetSeconds)
            return std::nullopt;
    }
    return moment;
}
