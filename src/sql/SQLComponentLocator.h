#pragma once

#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserSeekCache.h"
#include "sql/SQLTextBuffer.h"
#include "sql/TextRange.h"

// Finds the components of a parser's list that touch a range, without making component objects. While
// the walk passes components before the range it leaves seek-cache entries behind. Used during a reparse
// too, when the text already holds the edit but the list does not yet: the walk reads only lengths, and
// the character before the first touching component lies before the edit.
class SQLComponentLocator
{
public:
    // The components touching a range: the first one's index, how many, and the range start's offset into
    // the first.
    struct Region {
        qint64 first = 0;
        qint64 count = 0;
        qint64 offset = 0;
    };

    SQLComponentLocator(const SQLParserComponentStore &store, const SQLTextBuffer &text,
                        SQLParserSeekCache &seekCache);
    // The components touching the range (both ends count), with the component before them when that one
    // ends in a line feed and pre-extension is allowed. False when none does.
    bool locate(TextRange range, bool allowPreExtending, Region *region) const;

private:
    const SQLParserComponentStore &store_;
    const SQLTextBuffer &text_;
    SQLParserSeekCache &seekCache_;
};
