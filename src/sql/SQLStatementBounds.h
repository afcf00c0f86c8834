#pragma once

#include "sql/SQLBlockBreaks.h"
#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserSeekCache.h"
#include "sql/SQLTextBuffer.h"
#include "sql/TextRange.h"

#include <functional>
#include <optional>

// The statement or the block of statements around a location, walked in a parser's component list from
// a statement boundary before it, with a SQLBlockBreaks telling which blank lines end a statement.
class SQLStatementBounds
{
public:
    // The follower of blank lines for a walk that starts at the component index (at the position).
    using BreaksFrom = std::function<SQLBlockBreaks(qint64 index, qint64 position)>;
    // The list is right up to scannedThrough; before a walk reads a component starting there or later,
    // scanThrough(its start) makes it right that far and answers how far it now is.
    struct Scanning {
        qint64 scannedThrough;
        std::function<qint64(qint64)> scanThrough;
    };

    SQLStatementBounds(const SQLParserComponentStore &store, const SQLTextBuffer &text,
                       SQLParserSeekCache &seekCache, BreaksFrom breaksFrom, Scanning scanning);

    // The block between the blank lines that end statements around the location, without a trailing
    // newline. unclear (when given) tells whether a blank line inside it may or may not end a statement.
    SQLParserComponentList betweenQueryBreaks(qint64 location, TextRange *foundRange,
                                              bool *unclear = nullptr);
    // The statement around the location between separators or blank lines that end statements (a closing
    // separator included); a negative maximum means no limit on the number of components. Components of
    // reusable that are the same are taken over (see SQLParserComponentStore::components).
    SQLParserComponentList betweenSeparators(qint64 location, qint64 maximum, TextRange *foundRange,
                                             const SQLParserComponentList &reusable = {},
                                             bool *unclear = nullptr);
    // What the blank line that is the component at index (starting at position) does.
    SQLBlockBreaks::Role breakRole(qint64 index, qint64 position);
    // What the blank line holding the location does; none where the location lies in no blank line.
    std::optional<SQLBlockBreaks::Role> breakRoleAt(qint64 location);
    // Where the last component before the one at index (starting at position) ends that is neither blank
    // nor a comment: the first word a blank line's role reads lies past it.
    static qint64 wordsEndBefore(const SQLParserComponentStore &store, qint64 index, qint64 position);

private:
    // Where a walk to the location starts: a separator (the text's start when none is cached).
    void statementBoundaryBefore(qint64 location, qint64 *index, qint64 *position) const;
    // The component at index, which starts at position, scanning on first where needed.
    SQLParserComponentStore::Entry entryAt(qint64 index, qint64 position);
    // Reads the characters from the position on in one piece.
    void startWalk(qint64 position);
    QStringView textOf(qint64 position, qint64 length) const;
    // The role of the blank line at index (starting at position) for the follower, which it passes.
    SQLBlockBreaks::Role passBreak(SQLBlockBreaks &breaks, qint64 index, qint64 position);

    const SQLParserComponentStore &store_;
    const SQLTextBuffer &text_;
    SQLParserSeekCache &seekCache_;
    BreaksFrom breaksFrom_;
    Scanning scanning_;
    qint64 walkStart_ = 0;
    const char16_t *characters_ = nullptr; // from the walk's start on
};
