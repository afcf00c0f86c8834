#pragma once

#include "sql/SQLComponentLocator.h"
#include "sql/SQLParserComponent.h"
#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/SQLParserSeekCache.h"
#include "sql/SQLScanCheckpoints.h"
#include "sql/SQLScannerSetup.h"
#include "sql/SQLStatementEnds.h"
#include "sql/SQLTextBuffer.h"
#include "sql/TextRange.h"

#include <optional>

class SQLEditedText;
class SQLScanner;

// Keeps the component list of one document's text what a scan of the whole text gives while the text
// is edited: an edit is scanned again from the component it touches until the new components meet old
// ones in the same state. An edit that changes how the rest of a long text scans (a quote that pairs
// with a later one and turns what follows inside out) is scanned at once only a stretch past the edit;
// the rest waits until a reader scans on to it (parseThrough) or the owner hands out idle time
// (parseOn). Main thread only.
class SQLIncrementalScan
{
public:
    SQLIncrementalScan();
    ~SQLIncrementalScan();

    // The dialect; none means no quotes, comments, separators or parameters are recognised.
    const SQLParserParseProperties *parseProperties() const;
    void setParseProperties(std::optional<SQLParserParseProperties> properties);
    SQLScannerSetup &scanning() { return scanning_; }
    const SQLScannerSetup &scanning() const { return scanning_; }
    const SQLScanner &scanner() const { return scanning_.scanner(parseProperties()); }

    // See SQLParser.
    void updateSourceRange(TextRange range, qint64 changeInLength, const QString &newString,
                           const QString &fullSource, TextRange *reparsedRange,
                           SQLParserComponentList *reparsedComponents);
    bool replaceSourceRange(TextRange range, const QString &newString, TextRange *reparsedRange,
                            SQLParserComponentList *reparsedComponents);

    const SQLTextBuffer &text() const { return text_; }
    // The list; right up to parsedThrough().
    const SQLParserComponentStore &store() const { return store_; }
    SQLParserSeekCache &seekCache() { return seekCache_; }
    // Counts the changes of the list: a reader's copy made at the same count is current.
    quint64 changes() const { return changes_; }
    // Whether a DELIMITER line before the component (at position) set a separator of its own.
    bool delimiterSetBefore(qint64 index, qint64 position);

    // See SQLParser.
    bool editStayedInsideQuote() const { return editStayedInsideQuote_; }
    bool parsePending() const { return pending_.has_value(); }
    qint64 parsedThrough() const { return pending_ ? pending_->resume : text_.length(); }
    void parseThrough(qint64 position);
    bool parseOn(qint64 characters);
    void setImmediateReach(qint64 characters) { immediateReach_ = characters; }

private:
    using Entry = SQLParserComponentStore::Entry;
    using Region = SQLComponentLocator::Region;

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
    quint64 changes_ = 0;
};
