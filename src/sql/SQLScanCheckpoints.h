#pragma once

#include "sql/SQLScriptEffects.h"

#include <QString>

class SQLScanner;

#include <optional>
#include <vector>

// What the scan carries from statement to statement (the separator a DELIMITER line set, what SET
// sql_mode and COPY set) and how many DELIMITER lines and sql_mode mentions lie before, remembered at
// component starts spread through a long text: an edit far down a script that sets these need not
// follow its statements from the top.
class SQLScanCheckpoints
{
public:
    struct State {
        explicit State(const SQLParserParseProperties *properties) : effects(properties) {}
        QString delimiter;
        SQLScriptEffects effects;
        qint64 directives = 0;      // DELIMITER lines before
        qint64 sqlModeMentions = 0; // components before that may name the sql_mode
    };
    struct Checkpoint {
        qint64 index;    // of the component starting there
        qint64 position; // in the text
        State state;     // before that component
    };

    // Components between checkpoints: a walk from the nearest one follows at most this many.
    static constexpr qint64 Spacing = 4096;

    // A DELIMITER line sets the separator for what follows it. True for such a line.
    static bool followDelimiter(const SQLScanner &scan, quint64 type, QStringView text, QString *delimiter);
    // The state before component index (at position), followed from the nearest checkpoint (leaving new
    // ones on the way); with nothing counted in the whole list, from the two statements before or the
    // checkpoint before, whichever lies nearer. Either
    // way from the state asked for last instead where that lies nearer: keys typed one after another
    // start their scans at the same component.
    State stateBefore(const SQLParserComponentStore &store, const SQLTextBuffer &text, const SQLScanner &scan,
                      const SQLParserParseProperties *properties, qint64 index, qint64 position,
                      bool counted);
    // The last checkpoint at or before the position, or null.
    const Checkpoint *atOrBefore(qint64 position) const;
    // Whether the component at index lies far enough past the last checkpoint for one before it. Walks
    // and scans ask on every component and add them in text order.
    bool wants(qint64 index) const
    {
        return points_.empty() ? index >= Spacing : index >= points_.back().index + Spacing;
    }
    void add(qint64 index, qint64 position, State state)
    {
        points_.push_back({index, position, std::move(state)});
    }
    // An edit at the position changes the states from there on: takes those checkpoints out. Past
    // where the edit's scan meets the old components in the same state they hold again (putBack).
    std::vector<Checkpoint> takeFrom(qint64 position);
    // How an edit moved what lies past the point where its scan met the old components in the same
    // state: the text, the component indexes and the counts before.
    struct Move {
        qint64 position;
        qint64 index;
        qint64 directives;
        qint64 sqlModeMentions;
    };
    // Puts back, moved, the checkpoints taken out at the edit that lie at or past met (a position in the
    // text before the edit), where its scan met the old components in the same state; the checkpoints
    // its scan added lie before.
    void putBack(std::vector<Checkpoint> taken, qint64 met, const Move &move);
    void clear()
    {
        points_.clear();
        recent_.reset();
    }

private:
    std::vector<Checkpoint> points_;
    std::optional<Checkpoint> recent_; // the state stateBefore gave last
};
