#include "transfer/XLSXNumberText.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace
{

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether the text reads as a finite double that is zero only when the text says zero.
bool fitsDouble(QStringView text, bool zero)
{
    QVarLengthArray<char, 64> latin1;
    for (const QChar c : text) {
        if (c != u'+' || !latin1.isEmpty())
            latin1.append(char(c.unicode()));
    }
    double value = 0;
    const char *end = latin1.constData() + latin1.size();
    const auto [stop, error] = std::from_chars(latin1.constData(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value) && (value != 0 || zero);
}

} // namespace

namespace XLSXNumberText
{

std::optional<Shape> shape(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qint64 digits = 0;
    qint64 fractionDigits = 0;
    // Zeros before the first digit that is not zero, and after the last one.
    qint64 leadingZeros = 0;
    qint64 trailingZeros = 0;
    bool nonZero = false;
    const auto take = [&](QChar c) {
        ++digits;
        if (c != u'0') {
            nonZero = true;
            trailingZeros = 0;
        } else if (nonZero) {
            ++trailingZeros;
        } else {
            ++leadingZeros;
        }
    };
    for (; i < n && isDigit(text[i]); ++i)
        take(text[i]);
    if (i < n && text[i] == u'.') {
        for (++i; i < n && isDigit(text[i]); ++i, ++fractionDigits)
            take(text[i]);
    }
    if (digits == 0)
        return std::nullopt;
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        const bool negative = i < n && text[i] == u'-';
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const qsizetype start = i;
        // Beyond any double's range long before it could overflow.
        for (; i < n && isDigit(text[i]); ++i)
            exponent = qMin<qint64>(exponent * 10 + (text[i].unicode() - u'0'), qint64(1) << 40);
        if (i == start)
            return std::nullopt;
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    Shape shape;
    if (nonZero) {
        shape.significantDigits = int(qMin<qint64>(digits - leadingZeros - trailingZeros, 1 << 30));
        // The value is its significant digits times 10 to this power.
        const qint64 power = exponent - fractionDigits + trailingZeros;
        shape.decimals = qMax<qint64>(0, -power);
        shape.wholeDigits = qMax<qint64>(0, power + shape.significantDigits);
    }
    shape.fitsDouble = fitsDouble(text, !nonZero);
    return shape;
}

} // namespace XLSXNumberText
