/*
 * Finds the opening partner of a closing brace by replaying its statement's components up to it. A
 * location past the text, a character other than ')', ']' or '}', or a brace whose own component
 * has a type other than None (as inside a literal or comment) gives false. Otherwise the
 * components are walked from the statement's start, pushing each opener with its position and
 * popping it at each matching closer.
 */
#include "editor/SQLBraceMatch.h"

#include "editor/SQLEditorTextStorage.h"

#include <vector>

namespace SQLBraceMatch
{

namespace
{
bool isClosingBrace(QChar c)
{
    return c == u')' || c == u']' || c == u'}';
}

QString openerOf(QChar closer)
{
    return closer == u')' ? QStringLiteral("(") : closer == u']' ? QStringLiteral("[") : QStringLiteral("{");
}
} // namespace

bool find(const SQLEditorTextStorage &storage, TextRange range, TextRange *into)
{
    if (range.location >= storage.length() || !isClosingBrace(storage.text().at(range.location)))
        return false;
    TextRange ignored;
    const SQLParserComponentList own = storage.parsedComponentsInRange(range, &ignored);
    if (own.isEmpty() || own.front()->parserComponentType() != SQLParserComponent::None)
        return false;
    TextRange statement;
    const SQLParserComponentList components =
        storage.parsedComponentsBetweenQuerySeparatorsAroundLocation(range.location, &statement);
    struct Opener {
        QString brace;
        qint64 location;
    };
    std::vector<Opener> stack;
    qint64 index = statement.location;
    for (const SQLParserComponentPtr &component : components) {
        const QString &text = component->string();
        if (text == u"(" || text == u"[" || text == u"{") {
            stack.push_back({text, index});
        } else if (text.size() == 1 && isClosingBrace(text.front())) {
            if (stack.empty() || stack.back().brace != openerOf(text.front()))
                return true; // unbalanced before the tested brace: no partner
            stack.pop_back();
        }
        index += component->length();
        // The walk stops once it reaches the tested brace, which is never itself popped; for "(a)"
        // with ')' at 2, "(" is pushed at 0, "a" brings index to 2, and *into becomes {0, 1}.
        if (index >= range.location)
            break;
    }
    if (!stack.empty() && stack.back().brace == openerOf(storage.text().at(range.location)))
        *into = {stack.back().location, 1};
    return true;
}

} // namespace SQLBraceMatch
