/*
 * Finds the run of parsed components that a text range touches. The walk starts from the boundary
 * the seek cache gives for the range's start and adds component lengths to get each component's
 * text position. While passing QueryBreak and QuerySeparator entries before the range, it adds new
 * cache entries. The result is the first touching component's index, how many touch, and the range
 * start's offset inside that first component.
 */
#include "sql/SQLComponentLocator.h"

#include "sql/SqlLog.h"

namespace
{
// Statement boundaries are looked up several times per keystroke (the reparse, the colouring, the
// completion), each walk from the nearest entry before the caret: closer entries keep those walks short.
constexpr qint64 BoundaryEntrySpacing = 128;
} // namespace

SQLComponentLocator::SQLComponentLocator(const SQLParserComponentStore &store, const SQLTextBuffer &text,
                                         SQLParserSeekCache &seekCache)
    : store_(store), text_(text), seekCache_(seekCache)
{
}

bool SQLComponentLocator::locate(TextRange range, bool allowPreExtending, Region *region) const
{
    qint64 position = 0, index = 0;
    // position is the text offset where the entry at index begins; the walk sums lengths from
    // there.
    seekCache_.boundaryBefore(range.location, &position, &index);
    const qint64 count = store_.size();
    if (index >= count)
        return false;
    qint64 first = -1, offset = 0, touching = 0;
    // Separate counters space the two boundary kinds independently. Both start at zero, so no
    // entry within the first 128 entries of the walk is cached.
    qint64 sinceBreakEntry = 0, sinceSeparatorEntry = 0;
    for (; index < count; ++index) {
        const SQLParserComponentStore::Entry entry = store_.at(index);
        const qint64 length = entry.length;
        // Both ends are inclusive. Example: for an empty range at 10, a component spanning 5 to 10
        // and the one starting at 10 both touch, so touching is 2.
        if (position <= range.end() && position + length >= range.location) {
            if (first < 0) {
                first = index;
                offset = range.location - position;
            }
            ++touching;
        } else if (first >= 0) {
            // Positions only grow, so the first component past the touching run ends the walk.
            break;
        } else {
            const quint64 type = entry.type;
            if (type == SQLParserComponent::QueryBreak && sinceBreakEntry >= BoundaryEntrySpacing) {
                seekCache_.addCacheStringIndex(position, index, type);
                sinceBreakEntry = 0;
            } else if (type == SQLParserComponent::QuerySeparator &&
                       sinceSeparatorEntry >= BoundaryEntrySpacing) {
                seekCache_.addCacheStringIndex(position, index, type);
                sinceSeparatorEntry = 0;
            }
            ++sinceBreakEntry;
            ++sinceSeparatorEntry;
        }
        position += length;
    }
    if (first < 0)
        return false;
    // A negative offset means the walk began after range.location; it is only logged, and the
    // region is still returned.
    if (offset < 0) {
        qCDebug(lcSql) << "range" << range.location << range.length << "componentRange" << first << touching
                       << "parsed from" << range.location - offset;
    }
    const qint64 firstStart = range.location - offset;
    // Example: first begins at 40 with offset 3, a newline is at 39, and the previous component
    // has length 2. first drops by one, touching grows by one, and offset becomes 5, still
    // measured from the new first component's start at 38.
    if (allowPreExtending && first > 0 && store_.at(first - 1).length > 0 && firstStart > 0 &&
        firstStart <= text_.length() && text_.at(firstStart - 1) == u'\n') {
        --first;
        ++touching;
        offset += store_.at(first).length;
    }
    *region = {first, touching, offset};
    return true;
}
