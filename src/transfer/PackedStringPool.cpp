#include "transfer/PackedStringPool.h"

#include <QHashFunctions>

#include <limits>

namespace
{

constexpr size_t firstSlotCount = 64;

size_t hashOf(QStringView text)
{
    return qHash(text, QHashSeed::globalSeed());
}

// At most three slots of four in use: short probe runs for a table of four bytes a slot.
bool overloaded(qsizetype count, size_t slotCount)
{
    return size_t(count) * 4 > slotCount * 3;
}

} // namespace

qsizetype PackedStringPool::intern(QStringView text)
{
    if (!slots_)
        growTable();
    const size_t hash = hashOf(text);
    size_t slot = slotFor(text, hash);
    if (slots_[slot] != 0)
        return qsizetype(slots_[slot]) - 1;
    Q_ASSERT_X(size() < qsizetype(std::numeric_limits<quint32>::max() - 1), "PackedStringPool::intern",
               "too many texts for 32-bit entry numbers");
    if (overloaded(size() + 1, slotMask_ + 1)) {
        growTable();
        slot = slotFor(text, hash);
    }
    const qsizetype index = strings_.append(text);
    slots_[slot] = quint32(index + 1);
    return index;
}

void PackedStringPool::clear()
{
    strings_.clear();
    slots_.reset();
    slotMask_ = 0;
}

size_t PackedStringPool::slotFor(QStringView text, size_t hash) const
{
    // Triangular probing: on a power-of-two table it visits every slot, and it breaks up the runs
    // that neighbouring hashes would form under linear probing.
    size_t slot = hash & slotMask_;
    for (size_t step = 1;; slot = (slot + step++) & slotMask_) {
        const quint32 held = slots_[slot];
        if (held == 0)
            return slot;
        const QStringView candidate = strings_.at(qsizetype(held) - 1);
        if (candidate.size() == text.size() && candidate == text)
            return slot;
    }
}

void PackedStringPool::growTable()
{
    const size_t slotCount = slots_ ? (slotMask_ + 1) * 2 : firstSlotCount;
    slots_ = std::make_unique<quint32[]>(slotCount);
    slotMask_ = slotCount - 1;
    for (qsizetype index = 0; index < strings_.size(); ++index) {
        const QStringView text = strings_.at(index);
        size_t slot = hashOf(text) & slotMask_;
        for (size_t step = 1; slots_[slot] != 0; ++step)
            slot = (slot + step) & slotMask_;
        slots_[slot] = quint32(index + 1);
    }
}
