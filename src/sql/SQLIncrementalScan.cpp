#include "sql/SQLIncrementalScan.h"

#include "sql/SQLEditedText.h"
#include "sql/SQLScanner.h"
#include "sql/SQLScriptEffects.h"
#include "sql/SQLStatementBounds.h"
#include "sql/SQLWholeScan.h"
#include "sql/SqlLog.h"

#include <algorithm>

namespace
{

using Entry = SQLParserComponentStore::Entry;

// Whether the statement-end rule may take any text of a component of the type: it takes nothing of
// strings, names, comments and blanks.
bool mayReadText(quint64 type)
{
    return type == SQLParserComponent::QuerySeparator || type == SQLParserComponent::None ||
           type == SQLParserComponent::Identifier;
}

} // namespace

SQLIncrementalScan::SQLIncrementalScan()
{
    resetComponents();
}

SQLIncrementalScan::~SQLIncrementalScan() = default;

const SQLParserParseProperties *SQLIncrementalScan::parseProperties() const
{
    return parseProperties_ ? &*parseProperties_ : nullptr;
}

bool SQLIncrementalScan::delimiterSetBefore(qint64 index, qint64 position)
{
    return directiveCount_ > 0 && index > 0 &&
           !checkpoints_.stateBefore(store_, text_, scanner(), parseProperties(), index, position, true)
                .delimiter.isEmpty();
}

void SQLIncrementalScan::setParseProperties(std::optional<SQLParserParseProperties> properties)
{
    parseProperties_ = std::move(properties);
    scanning_.forgetScanner();
    if (pending_)
        pending_->endsBefore.reset(); // the rule's state of the dialect before
}

std::optional<SQLStatementEnds>
SQLIncrementalScan::markStatementEnds(qint64 from, qint64 through, qint64 position,
                                      const std::optional<SQLStatementEnds> &before)
{
    if (!SQLStatementEnds::needed(parseProperties()))
        return std::nullopt;
    return SQLStatementEnds::mark(store_, text_, *parseProperties(), from, through, position,
                                  pending_ ? pending_->resume : text_.length(), before);
}

void SQLIncrementalScan::resetComponents()
{
    store_.clear(1);
    store_.append(0, SQLParserComponent::None);
    text_.assign(QString());
    seekCache_.reset();
    checkpoints_.clear();
    pending_.reset();
    directiveCount_ = 0;
    sqlModeCount_ = 0;
    ++changes_;
}

void SQLIncrementalScan::updateSourceRange(TextRange range, qint64 changeInLength, const QString &newString,
                                           const QString &fullSource, TextRange *reparsedRange,
                                           SQLParserComponentList *reparsedComponents)
{
    Q_UNUSED(changeInLength); // the range and the new text say everything
    // Either may be this parser's own text, which the reset below empties.
    const QString text = fullSource;
    const QString inserted = newString;
    const qint64 oldLength = text_.length();
    const bool fits = range.location >= 0 && range.length >= 0 && range.end() <= oldLength &&
                      oldLength - range.length + inserted.length() == text.length();
    if (!fits && inserted != text)
        qCWarning(lcSql) << "edit does not fit the parsed text; parsing the whole text again";
    if (!fits || inserted == text) {
        resetComponents();
        text_.assign(text);
        parseWhole(reparsedRange, reparsedComponents);
        return;
    }
    parseThrough(range.end()); // the list is edited only where it is right
    const QString removed = text_.mid(range.location, range.length);
    text_.assign(text);
    reparse(range, inserted.length(), removed, reparsedRange, reparsedComponents);
}

bool SQLIncrementalScan::replaceSourceRange(TextRange range, const QString &newString,
                                            TextRange *reparsedRange,
                                            SQLParserComponentList *reparsedComponents)
{
    if (range.location < 0 || range.length < 0 || range.end() > text_.length()) {
        qCWarning(lcSql) << "edit" << range.location << range.length << "outside the parsed text of"
                         << text_.length() << "characters";
        return false;
    }
    if (range.location == 0 && range.length == text_.length()) {
        const QString text = newString;
        resetComponents();
        text_.assign(text);
        parseWhole(reparsedRange, reparsedComponents);
        return true;
    }
    // The new text may be this parser's own, which the edit moves: it holds a reference of its own.
    const QString inserted = newString;
    parseThrough(range.end()); // the list is edited only where it is right
    const QString removed = text_.mid(range.location, range.length);
    text_.replace(range, inserted);
    reparse(range, inserted.length(), removed, reparsedRange, reparsedComponents);
    return true;
}

void SQLIncrementalScan::parseWhole(TextRange *reparsedRange, SQLParserComponentList *reparsedComponents)
{
    checkpoints_.clear();
    pending_.reset();
    editStayedInsideQuote_ = false;
    const SQLWholeScan::Tally tally =
        SQLWholeScan::scan(scanner(), parseProperties(), text_.string(), &store_, &checkpoints_);
    directiveCount_ = tally.directives;
    sqlModeCount_ = tally.sqlModeMentions;
    seekCache_.reset();
    ++changes_;
    if (reparsedRange)
        *reparsedRange = {0, text_.length()};
    if (reparsedComponents)
        *reparsedComponents = store_.components(text_, 0, store_.size(), 0);
}

// The text already holds the edit (range of the old text replaced by insertedLength characters; the
// removed ones given); the list does not yet. An edit that lies at or past a pending rest is taken only
// once the rest is scanned up to it (see replaceSourceRange).
void SQLIncrementalScan::reparse(TextRange range, qint64 insertedLength, const QString &removed,
                                 TextRange *reparsedRange, SQLParserComponentList *reparsedComponents)
{
    const SQLEditedText old(text_, range, insertedLength, removed);
    Region region;
    const bool found = locate(range, true, &region);
    if (found && region.offset < 0) {
        qCDebug(lcSql) << "replaceRange" << range.location << range.length << "parsedStringStart"
                       << region.offset << "parsedComponents.count" << store_.size() << "arange"
                       << region.first << region.count;
    }
    if (!found || region.offset < 0) {
        // Nothing to anchor on (an empty list, or one that no longer fits): the whole list is
        // the region.
        region = {0, store_.size(), range.location};
        pending_.reset();
    }
    const SQLParserParseProperties *properties = parseProperties();
    const auto takePrevious = [&] {
        --region.first;
        ++region.count;
        region.offset += store_.at(region.first).length;
    };
    if (properties && properties->prefixedQuotes() && region.first > 0 && region.offset <= 1) {
        // The U of U&' depends on the character after next: the component ending right before
        // the edit is scanned again too.
        takePrevious();
    }
    const bool slices = properties && properties->arraySlices();
    if (slices && region.first > 0 && store_.at(region.first - 1).type == SQLParserComponent::Whitespace) {
        // A colon after blanks reads the character before them ("[" opens a slice): the blanks are
        // scanned again too, so that the character before them is at hand.
        takePrevious();
    }
    if (properties && (properties->delimiterDirectives() || properties->clientCommandLines()) &&
        scanner().mayOpenLineCommand(text_.lineStartBefore(range.location))) {
        // Whether a line is a DELIMITER or client command line depends on all of it: its start is
        // scanned again too.
        while (region.first > 0 && !(store_.at(region.first - 1).length > 0 &&
                                     text_.at(range.location - region.offset - 1) == u'\n'))
            takePrevious();
    }
    const qint64 start = range.location - region.offset;
    lastEditIndex_ = region.first;
    const qint64 editEnd = range.location + insertedLength;
    rescan(region, start, range, insertedLength, old, editEnd + immediateReach_, reparsedRange,
           reparsedComponents);
}

void SQLIncrementalScan::resumePending(qint64 reach)
{
    const Pending pending = *pending_;
    const Region region{pending.index, pending.tail > pending.resume ? 1 : 0, 0};
    const QString nothing;
    const SQLEditedText unchanged(text_, {pending.resume, 0}, 0, nothing);
    rescan(region, pending.resume, {pending.resume, 0}, 0, unchanged, reach, nullptr, nullptr);
}

void SQLIncrementalScan::parseThrough(qint64 position)
{
    // Slices no shorter than this keep the walks to the pending rest few.
    constexpr qint64 minimumSlice = 65536;
    while (pending_ && pending_->resume <= position)
        resumePending(std::max(position + 1, pending_->resume + minimumSlice));
}

bool SQLIncrementalScan::parseOn(qint64 characters)
{
    if (!pending_)
        return false;
    resumePending(pending_->resume + characters);
    if (pending_)
        return true;
    // The scan has moved the list's gap to the end of what it scanned; the next keystroke is expected
    // where the last one was, and would move all the components between back.
    store_.parkGap(std::min(lastEditIndex_, store_.size()));
    return false;
}

// Scans the region (components from region.first on, starting at start) again, and on until the new
// components meet old ones in the same state, or the scan passes reach: then the rest is left pending.
void SQLIncrementalScan::rescan(Region region, qint64 start, TextRange range, qint64 insertedLength,
                                const SQLEditedText &old, qint64 reach, TextRange *reparsedRange,
                                SQLParserComponentList *reparsedComponents)
{
    const SQLParserParseProperties *properties = parseProperties();
    const bool slices = properties && properties->arraySlices();
    qint64 regionOldLength = 0;
    for (qint64 k = region.first; k < region.first + region.count; ++k)
        regionOldLength += store_.at(k).length;
    const qint64 delta = insertedLength - range.length;
    const qint64 regionEnd = start + regionOldLength + delta;
    const qint64 oldSize = store_.size();
    // Components set aside earlier stay good while the text they were made from is unchanged.
    if (store_.setAsideCount() > 0 && range.end() <= setAsideAt_)
        setAsideAt_ += delta;
    else
        store_.forgetSetAside();

    // What the statements before the region set for the scan, and what they count.
    const SQLScanCheckpoints::State before = checkpoints_.stateBefore(
        store_, text_, scanner(), properties, region.first, start, directiveCount_ > 0 || sqlModeCount_ > 0);
    std::vector<SQLScanCheckpoints::Checkpoint> laterCheckpoints = checkpoints_.takeFrom(start);
    const qint64 directivesBefore = directiveCount_, sqlModeMentionsBefore = sqlModeCount_;
    const SQLScanner &scan = scanner();
    const char16_t *text = text_.contiguousFrom(start);
    const qint64 length = text_.length();
    // The region's last component holds the edit: a plain quote may only move its end.
    qint64 quoteStart = start;
    for (qint64 k = region.first; k + 1 < region.first + region.count; ++k)
        quoteStart += store_.at(k).length;
    const qint64 quoteEnd =
        region.count <= 0
            ? -1
            : SQLScanner::quoteEndAfterEdit(text, quoteStart, store_.at(region.first + region.count - 1),
                                            range, insertedLength, old.removed());
    const bool directives = properties && properties->delimiterDirectives();
    qint64 p = start;
    QString delimiter = before.delimiter;

    // The new components go into the store in place of the old ones, which are dropped as the scan
    // passes them; the DELIMITER lines among both are counted on the way.
    store_.beginReplace(region.first);
    qint64 freshCount = 0;
    qint64 oldPosition = start; // where the next old component starts in the old text
    QString oldDelimiter = delimiter;
    // What the statements before the region set, for the new scan and as the old one had it.
    SQLScriptEffects effects = before.effects;
    SQLScriptEffects oldEffects = effects;
    const bool followsEffects = SQLScriptEffects::needed(properties);
    const bool followsSqlMode = properties && properties->followsSqlMode();
    // A rest left pending by an earlier scan lies ahead in the old list: its old components from its
    // tail on were made in the tail's state, which the old side takes on there.
    const bool hadPending = pending_.has_value();
    bool pendingAhead = hadPending;
    // Going on with a rest (the only scan that starts at one), the statement-end rule's state there.
    const std::optional<SQLStatementEnds> endsAtStart =
        hadPending && start == pending_->resume ? pending_->endsBefore : std::nullopt;
    const auto passPending = [&] {
        if (pendingAhead && oldPosition >= pending_->tail) {
            oldDelimiter = pending_->tailState.delimiter;
            oldEffects = pending_->tailState.effects;
            pendingAhead = false;
            pending_.reset();
        }
    };
    // The old components are read where they lie in the new text, without copies.
    QString scratch;
    const auto oldText = [&](qint64 position, qint64 length) {
        return old.view(position, length, text, start, &scratch);
    };
    // What the old components take out of the counts: a DELIMITER line, a mention of the sql_mode.
    const auto uncount = [&](const Entry &entry) {
        if (directives && entry.type == SQLParserComponent::QuerySeparator) {
            const QStringView directive = oldText(oldPosition, entry.length);
            if (scan.isDelimiterDirective(directive)) {
                --directiveCount_;
                oldDelimiter = scan.delimiterSetBy(directive);
            }
        }
        if (followsSqlMode && SQLScriptEffects::mayMentionSqlMode(entry.type, entry.length))
            sqlModeCount_ -=
                SQLScriptEffects::mentionsSqlMode(entry.type, oldText(oldPosition, entry.length));
    };
    // The components the scan dropped and made that may change which separators end statements, in
    // order: where the two runs are alike (a key typed inside a comment or string), every separator
    // keeps its type. Old components dropped unseen count as a change.
    const bool marksEnds = SQLStatementEnds::needed(properties);
    bool endsMayChange = false;
    // Read where they lie in the new text; an old one that the edit cut is copied.
    std::vector<std::pair<quint64, QStringView>> droppedReads, madeReads;
    std::vector<QString> cutReads; // a QString keeps its characters where they are when moved
    const auto readsEnds = [&](quint64 type) {
        return marksEnds && SQLStatementEnds::reads(*properties, type);
    };
    const bool countsOld = directives || followsSqlMode; // else dropping an old component reads nothing
    // Where old components read nothing, dropping one past the marked one only moves past it.
    const bool dropsQuietly = !countsOld && !followsEffects;
    const auto markPastEdit = [&] { // the first old component past the edit (see dropRemainingOld)
        if (!store_.marksOld() && oldPosition >= range.end())
            store_.markOld(oldPosition + delta);
    };
    const auto dropOld = [&] {
        markPastEdit();
        const Entry entry = store_.nextOld();
        if (readsEnds(entry.type)) {
            // The cut one of those the rule takes nothing of (a quote that runs on to the end of the
            // text) is not copied to find that out.
            QStringView component =
                mayReadText(entry.type)
                    ? SQLStatementEnds::readText(entry.type, oldText(oldPosition, entry.length))
                    : QStringView();
            if (!component.isEmpty() && component.data() == scratch.constData())
                component = cutReads.emplace_back(component.toString());
            droppedReads.emplace_back(entry.type, component);
        }
        if (countsOld)
            uncount(entry);
        if (followsEffects && oldEffects.reads(entry.type, entry.length))
            oldEffects.take(entry.type, oldText(oldPosition, entry.length));
        oldPosition += entry.length;
        store_.dropOld();
        passPending();
    };
    // DELIMITER lines and sql_mode mentions the scan found, which the old components cannot hold.
    qint64 freshDirectives = 0, freshSqlModeMentions = 0;
    // Once the scan has reached the end, the old components that are left go at once, however many
    // millions they are: the counts are those before the region and those the scan found.
    // Where nothing before a component changes how the text after it is scanned, the old components
    // past the edit that a quote or comment opener swallowed or turned inside out are set aside, unless
    // fewer than those already set aside (typing on inside the literal). A later scan that meets them
    // (the opener deleted or closed) takes them back instead of scanning the rest of the text anew.
    // Old components that held a pending rest are no scan's: they are never set aside.
    const bool contextFree = !directives && !followsEffects;
    const auto dropRemainingOld = [&] {
        endsMayChange = true;
        markPastEdit(); // where the scan dropped no old component past the edit
        directiveCount_ = before.directives + freshDirectives;
        sqlModeCount_ = before.sqlModeMentions + freshSqlModeMentions;
        pending_.reset();
        if (contextFree && !hadPending &&
            store_.countFromMark() >= std::max<qint64>(1, store_.setAsideCount()) &&
            store_.setAsideFromMark()) {
            setAsideAt_ = store_.markedPosition();
            return;
        }
        store_.dropAllOld();
    };
    bool quoteKept = false; // the quote around the edit ends where it ended before
    const auto scanOne = [&] {
        if (checkpoints_.wants(region.first + freshCount)) {
            SQLScanCheckpoints::State state(properties);
            state.delimiter = delimiter;
            state.effects = effects;
            state.directives = before.directives + freshDirectives;
            state.sqlModeMentions = before.sqlModeMentions + freshSqlModeMentions;
            checkpoints_.add(region.first + freshCount, p, std::move(state));
        }
        const SQLScanner::Context context{delimiter, effects.backslashEscapes(), effects.copyDataNext()};
        const std::optional<quint64> quoteType =
            p == quoteStart && quoteEnd >= 0 ? scan.plainQuoteAt(text, p, context) : std::nullopt;
        const SQLScanner::Token token =
            quoteType ? SQLScanner::Token{quoteEnd, *quoteType} : scan.next(text, length, p, context);
        quoteKept = quoteKept || quoteType.has_value();
        store_.insert(token.end - p, token.type);
        ++freshCount;
        const QStringView component(text + p, token.end - p);
        if (readsEnds(token.type))
            madeReads.emplace_back(token.type, SQLStatementEnds::readText(token.type, component));
        if (token.type == SQLParserComponent::QuerySeparator) {
            if (directives && scan.isDelimiterDirective(component)) {
                ++directiveCount_;
                ++freshDirectives;
                delimiter = scan.delimiterSetBy(component);
            }
        }
        effects.take(token.type, component);
        if (followsSqlMode && SQLScriptEffects::mentionsSqlMode(token.type, component)) {
            ++sqlModeCount_;
            ++freshSqlModeMentions;
        }
        p = token.end;
    };
    // The first set-aside component was made reading the character before it, which the edit may have
    // changed: they are met at a later component's start only. Met, they replace all old ones left.
    qint64 asideIndex = 0, asidePosition = setAsideAt_;
    bool tookBack = false;
    const bool mayTakeBack = contextFree && store_.setAsideCount() > 0; // the scan's hot loop asks
    const auto takesBackSetAside = [&] {
        if (!mayTakeBack || p <= setAsideAt_)
            return false;
        while (asideIndex < store_.setAsideCount() && asidePosition < p)
            asidePosition += store_.setAsideAt(asideIndex++).length;
        if (asidePosition != p || asideIndex == store_.setAsideCount())
            return false;
        store_.dropAllOld();
        store_.takeBackSetAside(asideIndex);
        pending_.reset();
        endsMayChange = true;
        return tookBack = true;
    };
    // Past reach, the rest is left pending where the scan stands, the old component it stopped inside
    // (or the region's old text, all dropped) cut to a stand-in. With an earlier rest ahead, the old
    // components up to its tail go into the stand-in too: they were made by a scan that stopped short
    // as well (a quote typed and closed again before the rest was scanned), so the one rest left goes
    // on in the state of the old components after them. Where old components are counted, each is
    // read on the way.
    bool suspended = false;
    const auto suspends = [&] {
        if (p < reach)
            return false;
        if (pendingAhead) {
            markPastEdit();
            while (countsOld && pendingAhead) {
                uncount(store_.nextOld());
                oldPosition += store_.nextOld().length;
                store_.dropOld();
                passPending();
            }
            if (pendingAhead) {
                oldPosition = store_.dropOldStartingBefore(oldPosition, pending_->tail);
                passPending();
            }
        }
        const qint64 standIn = oldPosition + delta - p;
        if (standIn > 0)
            store_.insert(standIn, SQLParserComponent::None);
        endsMayChange = true;
        SQLScanCheckpoints::State tailState(properties);
        tailState.delimiter = oldDelimiter;
        tailState.effects = oldEffects;
        pending_ = Pending{p, region.first + freshCount, p + standIn, std::move(tailState), std::nullopt};
        return suspended = true;
    };
    passPending();
    for (qint64 k = 0; k < region.count; ++k)
        dropOld();
    while (p < regionEnd && !(mayTakeBack && takesBackSetAside()) && !suspends())
        scanOne();

    // Go on until the new components end where an old one ends in the same state: from there on the
    // old components are what a scan would give, as a component depends only on the text from its
    // start, the one character before it and the state (the separator, what SET and COPY set), and
    // the text there lies past the edit (the region always reaches beyond the edit's end, for the
    // component starting there touches it too). Quotes and comment openers that change the rest of the
    // text make the scan run on until the old ends meet it again, or until reach.
    bool met = false; // with the old components in the same state, at oldPosition
    while (!tookBack && !suspended) {
        if (p >= length) {
            dropRemainingOld();
            break;
        }
        if (dropsQuietly && store_.marksOld()) {
            oldPosition = store_.dropOldStartingBefore(oldPosition, p - delta);
            endsMayChange = true;
            passPending();
        } else {
            while (store_.hasOld() && oldPosition < p - delta)
                dropOld();
        }
        // A colon may have changed from parameter to slice, or back, with what lies before it.
        const bool colonFollows = slices && text[p] == properties->inputParameter();
        met = oldPosition == p - delta && effects == oldEffects && delimiter == oldDelimiter && !colonFollows;
        if (met || (mayTakeBack && takesBackSetAside()))
            break;
        if (suspends())
            break;
        scanOne();
    }
    if (met) {
        // From there on the old components and the states before them stand, moved by the edit: a
        // later scan (of a waiting rest, or at an edit further down) starts from a checkpoint near it,
        // not from the last one before this edit.
        checkpoints_.putBack(std::move(laterCheckpoints), oldPosition,
                             {delta, store_.size() - oldSize, directiveCount_ - directivesBefore,
                              sqlModeCount_ - sqlModeMentionsBefore});
    }
    if (pending_ && !suspended) { // an earlier rest the scan did not reach moves with the edit
        pending_->resume += delta;
        pending_->tail += delta;
        pending_->index += store_.size() - oldSize;
    }

    // A rest reached (and a scan going on with one always reaches it) was marked in another state.
    const bool reachedPending = hadPending && !pendingAhead;
    if (endsMayChange || reachedPending || droppedReads != madeReads) {
        std::optional<SQLStatementEnds> ends =
            markStatementEnds(region.first, region.first + freshCount - 1, start, endsAtStart);
        if (pending_ && ends)
            pending_->endsBefore = std::move(ends);
    }
    seekCache_.resetAfterStringIndex(start);
    // Whether a blank line before the edit ends a statement may turn on the first word after it.
    seekCache_.forgetStatementStartsFrom(SQLStatementBounds::wordsEndBefore(store_, region.first, start));
    ++changes_;
    // Components taken back replace what the opener had made of the rest: all of it counts as new.
    if (reparsedRange)
        *reparsedRange = {start, (tookBack ? length : p) - start};
    editStayedInsideQuote_ = quoteKept && p == quoteEnd && !tookBack;
    if (reparsedComponents) {
        const qint64 count = tookBack ? store_.size() - region.first : freshCount;
        *reparsedComponents = store_.components(text_, region.first, count, start);
    }
}
