/*
 * Keeps a result set's rows as runs over unpacked portions that never change. firstRows_ gives
 * each run's first 0-based row, so lookups binary-search. append adds one run per non-empty
 * portion. Edits use splitAt to cut a run at a row, then insert, shorten or drop runs. recount
 * rebuilds firstRows_ and rowCount_ from the first run touched. Public methods take mutex_;
 * private ones expect it held.
 */
#include "client/FetchedRows.h"

#include <algorithm>
#include <limits>

namespace
{
QHash<QString, int> indexesOf(const QStringList &names)
{
    QHash<QString, int> indexes;
    // Walking from last to first lets the first column of a repeated name win, since insert
    // overwrites.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        indexes.insert(names[i], int(i));
    return indexes;
}
} // namespace

FetchedRows::FetchedRows(QStringList columnNames, std::optional<MomentPatterns> moments)
    : columnNames_(std::move(columnNames)), columnIndexes_(indexesOf(columnNames_)),
      moments_(std::move(moments))
{
}

bool FetchedRows::append(QStringView packed)
{
    if (packed.isEmpty())
        return true;
    std::shared_ptr<const PackedRows> portion =
        PackedRows::unpack(packed, int(columnNames_.size()), memory_, moments_ ? &*moments_ : nullptr);
    if (!portion)
        return false;
    std::lock_guard lock(mutex_);
    // Written as a subtraction, so the check itself cannot overflow qint32.
    if (portion->rowCount() > std::numeric_limits<qint32>::max() - rowCount_)
        return false;
    // No run is added for an empty portion, which keeps every run's count positive.
    if (portion->rowCount() == 0)
        return true;
    firstRows_.push_back(rowCount_);
    rowCount_ += portion->rowCount();
    const qint32 count = portion->rowCount();
    runs_.push_back(Run{std::move(portion), 0, count});
    return true;
}

qint32 FetchedRows::rowCount() const
{
    std::lock_guard lock(mutex_);
    return rowCount_;
}

std::optional<VornRow> FetchedRows::row(qint32 row) const
{
    std::lock_guard lock(mutex_);
    if (row < 1 || row > rowCount_)
        return std::nullopt;
    // The last run that starts before the row holds it.
    const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row - 1);
    // Example: firstRows_ {0, 10, 15} and row 12 give 11; upper_bound stops at 15, so run 1 holds
    // it, one row past that run's first.
    const size_t run = size_t(after - firstRows_.begin()) - 1;
    return VornRow(runs_[run].portion, runs_[run].first + row - 1 - firstRows_[run]);
}

size_t FetchedRows::splitAt(qint32 row)
{
    // A row at or past the end is where a new run goes, after all the others.
    if (row >= rowCount_)
        return runs_.size();
    const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
    const size_t index = size_t(after - firstRows_.begin()) - 1;
    const qint32 offset = row - firstRows_[index];
    if (offset == 0)
        return index;
    Run &run = runs_[index];
    // Example: a run starting at row 10 with count 5, split at row 12, keeps 2 rows; the tail
    // begins at first + 2 with 3 rows.
    Run tail{run.portion, run.first + offset, run.count - offset};
    run.count = offset;
    runs_.insert(runs_.begin() + qsizetype(index) + 1, std::move(tail));
    firstRows_.insert(firstRows_.begin() + qsizetype(index) + 1, row);
    return index + 1;
}

void FetchedRows::insertRun(qint32 row, Run run)
{
    const size_t index = splitAt(row);
    runs_.insert(runs_.begin() + qsizetype(index), std::move(run));
    firstRows_.insert(firstRows_.begin() + qsizetype(index), row);
    recount(index);
}

void FetchedRows::recount(size_t from)
{
    // Relies on the entries before from being correct already.
    qint32 first = from == 0 ? 0 : firstRows_[from - 1] + runs_[from - 1].count;
    for (size_t i = from; i < runs_.size(); ++i) {
        firstRows_[i] = first;
        first += runs_[i].count;
    }
    rowCount_ = first;
}

bool FetchedRows::insertBlankRow(qint32 row)
{
    std::lock_guard lock(mutex_);
    // One past the last appends; refused at the qint32 maximum so the count cannot overflow.
    if (row < 1 || row > rowCount_ + 1 || rowCount_ == std::numeric_limits<qint32>::max())
        return false;
    insertRun(row - 1, Run{nullptr, 0, 1});
    return true;
}

bool FetchedRows::removeRow(qint32 row)
{
    std::lock_guard lock(mutex_);
    if (row < 1 || row > rowCount_)
        return false;
    takeOutRow(row);
    return true;
}

void FetchedRows::takeOutRow(qint32 row)
{
    // splitAt makes the row the first of its run, so taking it out only advances first and
    // shortens count.
    const size_t index = splitAt(row - 1);
    Run &run = runs_[index];
    ++run.first;
    if (--run.count == 0) {
        runs_.erase(runs_.begin() + qsizetype(index));
        firstRows_.erase(firstRows_.begin() + qsizetype(index));
    }
    // When the run was erased, index names the next run, or the end, where recount only resets
    // rowCount_.
    recount(index);
}

bool FetchedRows::replaceRow(qint32 row, QStringView packed)
{
    std::shared_ptr<const PackedRows> portion =
        PackedRows::unpack(packed, int(columnNames_.size()), memory_, moments_ ? &*moments_ : nullptr);
    if (!portion || portion->rowCount() != 1)
        return false;
    std::lock_guard lock(mutex_);
    if (row < 1 || row > rowCount_)
        return false;
    // The new one-row run goes in at row - 1, exactly where the removed row was.
    takeOutRow(row);
    insertRun(row - 1, Run{std::move(portion), 0, 1});
    return true;
}
