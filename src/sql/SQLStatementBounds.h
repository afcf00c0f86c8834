#pragma once

#include "sql/SQLBlockBreaks.h"
#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserSeekCache.h"
#include "sql/SQLTextBuffer.h"
#include "sql/TextRange.h"

#include <functional>
#include <optional>

// The statement or the block of statements around a location, walked in a parser's component list
// from the nearest seek-cache entry before it (entries are left on the way).
class SQLStatementBounds
{
public:
    SQLStatementBounds(const SQLParserComponentStore &store, const SQLTextBuffer &text,
                       SQLParserSeekCache &seekCache);

    // The block between blank lines around the location, without a trailing newline. With breaks, which
    // blank lines end a block is followed from the top (bodies may hold blank lines).
    SQLParserComponentList betweenQueryBreaks(qint64 location, std::optional<SQLBlockBreaks> &breaks,
                                              TextRange *foundRange);
    // The statement around the location between separators or blank lines (a closing separator
    // included); a negative maximum means no limit on the number of components. The list is right up to
    // scannedThrough; before the walk reads a component starting there or later, scanThrough(its start)
    // makes it right that far and answers how far it now is. Components of reusable that are the same
    // are taken over (see SQLParserComponentStore::components).
    SQLParserComponentList betweenSeparators(qint64 location, qint64 maximum, TextRange *foundRange,
                                             qint64 scannedThrough,
                                             const std::function<qint64(qint64)> &scanThrough,
                                             const SQLParserComponentList &reusable = {});

private:
    const SQLParserComponentStore &store_;
    const SQLTextBuffer &text_;
    SQLParserSeekCache &seekCache_;
};
