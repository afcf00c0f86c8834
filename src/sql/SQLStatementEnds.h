#pragma once

#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/SQLRoutineBodyTracker.h"
#include "sql/SQLTextBuffer.h"
#include "sql/SQLTriggerBodyTracker.h"

#include <optional>

// Which separator characters end a statement where the dialect lets some of them stand inside one: in
// routine bodies and parentheses (as psql splits) or in trigger bodies (as SQLite does). Each such
// character gets its type in the component list: a separator, or an ordinary character.
class SQLStatementEnds
{
public:
    // Whether the dialect has separators that do not end statements.
    static bool needed(const SQLParserParseProperties *properties);
    // Whether a component of the type may change which separators end statements. Where none that the
    // scan made or dropped may, every separator keeps its type: a key typed inside a comment or string.
    static bool reads(const SQLParserParseProperties &properties, quint64 type)
    {
        using C = SQLParserComponent;
        return properties.triggerBodies() || type == C::Identifier || type == C::None ||
               type == C::QuerySeparator;
    }
    // What of a component that reads() takes the rule reads: the text of a separator, of a single other
    // character and of the few words bodies turn on; of any other component nothing, for only its type
    // counts. Where the scan made and dropped components alike in type and in this, every separator
    // keeps its type: a letter typed into an ordinary name, or into a comment or string under triggers.
    static QStringView readText(quint64 type, QStringView text)
    {
        using C = SQLParserComponent;
        if (type == C::QuerySeparator || (type == C::None && text.size() == 1) ||
            (type == C::Identifier && isBodyWord(text)))
            return text;
        return {};
    }

    // Types the separator characters of the statements from the one holding component `from` (which
    // starts at position) on, or from `from` itself where the rule's state before it is given. Goes on
    // past index through until a separator that was one already, for from there on nothing depends on
    // the change, or until the component starting at stop (a text position), from where the list waits
    // to be scanned again anyway: then answers the state before that component, with which a later
    // call goes on from there.
    static std::optional<SQLStatementEnds> mark(SQLParserComponentStore &store, const SQLTextBuffer &buffer,
                                                const SQLParserParseProperties &properties, qint64 from,
                                                qint64 through, qint64 position, qint64 stop,
                                                const std::optional<SQLStatementEnds> &before = std::nullopt);

    // For a dialect that needs it, follows the components of a text from a statement's start, in text
    // order, as a scan makes them.
    explicit SQLStatementEnds(const SQLParserParseProperties &properties);
    // The type the component keeps: a separator character's says whether it ends the statement.
    quint64 take(quint64 type, QStringView text)
    {
        using C = SQLParserComponent;
        if (type != C::QuerySeparator && type != C::None) {
            if (type == C::Identifier)
                takeWord(text);
            else if (triggers_)
                trigger_.take(type, text);
            return type;
        }
        if (text.size() != 1 || text.at(0) != separator_) {
            if (type == C::QuerySeparator)
                takeSeparator(true); // a line for the client (psql's \connect) ends a statement too
            else
                takeOther(text);
            return type;
        }
        const bool ends = separatorEnds();
        takeSeparator(ends);
        return ends ? C::QuerySeparator : C::None;
    }

    // Whether the dialect's separator would not end the statement here (inside a body or parentheses).
    bool insideBody() const { return !separatorEnds(); }

private:
    static bool isBodyWord(QStringView word);
    void takeWord(QStringView word);
    void takeOther(QStringView text);
    bool separatorEnds() const;
    void takeSeparator(bool ends);

    char16_t separator_;
    bool routines_;
    bool parentheses_;
    bool triggers_;
    SQLRoutineBodyTracker routine_;
    SQLTriggerBodyTracker trigger_;
};
