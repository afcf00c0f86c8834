#include "editor/InterpretedStatementMemo.h"

#include "sql/SQLInterpreter.h"

namespace
{
using C = SQLParserComponent;

constexpr qsizetype nothingChanged = -1;
constexpr qsizetype notKept = -2;

bool isName(quint64 type)
{
    return type == C::Identifier || type == C::QuotedIdentifier;
}

// Whether another name of the statement reads like the text: aliases are matched by name, in any
// letter case. Texts that differ in length never compare equal so, which spares most comparisons.
bool matchesAnotherName(const SQLParserComponentList &components, qsizetype except, const QString &text)
{
    for (qsizetype k = 0; k < components.size(); ++k) {
        const C &component = *components.at(k);
        if (k != except && component.string().size() == text.size() &&
            isName(component.parserComponentType()) &&
            component.string().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

SQLInterpreterComponentList InterpretedStatementMemo::interpreted(const SQLParserComponentList &components)
{
    const qsizetype changed = changedName(components);
    if (changed == notKept) {
        interpreted_ = SQLInterpreter().interpreteComponents(components);
    } else if (changed >= 0) {
        // The same roles; only the name's text, and with it its length, is new.
        interpreted_.at(changed)->setParserComponent(components.at(changed));
    }
    components_ = components;
    return interpreted_;
}

qsizetype InterpretedStatementMemo::changedName(const SQLParserComponentList &components) const
{
    if (components.size() != components_.size() || interpreted_.size() != components_.size())
        return notKept;
    qsizetype changed = nothingChanged;
    for (qsizetype k = 0; k < components.size(); ++k) {
        if (components.at(k) == components_.at(k))
            continue; // the parser took the component over unchanged
        const C &now = *components.at(k);
        const C &before = *components_.at(k);
        if (now.parserComponentType() != before.parserComponentType())
            return notKept;
        if (now.string() == before.string())
            continue;
        if (changed != nothingChanged || now.parserComponentType() != C::Identifier)
            return notKept;
        changed = k;
    }
    if (changed == nothingChanged)
        return nothingChanged;
    for (const QString &text : {components.at(changed)->string(), components_.at(changed)->string()}) {
        if (!SQLInterpreter::nameDecidesNoRole(text) || matchesAnotherName(components, changed, text))
            return notKept;
    }
    return changed;
}
