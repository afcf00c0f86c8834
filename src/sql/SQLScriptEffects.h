#pragma once

#include "sql/SQLParserComponent.h"
#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/SQLTextBuffer.h"

#include <QString>

// What a script's statements change for the scan of the text after them, as the database's own client
// takes it: a COPY … FROM STDIN makes the lines after it the copy's data, and a SET sql_mode switches
// backslash escaping off or on (NO_BACKSLASH_ESCAPES). Fed the components in text order; only the
// statements that start with COPY or SET are read, so the rest cost one test each.
class SQLScriptEffects
{
public:
    explicit SQLScriptEffects(const SQLParserParseProperties *properties);
    // Whether the dialect has statements with such effects.
    static bool needed(const SQLParserParseProperties *properties);
    // Whether a component may name the sql_mode (a script without one keeps the mode it starts in).
    static bool mentionsSqlMode(quint64 type, QStringView text);
    // Whether a component of that type and length may name the sql_mode: most are told without reading.
    static bool mayMentionSqlMode(quint64 type, qint64 length)
    {
        return (type == SQLParserComponent::Identifier && length == 8) ||
               (type == SQLParserComponent::Comment && length > 12);
    }
    // What the statements before component index (at position) of a list set for the scan from there
    // on, in a text that names no sql_mode (a SET sql_mode sets it for all that follows). A COPY sets
    // it for the component after its separator only, so the two statements before suffice, or the
    // effects known before an earlier component (known, before component knownIndex at knownPosition)
    // where the walk back meets that first: text that a quote turned inside out may hold no statement
    // end for megabytes.
    static SQLScriptEffects before(const SQLParserParseProperties *properties,
                                   const SQLParserComponentStore &store, const SQLTextBuffer &text,
                                   qint64 index, qint64 position, const SQLScriptEffects *known = nullptr,
                                   qint64 knownIndex = 0, qint64 knownPosition = 0);

    // Whether a backslash escapes quotes from here on: -1 as the dialect says, else 0 or 1.
    signed char backslashEscapes() const { return followsSqlMode_ ? static_cast<signed char>(escapes_) : -1; }
    // Whether the next component is a COPY's data.
    bool copyDataNext() const { return copyDataNext_; }

    // True when the component may have changed what the scan reads (backslashEscapes, copyDataNext).
    bool take(quint64 type, QStringView text)
    {
        if (!active_)
            return false;
        if (recording_ == Ignoring && !copyDataNext_ && !endsStatement(type, text))
            return false;
        takeSlowly(type, text);
        return true;
    }
    // Whether take reads a component of that type and length: a long literal or comment inside a
    // statement that records nothing is passed without its text.
    bool reads(quint64 type, qint64 length) const
    {
        return active_ &&
               (recording_ != Ignoring || copyDataNext_ || type == SQLParserComponent::QuerySeparator ||
                (marksSeparators_ && type == SQLParserComponent::None && length == 1));
    }
    // Whether a component ends a statement for this reading: a separator, or a separator character
    // that a routine or trigger body or parentheses hold (it ends the statement for the scan that has
    // not marked it yet).
    bool endsStatement(quint64 type, QStringView text) const
    {
        return type == SQLParserComponent::QuerySeparator ||
               (marksSeparators_ && type == SQLParserComponent::None && text.length() == 1 &&
                text.at(0) == separator_);
    }

    // Same effect on the text that follows.
    bool operator==(const SQLScriptEffects &other) const;

private:
    enum Recording : quint8 { Idle, Ignoring, Copy, SetMode };

    void takeSlowly(quint64 type, QStringView text);
    void startStatement(quint64 type, QStringView text);
    void endStatement(QStringView separator);
    void applySqlMode();

    bool active_ = false;
    bool copy_ = false;
    bool followsSqlMode_ = false;
    bool marksSeparators_ = false;
    QChar separator_;
    Recording recording_ = Idle;
    QString words_; // of a COPY: its words upper-cased, "?" for other tokens; of a SET: its text
    bool escapes_ = true;
    bool escapesBeforeLastSet_ = true;
    bool copyDataNext_ = false;
};
