#include "sql/SQLLineNumbers.h"

#include "sql/SQLParserComponent.h"
#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserSeekCache.h"
#include "sql/SQLTextBuffer.h"

#include <algorithm>

namespace
{
// A walk leaves a line entry behind every this many components.
constexpr qint64 EntrySpacing = 1001;
} // namespace

SQLLineNumbers::SQLLineNumbers(const SQLParserComponentStore &store, const SQLTextBuffer &text,
                               SQLParserSeekCache &seekCache)
    : store_(store), text_(text), seekCache_(seekCache)
{
}

// The line feeds a component counts: all of them in quoted text and comments, its length in a run of
// line feeds, none in anything else.
qint64 SQLLineNumbers::newlinesIn(quint64 type, qint64 position, qint64 length) const
{
    if (type == SQLParserComponent::Newline || type == SQLParserComponent::QueryBreak)
        return length;
    return SQLParserComponent::countsNewlines(type) ? text_.countNewlines({position, length}) : 0;
}

qint64 SQLLineNumbers::lineNumberForCharacterAtIndex(qint64 index)
{
    // Without an entry the walk starts at the first component, on line 1.
    qint64 position = 0, line = 1;
    qint64 component =
        std::max<qint64>(0, seekCache_.maximumComponentIndexBeforeStringIndex(index, &position, &line));
    const qint64 count = store_.size();
    qint64 passed = 0;
    for (; component < count; ++component) {
        const SQLParserComponentStore::Entry c = store_.at(component);
        if (position >= index)
            break;
        if (position + c.length >= index) {
            if (SQLParserComponent::countsNewlines(c.type))
                line += text_.countNewlines({position, index - position});
            break;
        }
        line += newlinesIn(c.type, position, c.length);
        position += c.length;
        if (++passed >= EntrySpacing && component + 1 < count) {
            seekCache_.addCacheLineForStringIndex(position, component + 1, line);
            passed = 0;
        }
    }
    return line;
}

qint64 SQLLineNumbers::characterIndexForLineNumber(qint64 lineNumber)
{
    qint64 position = 0, line = 1;
    qint64 component =
        std::max<qint64>(0, seekCache_.maximumComponentIndexBeforeLineIndex(lineNumber, &position, &line));
    const qint64 count = store_.size();
    qint64 passes = 0;
    for (; component < count; ++component) {
        if (passes >= EntrySpacing - 1) {
            seekCache_.addCacheLineForStringIndex(position, component, line);
            passes = 0;
        }
        if (line >= lineNumber)
            return position;
        const SQLParserComponentStore::Entry c = store_.at(component);
        const qint64 lineAtStart = line;
        const qint64 start = position;
        position += c.length;
        line += newlinesIn(c.type, start, c.length);
        // The line begins after one of this component's line feeds, which need not be its last
        // character (a comment or literal over several lines).
        if (line >= lineNumber)
            return start +
                   countIndexAtNewlinesNo(lineNumber - lineAtStart, text_.mid(start, c.length),
                                          {0, c.length}) +
                   1;
        ++passes;
    }
    return position;
}

qint64 SQLLineNumbers::countNewlinesInString(const QString &string, TextRange range)
{
    return QStringView(string).mid(range.location, range.length).count(u'\n');
}

qint64 SQLLineNumbers::countIndexAtNewlinesNo(qint64 number, const QString &inString, TextRange range)
{
    const QStringView view = QStringView(inString).mid(range.location, range.length);
    qint64 seen = 0;
    for (qint64 k = 0; k < view.length(); ++k) {
        if (view.at(k) == u'\n' && ++seen == number)
            return k;
    }
    return view.length();
}
