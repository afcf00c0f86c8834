#pragma once

#include "client/MomentPatterns.h"
#include "client/RowMemory.h"
#include "client/VornCell.h"

#include <QStringView>

#include <memory>

// One portion of rows as the backend handed it over, unpacked into three flat arrays in the result set's
// row memory: the text of every cell one after another, where each cell's text ends, and each cell's
// kind. No object per row or cell, 3 bytes per cell beside its text (5 when the portion's text is longer
// than 16 bits can count, which a portion of ordinary cells never is), and the text takes one byte a
// character when the whole portion is Latin-1 (as most data is) and two otherwise. Immutable once made,
// so readers need no lock.
class PackedRows
{
public:
    // The rows of the backend's packed text (as VornResultset.takeRows packs them after its first
    // character: the number of rows, then per cell a
    // tag, and for cells with text (binary values among them) its length and the text; numbers seven bits to
    // a character, lowest first, 0x80 marking more); dates and times that cross as the database's text are
    // kept as the patterns show them. Null when the text does not hold that many rows of that many columns,
    // holds such a date or time without its pattern, or no memory is left for them.
    static std::shared_ptr<const PackedRows> unpack(QStringView packed, int columns, RowMemory &memory,
                                                    const MomentPatterns *moments = nullptr);

    int rowCount() const { return rowCount_; }
    int columnCount() const { return columns_; }
    // The cell of a row and column (both 0-based, within range).
    VornCell cell(int row, int column) const;

private:
    PackedRows() = default;
    // Where the text of the cell (by its index in the portion) ends.
    quint32 end(size_t index) const
    {
        return narrowEnds_ ? static_cast<const quint16 *>(ends_)[index]
                           : static_cast<const quint32 *>(ends_)[index];
    }

    int columns_ = 0;
    int rowCount_ = 0;
    std::shared_ptr<const void> memory_;
    const void *ends_ = nullptr;
    bool narrowEnds_ = false;
    const std::byte *text_ = nullptr;
    bool latin1_ = false;
    const VornCell::Kind *kinds_ = nullptr;
};
