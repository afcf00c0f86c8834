#pragma once

#include "sql/SQLCharacterSet.h"
#include "sql/SQLComponentLocator.h"
#include "sql/SQLParserComponent.h"
#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/SQLParserSeekCache.h"
#include "sql/SQLScanCheckpoints.h"
#include "sql/SQLScannerSetup.h"
#include "sql/SQLStatementBounds.h"
#include "sql/SQLStatementEnds.h"
#include "sql/SQLTextBuffer.h"
#include "sql/TextRange.h"

#include <optional>
#include <vector>

class SQLEditedText;
class SQLScanner;

// Tokenizes SQL text into components and keeps the component list of one whole document current
// while it is edited. Lookups answer which statement, block or line lies at a position (the lines
// through SQLLineNumbers). All positions are UTF-16 code-unit indices. Lists that "give nothing" are
// empty. Main thread only. The document's components are kept compactly with the document's text;
// the component objects that lookups return are made for each answer.
//
// An edit that changes how the rest of a long text scans (a quote that pairs with a later one and turns
// what follows inside out) is scanned at once only a stretch past the edit; the rest waits until a
// lookup reaches it or the owner hands out idle time (parseOn). Every lookup scans on as far as it reads
// first, so what it answers is what a scan of the whole text would give.
class SQLParser
{
public:
    SQLParser();
    ~SQLParser();

    // The dialect; none means no quotes, comments, separators or parameters are recognised.
    const SQLParserParseProperties *parseProperties() const;
    void setParseProperties(std::optional<SQLParserParseProperties> properties);

    const SQLCharacterSet &whiteSpaceCharacterSet() const { return scanning_.whitespace(); }
    void setWhiteSpaceCharacterSet(const SQLCharacterSet &set) { scanning_.setWhitespace(set); }
    const SQLCharacterSet &identifierStartCharacterSet() const { return scanning_.identifierStart(); }
    void setIdentifierStartCharacterSet(const SQLCharacterSet &set) { scanning_.setIdentifierStart(set); }
    const SQLCharacterSet &identifierRestCharacterSet() const { return scanning_.identifierRest(); }
    void setIdentifierRestCharacterSet(const SQLCharacterSet &set) { scanning_.setIdentifierRest(set); }
    const SQLCharacterSet &numericStartCharacterSet() const { return scanning_.numericStart(); }
    void setNumericStartCharacterSet(const SQLCharacterSet &set) { scanning_.setNumericStart(set); }
    const SQLCharacterSet &numericRestCharacterSet() const { return scanning_.numericRest(); }
    void setNumericRestCharacterSet(const SQLCharacterSet &set) { scanning_.setNumericRest(set); }

    // The components of a whole text, without touching this parser's own list.
    SQLParserComponentList parsedComponentsForString2(const QString &string) const;

    // The components touching the range (both ends count), with the component before them when
    // that one ends in a line feed and pre-extension is allowed. startInString receives the range
    // start minus the first returned component's start, componentIndex that component's index.
    SQLParserComponentList parsedComponentsInRange(TextRange range, qint64 *startInString = nullptr,
                                                   qint64 *componentIndex = nullptr,
                                                   bool allowPreExtending = true);

    // Where a component lies and what it is, without its text: for walks over long stretches (colouring)
    // that read the text where they need it.
    struct ComponentSpan {
        qint64 location;
        qint64 length;
        quint64 type;
    };
    // The components parsedComponentsInRange gives, as spans.
    std::vector<ComponentSpan> componentSpansInRange(TextRange range);

    // Applies an edit: range of the old text replaced by newString, giving fullSource. Afterwards
    // the list equals a full tokenize of fullSource. reparsedRange/reparsedComponents receive the
    // stretch of the new text that was tokenized again and its components.
    void updateSourceRange(TextRange range, qint64 changeInLength, const QString &newString,
                           const QString &fullSource, TextRange *reparsedRange = nullptr,
                           SQLParserComponentList *reparsedComponents = nullptr);
    // The same edit made to the text this parser holds, in place: for an owner that keeps no copy
    // of its own. False, with nothing changed, when the range lies outside the text.
    bool replaceSourceRange(TextRange range, const QString &newString, TextRange *reparsedRange = nullptr,
                            SQLParserComponentList *reparsedComponents = nullptr);
    // The whole text the components were made from, as one string and as the buffer it is edited in.
    const QString &source() const { return text_.string(); }
    const SQLTextBuffer &text() const { return text_; }

    // Whether the last edit (until a scan of the rest) lay inside a string or name that ends where it
    // ended before, with the same components after it: only the edit's own stretch of it changed
    // (typing on after a quote left open before the rest of a script).
    bool editStayedInsideQuote() const { return editStayedInsideQuote_; }
    // Whether part of the text after the last edit still waits to be scanned, and from where.
    bool parsePending() const { return pending_.has_value(); }
    qint64 parsedThrough() const { return pending_ ? pending_->resume : text_.length(); }
    // Scans on until the components touching the position are right.
    void parseThrough(qint64 position);
    // Scans on by about the given number of characters; false once nothing is left.
    bool parseOn(qint64 characters);
    // How far past an edit the text is scanned at once; the rest waits (a screenful and a margin).
    void setImmediateReach(qint64 characters) { immediateReach_ = characters; }

    // The whole list, made on first use after a change; read it, do not change it.
    const SQLParserComponentList &allParsedComponents();
    SQLParserSeekCache &seekCache() { return seekCache_; }

    // The block between the blank lines that end statements around the location, without a trailing
    // newline: always whole statements (see SQLBlockBreaks). unclear (when given) tells whether a blank
    // line inside it may or may not end a statement.
    SQLParserComponentList parsedComponentsBetweenQueryBreaksAroundLocation(qint64 location,
                                                                            TextRange *foundRange = nullptr,
                                                                            bool *unclear = nullptr);
    // The statement around the location between separators or blank lines that end statements (a
    // closing separator included); a negative maximum means no limit on the number of components.
    SQLParserComponentList
    parsedComponentsBetweenQuerySeparatorsAroundLocation(qint64 location, TextRange *foundRange = nullptr);
    SQLParserComponentList parsedComponentsBetweenQuerySeparatorsAroundLocation(
        qint64 location, qint64 maximum, TextRange *foundRange = nullptr, bool *unclear = nullptr);
    // Whether the index is the first character of the first blank line of a break that ends a statement.
    bool characterIsStartOfQueryBreak(qint64 index);
    // Whether the location lies in a blank line that ends a statement.
    bool queryBreakEndsStatementAt(qint64 location);
    qint64 lineNumberForCharacterAtIndex(qint64 index);
    qint64 characterIndexForLineNumber(qint64 lineNumber);

private:
    using Entry = SQLParserComponentStore::Entry;
    using Region = SQLComponentLocator::Region;

    const SQLScanner &scanner() const { return scanning_.scanner(parseProperties()); }
    bool locate(TextRange range, bool allowPreExtending, Region *region)
    {
        return SQLComponentLocator(store_, text_, seekCache_).locate(range, allowPreExtending, region);
    }
    void parseWhole(TextRange *reparsedRange, SQLParserComponentList *reparsedComponents);
    // Where a reparse stopped short of the end: from resume (where component index starts) on, the
    // list still holds what an earlier scan made, and the scan goes on there in the state the
    // components before it lead to. The components from tail on were made in tailState; the one between
    // (an old component cut where the scan stopped, or all old ones up to an earlier rest's tail) is a
    // stand-in that no answer reads. Which separators end statements is known up to resume; where
    // known, the rule's state there lets the scan that goes on mark from there without walking back
    // to the statement's start (which a quote that turned the text inside out may put megabytes back).
    struct Pending {
        qint64 resume;
        qint64 index;
        qint64 tail;
        SQLScanCheckpoints::State tailState;
        std::optional<SQLStatementEnds> endsBefore;
    };
    void reparse(TextRange range, qint64 insertedLength, const QString &removed, TextRange *reparsedRange,
                 SQLParserComponentList *reparsedComponents);
    void resumePending(qint64 reach);
    void rescan(Region region, qint64 start, TextRange range, qint64 insertedLength, const SQLEditedText &old,
                qint64 reach, TextRange *reparsedRange, SQLParserComponentList *reparsedComponents);
    void resetComponents();
    std::optional<SQLStatementEnds> markStatementEnds(qint64 from, qint64 through, qint64 position,
                                                      const std::optional<SQLStatementEnds> &before);
    void parseAll() { parseThrough(text_.length()); }
    // The walker of statement bounds over this list, which scans the text on as far as it reads.
    SQLStatementBounds statementBounds();

    std::optional<SQLParserParseProperties> parseProperties_;
    SQLScannerSetup scanning_;
    SQLTextBuffer text_;
    SQLParserComponentStore store_;
    SQLParserSeekCache seekCache_;
    qint64 directiveCount_ = 0; // DELIMITER lines in the list
    qint64 sqlModeCount_ = 0;   // components that may name the sql_mode
    qint64 setAsideAt_ = 0;     // where the store's set-aside components start in the text
    SQLScanCheckpoints checkpoints_;
    std::optional<Pending> pending_;
    qint64 immediateReach_ = 32768;
    bool editStayedInsideQuote_ = false;
    qint64 lastEditIndex_ = 0; // where the last edit's components start
    // The statement last asked for around a location, whose unchanged components the next question
    // takes over (completion asks after every letter typed); a long one is not kept.
    SQLParserComponentList lastStatement_;
    mutable SQLParserComponentList allComponents_;
    mutable bool allComponentsMade_ = false;
};
