#pragma once

#include "transfer/PackedStringList.h"

#include <QStringView>

#include <memory>

// Distinct texts, each stored once in a PackedStringList and numbered in the order of first arrival
// (a workbook's shared strings as they are written). The texts are found through an open-addressing
// table of 32-bit entry numbers that holds neither texts nor hashes, so that a ~20-character text
// costs about 60 bytes in all. Growing doubles only that table; the stored texts never move.
class PackedStringPool
{
public:
    qsizetype size() const { return strings_.size(); }
    // The text of entry index (0 to size() - 1); valid until the pool is cleared or destroyed.
    QStringView at(qsizetype index) const { return strings_.at(index); }
    // The index of the text; a text the pool does not hold yet is added at the end.
    qsizetype intern(QStringView text);
    void clear();

private:
    // The slot that holds the text's entry, or else the empty slot where it belongs.
    size_t slotFor(QStringView text, size_t hash) const;
    void growTable();

    PackedStringList strings_;
    // Entry number + 1 per slot, 0 for an empty slot; the slot count is a power of two.
    std::unique_ptr<quint32[]> slots_;
    size_t slotMask_ = 0;
};
