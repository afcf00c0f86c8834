#pragma once

#include "sql/TextRange.h"

#include <QString>

class SQLParserComponentStore;
class SQLParserSeekCache;
class SQLTextBuffer;

// Line numbers of a parsed text, counted from 1: the line a character lies on and where a line
// starts. Each walk starts at the nearest line entry of the seek cache before its target and leaves
// entries behind for the next. Made for each question over the parser's store, text and cache.
class SQLLineNumbers
{
public:
    SQLLineNumbers(const SQLParserComponentStore &store, const SQLTextBuffer &text,
                   SQLParserSeekCache &seekCache);

    qint64 lineNumberForCharacterAtIndex(qint64 index);
    // Past the last line: the text's length.
    qint64 characterIndexForLineNumber(qint64 lineNumber);

    static qint64 countNewlinesInString(const QString &string, TextRange range);
    // The index within the range of its number-th line feed; the range's length when it has fewer.
    static qint64 countIndexAtNewlinesNo(qint64 number, const QString &inString, TextRange range);

private:
    qint64 newlinesIn(quint64 type, qint64 position, qint64 length) const;

    const SQLParserComponentStore &store_;
    const SQLTextBuffer &text_;
    SQLParserSeekCache &seekCache_;
};
