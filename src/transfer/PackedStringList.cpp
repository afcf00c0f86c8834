/*
 * Storage for the packed list. append has storeCharacters find room for the characters, then
 * records block, offset and length in the current chunk of entries, adding a chunk of 4096 entries
 * whenever the count reaches a new one. A move hands over the vectors and the fill state and then
 * clears the source.
 */
#include "transfer/PackedStringList.h"

#include <algorithm>
#include <limits>

PackedStringList::PackedStringList(PackedStringList &&other) noexcept
{
    *this = std::move(other);
}

PackedStringList &PackedStringList::operator=(PackedStringList &&other) noexcept
{
    if (this != &other) {
        blocks_ = std::move(other.blocks_);
        entries_ = std::move(other.entries_);
        count_ = other.count_;
        shared_ = other.shared_;
        sharedBlock_ = other.sharedBlock_;
        sharedUsed_ = other.sharedUsed_;
        // Clearing also resets the source's shared-block pointer, which would otherwise point into
        // a block now owned here.
        other.clear();
    }
    return *this;
}

qsizetype PackedStringList::append(QStringView text)
{
    Q_ASSERT_X(text.size() <= qsizetype(std::numeric_limits<quint32>::max()), "PackedStringList::append",
               "text too long for an entry");
    Entry entry;
    entry.length = quint32(text.size());
    entry.block = storeCharacters(text, &entry.offset);
    // Index 5000 lands in chunk 5000 >> 12 = 1 at slot 5000 & 4095 = 904.
    const size_t chunk = size_t(count_) >> entryChunkBits;
    if (chunk == entries_.size())
        entries_.push_back(std::make_unique_for_overwrite<Entry[]>(entryChunkMask + 1));
    entries_[chunk][size_t(count_) & entryChunkMask] = entry;
    return count_++;
}

quint32 PackedStringList::storeCharacters(QStringView text, quint32 *offset)
{
    const qsizetype length = text.size();
    // Texts over 8192 characters get a block of exactly their size, and the shared block stays
    // open for the next short text.
    if (length > ownBlockAbove) {
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(length)));
        std::copy_n(text.utf16(), length, blocks_.back().get());
        *offset = 0;
        return quint32(blocks_.size() - 1);
    }
    // A text that does not fit the rest of the shared block opens a new one; the unused tail of
    // the old one is lost.
    if (!shared_ || sharedUsed_ + length > blockCharacters) {
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(blockCharacters));
        shared_ = blocks_.back().get();
        sharedBlock_ = quint32(blocks_.size() - 1);
        sharedUsed_ = 0;
    }
    std::copy_n(text.utf16(), length, shared_ + sharedUsed_);
    *offset = sharedUsed_;
    sharedUsed_ += quint32(length);
    return sharedBlock_;
}

void PackedStringList::clear()
{
    blocks_.clear();
    entries_.clear();
    count_ = 0;
    shared_ = nullptr;
    sharedBlock_ = 0;
    sharedUsed_ = 0;
}
