/*
 * Guards the shown result with a mutex so any thread can get or replace it. Main-thread cell reads
 * instead go through a cached copy, which is refreshed only when the atomic generation has moved.
 * The cached row is reused while the same row number is asked for again.
 */
#include "resultset/ShownResult.h"

#include <limits>
#include <utility>

VornResultsetPtr ShownResult::get() const
{
    std::lock_guard lock(mutex_);
    return vornResultset_;
}

void ShownResult::replace(VornResultsetPtr resultset)
{
    std::lock_guard lock(mutex_);
    vornResultset_ = std::move(resultset);
    ++resultsetGeneration_;
}

void ShownResult::forgetReadResult()
{
    lastRowResultset_.reset();
    lastRow_.reset();
    readGeneration_ = 0;
}

const VornResultset *ShownResult::readResultset() const
{
    // The lock is taken only when the result set has been replaced since the last cell.
    if (resultsetGeneration_.load(std::memory_order_acquire) != readGeneration_) {
        std::lock_guard lock(mutex_);
        lastRowResultset_ = vornResultset_;
        readGeneration_ = resultsetGeneration_;
        lastRow_.reset();
    }
    return lastRowResultset_.get();
}

const std::optional<VornRow> &ShownResult::fetchedRow(qint64 row) const
{
    if (row != lastRowNumber_ || !lastRow_) {
        // Row numbers beyond qint32, which getRow cannot take, read as no row rather than
        // wrapping.
        lastRow_ =
            row <= std::numeric_limits<qint32>::max() ? lastRowResultset_->getRow(qint32(row)) : std::nullopt;
        lastRowNumber_ = row;
    }
    return lastRow_;
}

void ShownResult::forgetReadRow() const
{
    lastRow_.reset();
}
