#include "sql/SQLScanCheckpoints.h"

#include <algorithm>

const SQLScanCheckpoints::Checkpoint *SQLScanCheckpoints::atOrBefore(qint64 position) const
{
    const auto after = std::upper_bound(points_.begin(), points_.end(), position,
                                        [](qint64 p, const Checkpoint &c) { return p < c.position; });
    return after == points_.begin() ? nullptr : &*(after - 1);
}

void SQLScanCheckpoints::forgetFrom(qint64 position)
{
    const auto from = std::lower_bound(points_.begin(), points_.end(), position,
                                       [](const Checkpoint &c, qint64 p) { return c.position < p; });
    points_.erase(from, points_.end());
}
