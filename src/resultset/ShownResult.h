#pragma once

#include "client/VornResultset.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <optional>

// The one result a document's model shows: replaced on the main thread, taken from any thread. Cells are
// read on the main thread through the row read last, kept with the result it came from (the grid asks for
// a row's cells one after another, and a cell costs no more than the text it copies).
class ShownResult
{
public:
    VornResultsetPtr get() const;
    void replace(VornResultsetPtr resultset);
    // Lets go of the row read last and of its result, which it keeps alive.
    void forgetReadResult();

    // The result cells are read from; null without one. Main thread.
    const VornResultset *readResultset() const;
    // The row of that result asked for last; call readResultset first.
    const std::optional<VornRow> &fetchedRow(qint64 row) const;
    // The row read last is read again: the rows changed.
    void forgetReadRow() const;

private:
    mutable std::mutex mutex_;
    VornResultsetPtr vornResultset_;
    // Counts the replacements of vornResultset_ (written under mutex_; never 0 after the first).
    std::atomic<quint64> resultsetGeneration_{0};
    mutable VornResultsetPtr lastRowResultset_;
    // The generation of lastRowResultset_; 0: none taken yet.
    mutable quint64 readGeneration_ = 0;
    mutable qint64 lastRowNumber_ = 0;
    mutable std::optional<VornRow> lastRow_;
};
