#include "client/ImportRowPacker.h"

#include <utility>

void ImportRowPacker::beginRow()
{
    // The count's place, kept by the first row.
    if (cells_.isEmpty())
        cells_.fill(QChar(char16_t(0x80)), CountWidth);
    ++rowCount_;
}

void ImportRowPacker::appendText(QStringView text)
{
    cells_.append(QChar(TextTag));
    appendNumber(cells_, text.size());
    cells_.append(text);
}

QString ImportRowPacker::take()
{
    if (cells_.isEmpty())
        cells_.fill(QChar(char16_t(0x80)), CountWidth);
    // Every character of the count but the last is marked as followed by more, also where its bits are
    // all zero: the backend reads the same number.
    qsizetype count = rowCount_;
    for (int i = 0; i < CountWidth; ++i) {
        const char16_t part = char16_t(count & 0x7F);
        cells_[i] = QChar(char16_t(i + 1 < CountWidth ? part | 0x80 : part));
        count >>= 7;
    }
    rowCount_ = 0;
    return std::exchange(cells_, QString());
}

void ImportRowPacker::appendNumber(QString &out, qsizetype number)
{
    while (number >= 0x80) {
        out.append(QChar(char16_t(0x80 | (number & 0x7F))));
        number >>= 7;
    }
    out.append(QChar(char16_t(number)));
}
