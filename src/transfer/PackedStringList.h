#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// An append-only list of texts packed into large blocks of characters, for tables of hundreds of
// thousands of short texts (a workbook's shared strings) that a list of QString would hold at several
// times their size. A text never straddles two blocks and a long one gets a block of its own, so no
// character is copied once stored; the entries sit in chunks of their own for the same reason.
class PackedStringList
{
public:
    PackedStringList() = default;
    // The list moved from is left empty.
    PackedStringList(PackedStringList &&other) noexcept;
    PackedStringList &operator=(PackedStringList &&other) noexcept;

    qsizetype size() const { return count_; }
    // The text of entry index (0 to size() - 1); valid until the list is cleared or destroyed.
    QStringView at(qsizetype index) const
    {
        const Entry &entry = entries_[size_t(index) >> entryChunkBits][size_t(index) & entryChunkMask];
        return QStringView(blocks_[entry.block].get() + entry.offset, qsizetype(entry.length));
    }
    // Appends a copy of the text; answers its index.
    qsizetype append(QStringView text);
    void clear();

private:
    // Block, offset and length in 32 bits each, so that an entry costs 12 bytes and not the 16 of a
    // pointer and a length.
    struct Entry {
        quint32 block;
        quint32 offset;
        quint32 length;
    };
    static constexpr quint32 blockCharacters = 32768;
    // Longer texts get a block of their own, so that a shared block loses at most this much at its end.
    static constexpr qsizetype ownBlockAbove = blockCharacters / 4;
    static constexpr size_t entryChunkBits = 12;
    static constexpr size_t entryChunkMask = (size_t(1) << entryChunkBits) - 1;

    quint32 storeCharacters(QStringView text, quint32 *offset);

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    std::vector<std::unique_ptr<Entry[]>> entries_;
    qsizetype count_ = 0;
    // The block that short texts fill, none before the first.
    char16_t *shared_ = nullptr;
    quint32 sharedBlock_ = 0;
    quint32 sharedUsed_ = 0;
};
