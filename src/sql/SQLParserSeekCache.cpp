/*
 * Maps string indices to the component index that starts there, in separate tables for query
 * breaks, separators, line positions and statement starts. Each hash table has a key list in
 * insertion order and a sorted vector kept in step with it. Additions go to all three, lookups
 * binary-search the vector and then read the hash, and resetAfterStringIndex trims all three
 * together. Statement starts use an ordered map instead. Lines are kept twice, once keyed by
 * string index and once keyed by line number; sortedLinePositions_ holds the string indices of the
 * by-line entries.
 */
#include "sql/SQLParserSeekCache.h"

#include "sql/SQLParserComponent.h"
#include "sql/SqlLog.h"

#include <algorithm>
#include <iterator>

qint64 SQLParserSeekCache::greatestKey(const std::vector<qint64> &sorted, qint64 bound, bool inclusive)
{
    // upper_bound gives the first key above the bound and lower_bound the first key at or above
    // it, so the element just before either one is the answer. Example: with {3, 7, 9} and bound
    // 7, the result is 7 when inclusive and 3 otherwise; bound 2 gives -1.
    const auto after = inclusive ? std::upper_bound(sorted.begin(), sorted.end(), bound)
                                 : std::lower_bound(sorted.begin(), sorted.end(), bound);
    return after == sorted.begin() ? -1 : *(after - 1);
}

void SQLParserSeekCache::insertSorted(std::vector<qint64> &sorted, qint64 key)
{
    // A duplicate key would be inserted twice. Both add methods check the hash first, so the
    // vector never holds one.
    sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), key), key);
}

void SQLParserSeekCache::eraseSorted(std::vector<qint64> &sorted, qint64 key)
{
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), key);
    if (at != sorted.end() && *at == key)
        sorted.erase(at);
}

void SQLParserSeekCache::reset()
{
    statementStarts_.clear();
    keys_queryBreak_.clear();
    indices_queryBreak_.clear();
    keys_querySeparator_.clear();
    indices_querySeparator_.clear();
    keys_lines_.clear();
    indices_lines_.clear();
    keys_char_for_lines_.clear();
    indices_char_for_lines_.clear();
    sortedQueryBreaks_.clear();
    sortedQuerySeparators_.clear();
    sortedLines_.clear();
    sortedLineNumbers_.clear();
    sortedLinePositions_.clear();
}

void SQLParserSeekCache::addCacheStringIndex(qint64 stringIndex, qint64 forComponentIndex,
                                             quint64 componentType)
{
    // Any type other than QueryBreak, not only QuerySeparator, goes to the separator table.
    const bool isBreak = componentType == SQLParserComponent::QueryBreak;
    auto &keys = isBreak ? keys_queryBreak_ : keys_querySeparator_;
    auto &indices = isBreak ? indices_queryBreak_ : indices_querySeparator_;
    // The first component recorded at a string index wins. A repeat changes none of the three
    // containers, which keeps their sizes equal.
    if (indices.contains(stringIndex))
        return;
    keys.append(stringIndex);
    indices.insert(stringIndex, forComponentIndex);
    insertSorted(isBreak ? sortedQueryBreaks_ : sortedQuerySeparators_, stringIndex);
}

qint64 SQLParserSeekCache::maximumComponentIndexBeforeStringIndex(qint64 stringIndex, quint64 componentType,
                                                                  qint64 *foundStringIndex) const
{
    const bool isBreak = componentType == SQLParserComponent::QueryBreak;
    const auto &keys = isBreak ? keys_queryBreak_ : keys_querySeparator_;
    const auto &indices = isBreak ? indices_queryBreak_ : indices_querySeparator_;
    Q_UNUSED(keys);
    const qint64 found =
        greatestKey(isBreak ? sortedQueryBreaks_ : sortedQuerySeparators_, stringIndex, true);
    if (found < 0)
        return -1;
    if (foundStringIndex)
        *foundStringIndex = found;
    return indices.value(found);
}

void SQLParserSeekCache::boundaryBefore(qint64 location, qint64 *position, qint64 *index) const
{
    *position = 0;
    *index = 0;
    // A location of 0 or below keeps the start of the text, component 0.
    if (location <= 0)
        return;
    qint64 separatorAt = 0, breakAt = 0;
    // Searching at location - 1 makes the bound strict, so an entry exactly at the location is not
    // used. Example: with separators at 10 and 20, location 20 finds 10.
    const qint64 separator = maximumComponentIndexBeforeStringIndex(
        location - 1, SQLParserComponent::QuerySeparator, &separatorAt);
    const qint64 queryBreak =
        maximumComponentIndexBeforeStringIndex(location - 1, SQLParserComponent::QueryBreak, &breakAt);
    if (separator >= 0) {
        *position = separatorAt;
        *index = separator;
    }
    // When both tables have an entry, the later one wins. If both are at the same position, the
    // separator is kept.
    if (queryBreak >= 0 && (separator < 0 || breakAt > separatorAt)) {
        *position = breakAt;
        *index = queryBreak;
    }
}

void SQLParserSeekCache::addStatementStart(qint64 stringIndex, qint64 forComponentIndex)
{
    statementStarts_.emplace(stringIndex, forComponentIndex);
}

qint64 SQLParserSeekCache::statementStartAtOrBefore(qint64 stringIndex, qint64 *foundStringIndex) const
{
    // foundStringIndex is written whenever an entry is found, so callers must pass a pointer.
    const auto after = statementStarts_.upper_bound(stringIndex);
    if (after == statementStarts_.begin())
        return -1;
    const auto found = std::prev(after);
    *foundStringIndex = found->first;
    return found->second;
}

void SQLParserSeekCache::forgetStatementStartsFrom(qint64 stringIndex)
{
    statementStarts_.erase(statementStarts_.lower_bound(stringIndex), statementStarts_.end());
}

void SQLParserSeekCache::addCacheLineForStringIndex(qint64 stringIndex, qint64 forComponentIndex,
                                                    qint64 lineIndex)
{
    // The two line tables are guarded separately. A known string index can still add a new line
    // number, and a known line keeps its first position.
    if (!indices_lines_.contains(stringIndex)) {
        keys_lines_.append(stringIndex);
        indices_lines_.insert(stringIndex, {forComponentIndex, lineIndex});
        insertSorted(sortedLines_, stringIndex);
    }
    if (!indices_char_for_lines_.contains(lineIndex)) {
        keys_char_for_lines_.append(lineIndex);
        indices_char_for_lines_.insert(lineIndex, {forComponentIndex, stringIndex});
        insertSorted(sortedLineNumbers_, lineIndex);
        // Each by-line entry adds its string index here, so the vector's size matches
        // sortedLineNumbers_. resetAfterStringIndex relies on that to count the entries it drops.
        insertSorted(sortedLinePositions_, stringIndex);
    }
}

qint64 SQLParserSeekCache::maximumComponentIndexBeforeStringIndex(qint64 stringIndex,
                                                                  qint64 *foundStringIndex,
                                                                  qint64 *foundLineIndex) const
{
    // The search is not inclusive: a key equal to stringIndex is skipped, unlike in the separator
    // lookup.
    const qint64 found = greatestKey(sortedLines_, stringIndex, false);
    if (found < 0)
        return -1;
    const Pair entry = indices_lines_.value(found);
    if (foundStringIndex)
        *foundStringIndex = found;
    if (foundLineIndex)
        *foundLineIndex = entry.second;
    return entry.first;
}

qint64 SQLParserSeekCache::maximumComponentIndexBeforeLineIndex(qint64 lineIndex, qint64 *foundStringIndex,
                                                                qint64 *foundLineIndex) const
{
    const qint64 found = greatestKey(sortedLineNumbers_, lineIndex, false);
    if (found < 0)
        return -1;
    const Pair entry = indices_char_for_lines_.value(found);
    if (foundStringIndex)
        *foundStringIndex = entry.second;
    if (foundLineIndex)
        *foundLineIndex = found;
    return entry.first;
}

void SQLParserSeekCache::resetAfterStringIndex(qint64 stringIndex)
{
    forgetStatementStartsFrom(stringIndex);
    // How many keys of a table lie at or after the index, which then leave its sorted copy.
    const auto cut = [stringIndex](std::vector<qint64> &sorted) {
        const auto from = std::lower_bound(sorted.begin(), sorted.end(), stringIndex);
        // The count tells dropFromEnd how many keys to remove, so its backward search stops as
        // soon as it has removed them all.
        const qsizetype count = sorted.end() - from;
        sorted.erase(from, sorted.end());
        return count;
    };
    // Walks add entries out of position order, so a key at or after the index may sit anywhere in a
    // key list; but most walks go forward through the text, so such keys gather at its end, and the
    // search for them goes back from there only until it has found them all.
    const auto dropFromEnd = [](QList<qint64> &keys, qsizetype count, auto goes) {
        for (qsizetype k = keys.size() - 1; k >= 0 && count > 0; --k) {
            if (goes(keys.at(k))) {
                keys.removeAt(k);
                --count;
            }
        }
    };
    const auto dropKeys = [&](QList<qint64> &keys, QHash<qint64, qint64> &indices, qsizetype count) {
        // A key is dropped only if it is at or after the index and its hash entry was actually
        // removed.
        dropFromEnd(keys, count, [&](qint64 key) { return key >= stringIndex && indices.remove(key); });
    };
    dropKeys(keys_queryBreak_, indices_queryBreak_, cut(sortedQueryBreaks_));
    dropKeys(keys_querySeparator_, indices_querySeparator_, cut(sortedQuerySeparators_));
    dropFromEnd(keys_lines_, cut(sortedLines_),
                [&](qint64 key) { return key >= stringIndex && indices_lines_.remove(key); });
    dropFromEnd(keys_char_for_lines_, cut(sortedLinePositions_), [&](qint64 line) {
        if (indices_char_for_lines_.value(line).second < stringIndex)
            return false;
        indices_char_for_lines_.remove(line);
        eraseSorted(sortedLineNumbers_, line);
        return true;
    });

    // Sizes that differ mean a key left the list but not the hash, or the reverse. The mismatch is
    // logged and left as it is.
    if (keys_queryBreak_.size() != indices_queryBreak_.size()) {
        qCWarning(lcSql) << "seek cache out of step:" << keys_queryBreak_.size() << "query break keys,"
                         << indices_queryBreak_.size() << "indices";
        qCDebug(lcSql) << "keys" << keys_queryBreak_ << "indices" << indices_queryBreak_;
    }
}
