/*
 * Reads the rest of a script again when a statement run in a session leaves backslash escaping of
 * literals different from how the script was scanned. mayChange picks the statements worth asking
 * the session about. componentsAfter replays SQLScriptEffects over the components through that
 * statement's separator and compares the escaping reached with the session's answer. On a
 * mismatch, it parses the remaining text again with the answered setting and restarts the replay
 * on the new list. follow also tracks DELIMITER lines, so the parsed text can start with the
 * separator in force.
 */
#include "sql/SQLSessionEscaping.h"

#include "sql/SQLScanner.h"

#include <algorithm>

namespace
{

bool isWord(const SQLParserComponentPtr &component, QLatin1String word)
{
    return component->parserComponentType() == SQLParserComponent::Identifier &&
           component->string().compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

SQLSessionEscaping::SQLSessionEscaping(const SQLParserParseProperties *properties, QString textBefore,
                                       SQLParserComponentList components)
    : textBefore_(std::move(textBefore)), components_(std::move(components))
{
    // Without a dialect that names an escaping setting, properties_ stays empty, and mayChange and
    // componentsAfter always answer no.
    if (properties && !properties->literalEscapingSetting().isEmpty()) {
        properties_ = *properties;
        reader_.setParseProperties(properties_);
    }
}

bool SQLSessionEscaping::mayChange(const SQLParserComponentList &statement) const
{
    if (!properties_)
        return false;
    // Only the statement's first word is compared with the undo words, but the setting's name may
    // appear in any word, literal or comment.
    const auto first = std::find_if(statement.cbegin(), statement.cend(), [](const SQLParserComponentPtr &c) {
        return c->parserComponentType() == SQLParserComponent::Identifier;
    });
    // Undoing a transaction or the session's settings may undo a SET of it too.
    for (const char *undo : {"RESET", "DISCARD", "ROLLBACK", "ABORT"}) {
        if (first != statement.cend() && isWord(*first, QLatin1String(undo)))
            return true;
    }
    const QString &setting = properties_->literalEscapingSetting();
    return std::any_of(statement.cbegin(), statement.cend(), [&setting](const SQLParserComponentPtr &c) {
        const quint64 type = c->parserComponentType();
        return (type == SQLParserComponent::Identifier || type == SQLParserComponent::Literal ||
                type == SQLParserComponent::Comment) &&
               c->string().contains(setting, Qt::CaseInsensitive);
    });
}

void SQLSessionEscaping::follow(const SQLParserComponentList &components, qsizetype from, qsizetype to)
{
    for (qsizetype k = from; k < to; ++k) {
        const SQLParserComponentPtr &component = components.at(k);
        const quint64 type = component->parserComponentType();
        const QString &text = component->string();
        effects_->take(type, text);
        const SQLScanner &scanner = scanning_.scanner(&*properties_);
        if (type == SQLParserComponent::QuerySeparator && scanner.isDelimiterDirective(text))
            delimiter_ = scanner.delimiterSetBy(text);
    }
}

std::optional<SQLParserComponentList>
SQLSessionEscaping::componentsAfter(const SQLParserComponentList &statement, bool escapes)
{
    if (!properties_ || statement.isEmpty())
        return std::nullopt;
    // The statement is found by its last component among those not yet followed; a statement
    // outside the run gives nothing.
    const auto last = std::find(components_.cbegin() + followed_, components_.cend(), statement.last());
    if (last == components_.cend())
        return std::nullopt;
    // The first call replays the text before the run once and then drops it; later calls continue
    // from followed_.
    if (!effects_) {
        effects_.emplace(&*properties_);
        const SQLParserComponentList before = reader_.parsedComponentsForString2(textBefore_);
        follow(before, 0, before.size());
        textBefore_.clear();
    }
    // Through the statement's separator, where a SET takes effect.
    qsizetype end = last - components_.cbegin() + 1;
    while (end < components_.size() &&
           components_.at(end)->parserComponentType() != SQLParserComponent::QuerySeparator)
        ++end;
    // end lands just past the separator, for example at 7 for a statement ending at 4 with its
    // separator at 6. min keeps it inside the list when no separator follows.
    end = std::min(end + 1, components_.size());
    follow(components_, followed_, end);
    followed_ = end;
    // A value of -1 means no SET of the mode was seen, so the dialect's default stands.
    const bool read = effects_->backslashEscapes() < 0 ? properties_->backslashEscapesQuotes()
                                                       : effects_->backslashEscapes() > 0;
    if (read == escapes)
        return std::nullopt;
    // The rest read anew, under the DELIMITER in force there.
    QString rest = delimiter_.isEmpty() ? QString() : QStringLiteral("DELIMITER %1\n").arg(delimiter_);
    for (qsizetype k = end; k < components_.size(); ++k)
        rest += components_.at(k)->string();
    // properties_ now keeps the answered escaping as its default, so the fresh effects start from
    // it, and a later SET still overrides it.
    properties_->setBackslashEscapesQuotes(escapes);
    reader_.setParseProperties(properties_);
    components_ = reader_.parsedComponentsForString2(rest);
    // The new list starts at 0 and includes the prefixed DELIMITER line, so the next follow sets
    // delimiter_ from it again.
    followed_ = 0;
    effects_.emplace(&*properties_);
    return components_;
}
