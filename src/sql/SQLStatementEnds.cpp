#include "sql/SQLStatementEnds.h"

#include "sql/SQLRoutineBodyTracker.h"
#include "sql/SQLTriggerBodyTracker.h"

#include <algorithm>

namespace
{

// The dialect's trackers of one statement.
class Statement
{
public:
    explicit Statement(const SQLParserParseProperties &properties)
        : routines_(properties.routineBodies()), parentheses_(properties.parenthesesHoldSeparators()),
          triggers_(properties.triggerBodies())
    {
    }

    void take(quint64 type, QStringView text)
    {
        if (routines_ || parentheses_)
            routine_.take(type, text);
        if (triggers_)
            trigger_.take(type, text);
    }
    bool separatorEnds() const
    {
        return (!routines_ || routine_.separatorEndsStatement()) &&
               (!parentheses_ || routine_.parenthesisDepth() == 0) &&
               (!triggers_ || trigger_.separatorEndsStatement());
    }
    void takeSeparator(bool ends)
    {
        if (ends) {
            routine_.reset();
            trigger_.reset();
        } else if (triggers_) {
            trigger_.takeSeparator();
        }
    }

private:
    bool routines_;
    bool parentheses_;
    bool triggers_;
    SQLRoutineBodyTracker routine_;
    SQLTriggerBodyTracker trigger_;
};

} // namespace

bool SQLStatementEnds::needed(const SQLParserParseProperties *properties)
{
    return properties && properties->querySeparator() != 0 &&
           (properties->routineBodies() || properties->parenthesesHoldSeparators() ||
            properties->triggerBodies());
}

void SQLStatementEnds::mark(SQLParserComponentStore &store, const SQLTextBuffer &buffer,
                            const SQLParserParseProperties &properties, qint64 from, qint64 through,
                            qint64 position)
{
    using C = SQLParserComponent;
    using Entry = SQLParserComponentStore::Entry;
    const char16_t separator = properties.querySeparator();
    qint64 k = std::min<qint64>(from, store.size());
    while (k > 0 && store.at(k - 1).type != C::QuerySeparator) {
        --k;
        position -= store.at(k).length;
    }
    const char16_t *text = buffer.contiguousFrom(position);
    Statement statement(properties);
    for (; k < store.size(); position += store.at(k).length, ++k) {
        const Entry entry = store.at(k);
        const quint64 type = entry.type;
        const bool separatorCharacter = entry.length == 1 && text[position] == separator;
        if (type == C::QuerySeparator && !separatorCharacter) {
            statement.takeSeparator(true); // a line for the client (psql's \connect) ends a statement too
            continue;
        }
        if ((type != C::QuerySeparator && type != C::None) || !separatorCharacter) {
            statement.take(type, QStringView(text + position, entry.length));
            continue;
        }
        const bool ends = statement.separatorEnds();
        const quint64 wanted = ends ? C::QuerySeparator : C::None;
        if (wanted != type)
            store.setType(k, wanted);
        else if (ends && k > through)
            return;
        statement.takeSeparator(ends);
    }
}
