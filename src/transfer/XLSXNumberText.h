#pragma once

#include <QStringView>

#include <optional>

// What a decimal number text ("-12.50", "4.9E-324") needs of a workbook cell: spreadsheets keep numbers
// as doubles, which hold 15 significant decimal digits, and show them in a format with a fixed number of
// decimals at most.
namespace XLSXNumberText
{

struct Shape {
    // Digits from the first to the last that is not zero; 0 for zero.
    int significantDigits = 0;
    // Decimals the value needs to be shown exactly; 0 for a whole number.
    qint64 decimals = 0;
    // Digits the value has before the decimal point; 0 for zero and for a value below one.
    qint64 wholeDigits = 0;
    // The value is a finite double that is zero only when the text is.
    bool fitsDouble = false;
    // The value is exactly the shortest decimal of the double it reads as, so a reader of the double
    // gets the value back ("0.30000000000000004" is, "9223372036854775807" is not).
    bool isDouble = false;
};

// None for a text that is no decimal number (optionally signed, optionally with an exponent).
std::optional<Shape> shape(QStringView text);

} // namespace XLSXNumberText
