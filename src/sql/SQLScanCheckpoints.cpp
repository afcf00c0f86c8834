/*
 * Keeps scan states at component starts, about Spacing components apart in text order, plus the
 * state handed out last. stateBefore() resumes from the nearest of these, walks components forward
 * through the store and leaves new checkpoints on the way. An edit first removes the checkpoints
 * from its position on with takeFrom(). Once its rescan meets the old components in an unchanged
 * state, putBack() returns the later ones shifted by the edit's Move.
 */
#include "sql/SQLScanCheckpoints.h"

#include "sql/SQLScanner.h"

#include <algorithm>
#include <iterator>

const SQLScanCheckpoints::Checkpoint *SQLScanCheckpoints::atOrBefore(qint64 position) const
{
    // upper_bound finds the first checkpoint past the position and the one before it is returned,
    // so a checkpoint exactly at the position counts.
    const auto after = std::upper_bound(points_.begin(), points_.end(), position,
                                        [](qint64 p, const Checkpoint &c) { return p < c.position; });
    return after == points_.begin() ? nullptr : &*(after - 1);
}

std::vector<SQLScanCheckpoints::Checkpoint> SQLScanCheckpoints::takeFrom(qint64 position)
{
    // A checkpoint exactly at the position is taken out as well as those past it, while recent_
    // survives when it lies at the position.
    const auto from = std::lower_bound(points_.begin(), points_.end(), position,
                                       [](const Checkpoint &c, qint64 p) { return c.position < p; });
    std::vector<Checkpoint> taken(std::make_move_iterator(from), std::make_move_iterator(points_.end()));
    points_.erase(from, points_.end());
    // The state before a component at the position itself depends only on what lies before it.
    if (recent_ && recent_->position > position)
        recent_.reset();
    return taken;
}

void SQLScanCheckpoints::putBack(std::vector<Checkpoint> taken, qint64 met, const Move &move)
{
    // Taken checkpoints before met are dropped, since the rescan has already added its own for
    // that stretch.
    auto point = std::lower_bound(taken.begin(), taken.end(), met,
                                  [](const Checkpoint &c, qint64 p) { return c.position < p; });
    for (; point != taken.end(); ++point) {
        point->index += move.index;
        point->position += move.position;
        point->state.directives += move.directives;
        point->state.sqlModeMentions += move.sqlModeMentions;
        points_.push_back(std::move(*point));
    }
}

bool SQLScanCheckpoints::followDelimiter(const SQLScanner &scan, quint64 type, QStringView text,
                                         QString *delimiter)
{
    if (type != SQLParserComponent::QuerySeparator || !scan.isDelimiterDirective(text))
        return false;
    *delimiter = scan.delimiterSetBy(text);
    return true;
}

SQLScanCheckpoints::State SQLScanCheckpoints::stateBefore(const SQLParserComponentStore &store,
                                                          const SQLTextBuffer &text, const SQLScanner &scan,
                                                          const SQLParserParseProperties *properties,
                                                          qint64 index, qint64 position, bool counted)
{
    // With nothing counted, the walk back to the two statements before (or to the checkpoint before)
    // is short: the state asked for last is taken only where it lies as near.
    constexpr qint64 uncountedReach = 256;
    // With nothing counted and nothing SQLScriptEffects follows, the default state is exact
    // without any walk.
    if (!counted && !SQLScriptEffects::needed(properties))
        return SQLScanCheckpoints::State(properties); // nothing a statement sets is followed
    const SQLScanCheckpoints::Checkpoint *point = counted ? atOrBefore(position) : nullptr;
    // With counts, recent_ is used when no checkpoint lies between it and the position. Without
    // counts, it is used when it is at most 256 components back: a recent index of 1000 serves
    // index 1200 but not 1300.
    const bool fromRecent =
        recent_ && recent_->position <= position && recent_->index <= index &&
        (counted ? !point || recent_->position >= point->position : index - recent_->index <= uncountedReach);
    if (!counted && !fromRecent) {
        // No separator set and no sql_mode named anywhere: a COPY in the two statements before is all
        // that can matter, or the checkpoint before where that lies nearer.
        SQLScanCheckpoints::State state(properties);
        const Checkpoint *floor = atOrBefore(position);
        // The floor checkpoint serves only if its index is not past the one asked for; otherwise
        // SQLScriptEffects::before walks back on its own.
        state.effects = floor && floor->index <= index
                            ? SQLScriptEffects::before(properties, store, text, index, position,
                                                       &floor->state.effects, floor->index, floor->position)
                            : SQLScriptEffects::before(properties, store, text, index, position);
        recent_ = Checkpoint{index, position, state};
        return state;
    }
    SQLScanCheckpoints::State state(properties);
    // With neither recent_ nor a checkpoint, the walk starts at the first component, position 0.
    qint64 k = 0, at = 0;
    if (fromRecent) {
        k = recent_->index;
        at = recent_->position;
        state = recent_->state;
    } else if (point) {
        k = point->index;
        at = point->position;
        state = point->state;
    }
    const char16_t *characters = text.contiguousFrom(at);
    const bool directives = properties->delimiterDirectives();
    const bool countMentions = properties->followsSqlMode();
    for (; k < index; ++k) {
        // The state added is the one before component k, which is what a Checkpoint holds.
        if (counted && wants(k))
            add(k, at, state);
        const SQLParserComponentStore::Entry entry = store.at(k);
        const QStringView component(characters + at, entry.length);
        if (directives && followDelimiter(scan, entry.type, component, &state.delimiter))
            ++state.directives;
        if (countMentions && SQLScriptEffects::mayMentionSqlMode(entry.type, entry.length))
            state.sqlModeMentions += SQLScriptEffects::mentionsSqlMode(entry.type, component);
        state.effects.take(entry.type, component);
        at += entry.length;
    }
    recent_ = Checkpoint{index, position, state};
    return state;
}
