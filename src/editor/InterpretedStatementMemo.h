#pragma once

#include "sql/SQLInterpreterComponent.h"
#include "sql/SQLParserComponent.h"

// The statement completion interpreted last, kept for the next question. Completion runs after every
// letter typed, and a letter typed into a plain name (no keyword, no word that decides a neighbour's
// role, no name another one in the statement matches) leaves every role as it was: the interpretation
// is taken over with the new name instead of interpreting the whole statement again. Any other
// difference interprets anew.
class InterpretedStatementMemo
{
public:
    // One interpreter component per parser component, as SQLInterpreter::interpreteComponents gives.
    SQLInterpreterComponentList interpreted(const SQLParserComponentList &components);

private:
    // The index of the one component whose text changed within a plain name; -1 when nothing
    // changed, -2 when the kept interpretation does not hold.
    qsizetype changedName(const SQLParserComponentList &components) const;

    SQLParserComponentList components_;
    SQLInterpreterComponentList interpreted_;
};
