#pragma once

#include <QByteArray>
#include <QString>

// How the popup editor shows a binary value to read: a line with its size, and its bytes as lines of
// sixteen, each with its offset, the bytes in hexadecimal and the bytes that are printable ASCII.
class BinaryText
{
public:
    // "3 bytes"; for a value whose first bytes only are shown, how many of how many; for a value of
    // unknown size, that its bytes cannot be shown.
    static QString sizeLine(qint64 size, qsizetype shown);
    // "00000000  00 ff 10 ...  |...|", one line per sixteen bytes, lines ended by a line feed.
    static QString hexLines(const QByteArray &bytes);
};
