/*
 * Reads numbers written the way one import number format lays them out, and rewrites them as plain
 * text with a "." decimal point and an "e" exponent. The constructor takes the decimal and
 * grouping characters, the side of the minus and whether an exponent is allowed from the format
 * string. parse() then removes the sign, the exponent, the fraction and the thousands groups in
 * that order, and checks each part. takesAsWritten() answers, without building anything, whether
 * parse() would give the text back unchanged.
 */
#include "transfer/ImportNumberFormat.h"

#include <QStringList>

namespace
{

// Only ASCII digits pass: isDigit() also accepts digits of other scripts, and the bound at '9'
// turns them away. An empty text never counts as digits.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    }
    return true;
}

// Thousands groups: 1 to 3 digits not beginning with 0, then groups of exactly 3. Anything else holding
// the grouping character ("0.1", "1.5", "12.34" where "," is the decimal separator) is some other number
// written in another format, never one to read with the separator dropped.
bool groupedProperly(const QString &integer, QChar grouping)
{
    const QStringList groups = integer.split(grouping);
    for (int i = 0; i < groups.size(); ++i) {
        const qsizetype size = groups[i].size();
        if (!allDigits(groups[i]) || (i == 0 ? size > 3 || groups[i].startsWith(u'0') : size != 3))
            return false;
    }
    return true;
}

} // namespace

// A "." anywhere in the format makes "." the decimal separator and "," the grouping one; otherwise
// it is the reverse. So "(-)12345,00" reads "1.234,5" as 1234.5.
ImportNumberFormat::ImportNumberFormat(const QString &format, bool lenient)
    : decimal_(format.contains(QLatin1Char('.')) ? QLatin1Char('.') : QLatin1Char(',')),
      grouping_(decimal_ == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.')),
      minusSuffix_(format.endsWith(QLatin1String("(-)"))), scientific_(isScientific(format)),
      lenient_(lenient)
{
}

bool ImportNumberFormat::isScientific(const QString &format)
{
    return format.contains(QLatin1Char('e'));
}

std::optional<QString> ImportNumberFormat::parse(const QString &input) const
{
    QString text = input.trimmed();
    if (lenient_)
        text.remove(QLatin1Char(' '));
    bool negative = false;
    const QLatin1Char minus('-');
    // A trailing minus is taken by suffix formats and by lenient parsing. The leading minus is
    // only looked for when no trailing one was found, so "-5-" keeps a minus in its digits and
    // fails.
    if (minusSuffix_ || lenient_) {
        if (text.endsWith(minus)) {
            negative = true;
            text.chop(1);
        }
    }
    if (!negative && (!minusSuffix_ || lenient_) && text.startsWith(minus)) {
        negative = true;
        text.remove(0, 1);
    } else if (lenient_ && !negative && text.startsWith(QLatin1Char('+'))) {
        text.remove(0, 1);
    }

    QString exponent;
    const qsizetype e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        // An exponent needs a scientific format and at least one digit after its optional sign, so
        // "1e" and "1e+" are refused. A "+" is dropped and a "-" is kept.
        if (!scientific_)
            return std::nullopt;
        exponent = text.mid(e + 1);
        text.truncate(e);
        const QStringView digits =
            exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+'))
                ? QStringView(exponent).mid(1)
                : QStringView(exponent);
        if (!allDigits(digits))
            return std::nullopt;
        if (exponent.startsWith(QLatin1Char('+')))
            exponent.remove(0, 1);
    }

    // Only the first decimal separator splits the text; a second one lands in the fraction and
    // fails its digit check. "5." gives "5", ".5" gives "0.5", and "." alone is no number.
    const qsizetype point = text.indexOf(decimal_);
    QString integer = point >= 0 ? text.left(point) : text;
    const QString fraction = point >= 0 ? text.mid(point + 1) : QString();
    if (point >= 0 && !fraction.isEmpty() && !allDigits(fraction))
        return std::nullopt;
    // With "(-)12345.00", the text "1,234.50" has the integer part "1,234". Its groups "1" and
    // "234" pass, so it becomes "1234" and the result is "1234.50"; trailing zeros of the fraction
    // stay.
    if (integer.contains(grouping_)) {
        if (!groupedProperly(integer, grouping_))
            return std::nullopt;
        integer.remove(grouping_);
    }
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!integer.isEmpty() && !allDigits(integer))
        return std::nullopt;

    QString number = negative ? QStringLiteral("-") : QString();
    number += integer.isEmpty() ? QStringLiteral("0") : integer;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    if (!exponent.isEmpty())
        number += QLatin1Char('e') + exponent;
    return number;
}

// With a "." decimal format, "-12.5" and "007" are taken, but "12.", "1e5" and "-" are not. A ","
// decimal format only takes whole numbers. A strict suffix format refuses a leading minus, as
// parse() does.
bool ImportNumberFormat::takesAsWritten(QStringView text) const
{
    qsizetype at = 0;
    if (!text.isEmpty() && text[0] == u'-') {
        if (minusSuffix_ && !lenient_)
            return false;
        at = 1;
    }
    const auto digitsFrom = [&text](qsizetype from) {
        while (from < text.size() && text[from] >= u'0' && text[from] <= u'9')
            ++from;
        return from;
    };
    const qsizetype integerEnd = digitsFrom(at);
    if (integerEnd == at)
        return false;
    if (integerEnd == text.size())
        return true;
    return decimal_ == u'.' && text[integerEnd] == u'.' && integerEnd + 1 < text.size() &&
           digitsFrom(integerEnd + 1) == text.size();
}
