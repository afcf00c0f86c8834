#include "transfer/XLSXNumberText.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <string_view>

namespace
{

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text without a leading "+", in Latin-1.
QVarLengthArray<char, 64> latin1(QStringView text)
{
    QVarLengthArray<char, 64> bytes;
    for (const QChar c : text) {
        if (c != u'+' || !bytes.isEmpty())
            bytes.append(char(c.unicode()));
    }
    return bytes;
}

// The double the text reads as; none when it reads as none.
std::optional<double> doubleOf(QStringView text)
{
    const QVarLengthArray<char, 64> bytes = latin1(text);
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A nonzero decimal as its significant digits and the power of ten of the last of them.
struct Decimal {
    QByteArray digits;
    qint64 power = 0;
};

// The double's shortest decimal, from its shortest scientific form ("3.0000000000000004e-01").
Decimal shortestDecimal(double value)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view written(buffer, error == std::errc() ? size_t(end - buffer) : 0);
    const size_t e = written.find('e');
    Decimal decimal;
    for (const char c : written.substr(0, e)) {
        if (c >= '0' && c <= '9')
            decimal.digits.append(c);
    }
    qint64 exponent = 0;
    if (e != std::string_view::npos)
        std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), written.data() + written.size(),
                        exponent);
    while (decimal.digits.size() > 1 && decimal.digits.endsWith('0'))
        decimal.digits.chop(1);
    decimal.power = exponent - (decimal.digits.size() - 1);
    return decimal;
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
    // The digits from the first that is not zero on, trailing zeros included.
    QByteArray significant;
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
        if (nonZero)
            significant.append(char(c.unicode()));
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
    const std::optional<double> value = doubleOf(text);
    shape.fitsDouble = value && std::isfinite(*value) && (*value != 0 || !nonZero);
    if (shape.fitsDouble && !nonZero) {
        shape.isDouble = true;
    } else if (shape.fitsDouble && shape.significantDigits <= 17) {
        const Decimal shortest = shortestDecimal(*value);
        significant.chop(trailingZeros);
        shape.isDouble =
            shortest.digits == significant && shortest.power == exponent - fractionDigits + trailingZeros;
    }
    return shape;
}

} // namespace XLSXNumberText
