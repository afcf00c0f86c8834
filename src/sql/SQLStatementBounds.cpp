#include "sql/SQLStatementBounds.h"

#include <algorithm>

SQLStatementBounds::SQLStatementBounds(const SQLParserComponentStore &store, const SQLTextBuffer &text,
                                       SQLParserSeekCache &seekCache)
    : store_(store), text_(text), seekCache_(seekCache)
{
}

SQLParserComponentList SQLStatementBounds::betweenQueryBreaks(qint64 location,
                                                              std::optional<SQLBlockBreaks> &breaks,
                                                              TextRange *foundRange)
{
    using C = SQLParserComponent;
    qint64 position = 0, index = 0;
    // Where every blank line ends a block, the walk starts at the last one cached.
    const char16_t *characters = nullptr;
    if (breaks) {
        characters = text_.contiguousFrom(0);
    } else {
        index = std::max<qint64>(
            0, seekCache_.maximumComponentIndexBeforeStringIndex(location, C::QueryBreak, &position));
    }
    const qint64 count = store_.size();
    if (index >= count)
        return {};
    qint64 blockStart = position, blockEnd = position;
    bool entered = false;
    // The block's components are the ones from resultFirst (at resultStart) on.
    qint64 resultFirst = 0, resultCount = 0, resultStart = 0;
    for (; index < count; ++index) {
        const SQLParserComponentStore::Entry entry = store_.at(index);
        const qint64 length = entry.length;
        const quint64 type = entry.type;
        const bool holdsLocation = position <= location && location < position + length;
        if (breaks && type != C::QueryBreak)
            breaks->take(type, QStringView(characters + position, length));
        if (type == C::QueryBreak && (!breaks || breaks->breakEndsBlock())) {
            if (entered)
                break;
            resultCount = 0;
            blockStart = position + length;
            if (holdsLocation) {
                if (foundRange)
                    *foundRange = {position, length};
                return {};
            }
        } else if (type == C::Newline && !entered && position == location) {
            return {};
        } else if (type == C::Newline && !entered && resultCount == 0) {
            blockStart = position + length;
        } else {
            if (resultCount++ == 0) {
                resultFirst = index;
                resultStart = position;
            }
            blockEnd = position + length;
            entered = entered || holdsLocation;
        }
        position += length;
    }
    if (!entered)
        return {};
    const SQLParserComponentStore::Entry last = store_.at(resultFirst + resultCount - 1);
    if (last.type == C::Newline) {
        blockEnd -= last.length;
        --resultCount;
    }
    if (foundRange)
        *foundRange = {blockStart, blockEnd - blockStart};
    return store_.components(text_, resultFirst, resultCount, resultStart);
}

SQLParserComponentList SQLStatementBounds::betweenSeparators(qint64 location, qint64 maximum,
                                                             TextRange *foundRange, qint64 scannedThrough,
                                                             const std::function<qint64(qint64)> &scanThrough,
                                                             const SQLParserComponentList &reusable)
{
    using C = SQLParserComponent;
    if (foundRange)
        *foundRange = {TextRange::NotFound, 0};
    qint64 position = 0, index = 0;
    seekCache_.boundaryBefore(location, &position, &index);
    if (index >= store_.size())
        return {};
    qint64 statementStart = position;
    bool found = false;
    // The statement's components are the ones from resultFirst (at statementStart) on.
    qint64 resultFirst = index, resultCount = 0;
    const auto result = [&] {
        return store_.components(text_, resultFirst, resultCount, statementStart, reusable);
    };
    for (; index < store_.size(); ++index) {
        if (position >= scannedThrough)
            scannedThrough = scanThrough(position);
        const SQLParserComponentStore::Entry entry = store_.at(index);
        const qint64 length = entry.length;
        const quint64 type = entry.type;
        if (type == C::QuerySeparator || type == C::QueryBreak) {
            if (found) {
                TextRange range{statementStart, position - statementStart};
                if (type == C::QuerySeparator) {
                    ++resultCount;
                    range.length += length;
                }
                if (foundRange)
                    *foundRange = range;
                return result();
            }
            resultFirst = index + 1;
            resultCount = 0;
            statementStart = position + length;
        } else {
            ++resultCount;
            found = found || (position <= location && location <= position + length);
            if (maximum >= 0 && found && resultCount > maximum) {
                if (foundRange)
                    *foundRange = {statementStart, position - statementStart};
                return result();
            }
        }
        position += length;
    }
    if (!found)
        return {};
    if (foundRange)
        *foundRange = {statementStart, position - statementStart};
    return result();
}
