#pragma once

#include "sql/SQLParserComponent.h"

// Follows one statement component by component to tell whether a separator in it ends it, as SQLite
// decides that a statement is complete: in CREATE [TEMP|TEMPORARY] TRIGGER (EXPLAIN before it too) the
// body's statements keep their separators, and only the separator after an END that directly follows
// one of them ends the statement. A CASE … END inside the body follows no separator, so it ends nothing.
class SQLTriggerBodyTracker
{
public:
    // A component of the statement other than a separator, in text order.
    void take(quint64 type, QStringView text);
    // A separator that did not end the statement.
    void takeSeparator();
    bool separatorEndsStatement() const { return state_ != Trigger && state_ != AfterSeparator; }
    void reset() { state_ = Start; }
    // Whether take() reads this word's text; of any other word only that it is a word counts.
    static bool readsWord(QStringView word) { return wordOf(SQLParserComponent::Identifier, word) != Other; }

private:
    enum State : quint8 { Start, Normal, Explain, Create, Trigger, AfterSeparator, AfterEnd };
    enum Word : quint8 { Other, ExplainWord, CreateWord, TempWord, TriggerWord, EndWord };
    static Word wordOf(quint64 type, QStringView text);

    State state_ = Start;
};
