/*
 * Works out completion words at a caret in the SQL editor, and the keyword that joins a term
 * dropped into a statement. wordSuggestionsAtLocation fetches the statement's components around
 * the caret, may split a blank and inject a marker identifier there, interprets the components to
 * give each a role, then picks the component the caret belongs to. suggestionsForComponent and
 * columnSuggestions turn that role into keyword lists or names asked of the source; with no usable
 * role the answer is statementKeywords. An optional memo caches interpretations and the last
 * completed name.
 */
#include "editor/SQLCompletion.h"

#include "editor/SQLCompletionMemo.h"
#include "editor/SQLEditorTextStorage.h"
#include "sql/SQLInterpreter.h"
#include "sql/SQLInterpreterCompoundComponent.h"

namespace
{

using C = SQLParserComponent;
using I = SQLInterpreterComponent;

// Component caps handed to the storage when fetching a statement, one for suggestions and a
// smaller one for drop combiners.
constexpr qint64 suggestionComponentLimit = 10000;
constexpr qint64 combinerComponentLimit = 1000;

bool isBlank(quint64 type)
{
    return type == C::Whitespace || type == C::Newline;
}

// An identifier carrying the interpreter's injection text, put where the caret stands on a blank
// so the interpreter assigns a role to the empty word there.
SQLParserComponentPtr makeMarker()
{
    return C::componentWithType(C::Identifier, SQLInterpreter::AutoCompleteInjectionIdentifier);
}

bool isMarker(const SQLInterpreterComponentPtr &component)
{
    return component && component->parserComponent() &&
           component->parserComponent()->string() == SQLInterpreter::AutoCompleteInjectionIdentifier;
}

// Zero for a null component, so a missing predecessor adds nothing to an offset.
qint64 componentLength(const SQLInterpreterComponentPtr &component)
{
    return component && component->parserComponent() ? component->parserComponent()->length() : 0;
}

// Whether a component before the location is more than blanks and comments.
bool hasLeadingContent(const SQLParserComponentList &components, qint64 start, qint64 location)
{
    qint64 position = start;
    for (const SQLParserComponentPtr &component : components) {
        const qint64 end = position + component->length();
        // A component reaching the caret does not count: with the caret in "sel|" the first word
        // ends at 3, so the result is false and only statement keywords are offered.
        if (end >= location)
            return false;
        const quint64 type = component->parserComponentType();
        if (type != C::Comment && !isBlank(type))
            return true;
        position = end;
    }
    return false;
}

// The index of the component whose stretch holds the location (start inclusive, end exclusive), with
// its start; -1 when none does.
template <typename List, typename Length>
qsizetype componentAt(const List &components, qint64 start, qint64 location, Length lengthOf, qint64 *found)
{
    qint64 position = start;
    for (qsizetype i = 0; i < components.size(); ++i) {
        // For lengths 6, 1, 4 starting at 10, location 16 gives index 1 with *found 16; location
        // 21, the end, gives -1.
        const qint64 end = position + lengthOf(components.at(i));
        if (position <= location && end > location) {
            *found = position;
            return i;
        }
        position = end;
    }
    return -1;
}

// Each word goes in at the front in list order, so the list ends up in front reversed.
void putInFront(QStringList &list, const QStringList &words)
{
    for (const QString &word : words)
        list.prepend(word);
}

bool textIsOneOf(const SQLInterpreterComponentPtr &component, std::initializer_list<const char16_t *> texts,
                 bool ignoringCase = false)
{
    // Exact comparison unless ignoringCase is set, as for the join prefixes.
    const QString text = component->text();
    for (const char16_t *candidate : texts) {
        if (text.compare(QStringView(candidate), ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

const QStringList SQLCompletion::statementKeywords = {
    QStringLiteral("select"), QStringLiteral("update"),  QStringLiteral("insert"), QStringLiteral("alter"),
    QStringLiteral("create"), QStringLiteral("analyze"), QStringLiteral("drop")};
const QStringList SQLCompletion::joinWords = {QStringLiteral("join"),
                                              QStringLiteral("inner join"),
                                              QStringLiteral("outer join"),
                                              QStringLiteral("left outer join"),
                                              QStringLiteral("right outer join"),
                                              QStringLiteral("full outer join"),
                                              QStringLiteral("left join"),
                                              QStringLiteral("right join"),
                                              QStringLiteral("full join"),
                                              QStringLiteral("cross join")};
// "using" and "on" come first, then every join word.
const QStringList SQLCompletion::aliasFollowers =
    QStringList{QStringLiteral("using"), QStringLiteral("on")} + SQLCompletion::joinWords;
const QStringList SQLCompletion::objectKinds = {QStringLiteral("table"),    QStringLiteral("index"),
                                                QStringLiteral("view"),     QStringLiteral("sequence"),
                                                QStringLiteral("trigger"),  QStringLiteral("function"),
                                                QStringLiteral("procedure")};
const QStringList SQLCompletion::conditionWords = {QStringLiteral("not"),  QStringLiteral("is null"),
                                                   QStringLiteral("like"), QStringLiteral("and"),
                                                   QStringLiteral("or"),   QStringLiteral("between")};
const QStringList SQLCompletion::aggregateWords = {QStringLiteral("count"), QStringLiteral("distinct")};

SQLCompletion::SQLCompletion(const SQLEditorTextStorage &storage, SQLCompletionSource *source,
                             SQLCompletionMemo *memo)
    : storage_(storage), source_(source), memo_(memo)
{
}

QStringList SQLCompletion::autoCompleteItemsAtLocation(qint64 location, TextRange *extendedRange) const
{
    SQLInterpreterComponentPtr component;
    qint64 offset = 0;
    const QStringList words = wordSuggestionsAtLocation(location, &component, &offset);
    // The range to replace starts at the found component's start; a marker or no component makes
    // it empty. With the caret at 12 inside "users" starting at 10, offset is 2 and the range is
    // {10, 5}.
    if (extendedRange) {
        if (!component)
            *extendedRange = {location, 0};
        else
            *extendedRange = {location - offset, isMarker(component) ? 0 : componentLength(component)};
    }
    return words;
}

bool SQLCompletion::offersNothingAt(const SQLEditorTextStorage &storage, qint64 location)
{
    // False when the location has no component around it.
    const std::optional<SQLParser::ComponentSpan> around = storage.componentAround(location);
    return around && (around->type == C::Comment || around->type == C::Literal);
}

QStringList SQLCompletion::wordSuggestionsAtLocation(qint64 location,
                                                     SQLInterpreterComponentPtr *foundComponent,
                                                     qint64 *inComponentLocation) const
{
    SQLInterpreterComponentPtr ignoredComponent;
    qint64 ignoredOffset = 0;
    // Either the caller's outputs or locals, so the rest writes through one name; they are cleared
    // so every early return leaves no component and offset 0.
    SQLInterpreterComponentPtr &found = foundComponent ? *foundComponent : ignoredComponent;
    qint64 &offset = inComponentLocation ? *inComponentLocation : ignoredOffset;
    found.reset();
    offset = 0;

    if (offersNothingAt(storage_, location))
        return {};
    if (memo_) {
        // A letter typed into the name completed last: its statement's roles are as they were.
        if (const std::optional<SQLCompletionMemo::Reused> name = memo_->reusedName(storage_, location)) {
            found = name->component;
            offset = name->offset;
            return name->suggestsForComponent ? suggestionsForComponent(name->statement, found)
                                              : statementKeywords;
        }
    }

    TextRange statement;
    const SQLParserComponentList parsed = storage_.parsedComponentsBetweenQuerySeparatorsAroundLocation(
        location, &statement, suggestionComponentLimit);
    if (parsed.isEmpty())
        return statementKeywords;
    SQLParserComponentList components = parsed;
    // The parsed count, taken before any marker or split, later shows whether positions in the
    // interpreted list still match the parsed one.
    const qsizetype count = components.size();
    const bool leadingContent = hasLeadingContent(components, statement.location, location);
    // componentAt treats a component's end as exclusive, so without the appended marker a caret at
    // the statement's very end would match no component.
    if (location == statement.end())
        components.append(makeMarker());

    const auto parserLength = [](const SQLParserComponentPtr &c) { return c->length(); };
    qint64 start = 0;
    qsizetype under = componentAt(components, statement.location, location, parserLength, &start);
    if (under >= 0 && start < location && components.at(under)->parserComponentType() == C::Whitespace) {
        // A caret inside blanks stands between two blanks, like one right after a single blank.
        const QString &blanks = components.at(under)->string();
        // For "   " starting at 20 and the caret at 21, the blank becomes " " and "  ", under
        // moves to the second half and start becomes 21.
        const qint64 split = location - start;
        components[under] = C::componentWithType(C::Whitespace, blanks.left(split));
        components.insert(under + 1, C::componentWithType(C::Whitespace, blanks.mid(split)));
        ++under;
        start = location;
    }
    // A caret right after an identifier is left without a marker, so that identifier is the word
    // completed below.
    if (under >= 0 && start == location && isBlank(components.at(under)->parserComponentType()) &&
        (under == 0 || components.at(under - 1)->parserComponentType() != C::Identifier))
        components.insert(under, makeMarker());

    const SQLInterpreterComponentList interpreted =
        memo_ ? memo_->interpreted(components) : SQLInterpreter().interpreteComponents(components);
    const qsizetype index = componentAt(interpreted, statement.location, location, componentLength, &start);
    qsizetype foundIndex = -1;
    if (index >= 0) {
        const SQLInterpreterComponentPtr &atLocation = interpreted.at(index);
        const SQLInterpreterComponentPtr predecessor = index > 0 ? interpreted.at(index - 1) : nullptr;
        offset = location - start;
        // At offset 0 the caret at a blank, a ")" or a marker that ends a word belongs to the word
        // before it; after "select na" at the end, the marker yields "na" with offset 2.
        const bool atBlankOrClose =
            isBlank(atLocation->parserType()) || atLocation->hasText(QStringLiteral(")"));
        const bool endsWord = isMarker(atLocation) && predecessor &&
                              predecessor->parserType() != C::Whitespace &&
                              !textIsOneOf(predecessor, {u".", u"(", u")"});
        // A line comment keeps its line feed: the caret after it is on the next line, not in it.
        const bool afterLineComment =
            predecessor && predecessor->parserType() == C::Comment && predecessor->text().endsWith(u'\n');
        if (offset == 0 && (atBlankOrClose || endsWord) && !afterLineComment) {
            found = predecessor;
            offset = componentLength(predecessor);
            foundIndex = index - 1;
        } else {
            found = atLocation;
            foundIndex = index;
        }
    }

    const quint64 type = found ? found->interpreterComponentType() : I::None;
    // Roles are only used when something precedes the caret, the statement has more than one
    // component, and the caret is not on a statement verb; otherwise statement keywords follow.
    const bool byRole = leadingContent && found && type != I::Select && type != I::Update &&
                        type != I::Insert && count != 1 && type != I::DDLVerb;
    // The marker or a split blank shifts the interpreted components against the parsed ones.
    if (memo_ && foundIndex >= 0 && components.size() == count)
        memo_->keepName(storage_, parsed, statement.end(),
                        {interpreted, foundIndex, location - offset, location, byRole});
    else if (memo_)
        memo_->forgetName();
    if (byRole)
        return suggestionsForComponent(interpreted, found);
    if (found && found->parserType() == C::Comment)
        return {};
    // A blank is no word to replace, so the range starts at the caret.
    if (found && isBlank(found->parserType()))
        offset = 0;
    return statementKeywords;
}

QStringList SQLCompletion::suggestionsForComponent(const SQLInterpreterComponentList &statement,
                                                   const SQLInterpreterComponentPtr &component) const
{
    const quint64 type = component->interpreterComponentType();
    const SQLInterpreterComponentPtr &refers = component->refers();
    const quint64 refersType = refers ? refers->interpreterComponentType() : I::None;
    // A column alias or FROM position only leads on to "from".
    if (type == I::ColumnNameAlias || type == I::From)
        return {QStringLiteral("from")};
    if (type == I::Join && component->inFromClause()) {
        // A join after "left", "right" or "full" in any case completes to "outer join".
        const bool outer =
            refersType == I::JoinPrefix && textIsOneOf(refers, {u"left", u"right", u"full"}, true);
        return {outer ? QStringLiteral("outer join") : QStringLiteral("join")};
    }
    if (type == I::TableAlias && component->inFromClause())
        return aliasFollowers;
    if (type == I::TableName) {
        if (!source_)
            return {};
        // A name after an object kind asks for objects of that kind, upper-cased; after a schema,
        // for that schema's tables and views; otherwise for all of them. No source means no names.
        if (refersType == I::ObjectKind)
            return source_->autoCompleteNeedsObjectNamesForAutoCompleteOfType(refers->text().toUpper());
        if (refersType == I::SchemaName)
            return source_->autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema(refers->text());
        return source_->autoCompleteNeedsTableAndViewNamesForAutoComplete();
    }
    if (type == I::ObjectName) {
        if (refersType != I::ObjectKind || !source_)
            return {};
        return source_->autoCompleteNeedsObjectNamesForAutoCompleteOfType(refers->text().toUpper());
    }
    switch (type) {
    case I::Into:
        return {QStringLiteral("into")};
    case I::ObjectKind:
        return objectKinds;
    case I::InsertColumn:
        return {QStringLiteral("( "), QStringLiteral("select")};
    case I::TableDefinition:
        return {QStringLiteral("( "), QStringLiteral("as")};
    case I::IndexTable:
        return {QStringLiteral("on"), QStringLiteral("using")};
    case I::UpdateAlias:
    case I::Set:
        return {QStringLiteral("set")};
    case I::ColumnName:
        return columnSuggestions(statement, component);
    default:
        return {};
    }
}

QStringList SQLCompletion::columnSuggestions(const SQLInterpreterComponentList &statement,
                                             const SQLInterpreterComponentPtr &component) const
{
    SQLInterpreterComponentPtr previous;
    QList<SQLCompletionAlias> aliases;
    QStringList aliasNames;
    // previous ends as the last non-whitespace component before the caret's; comments count.
    for (const SQLInterpreterComponentPtr &candidate : statement) {
        if (candidate == component)
            break;
        if (candidate->parserType() != C::Whitespace)
            previous = candidate;
    }
    // Aliases of plain table names are collected once each, both as alias and table pairs and as
    // bare alias names.
    for (const SQLInterpreterComponentPtr &candidate : statement) {
        const SQLInterpreterComponentPtr &table = candidate->refers();
        if (candidate->interpreterComponentType() != I::TableAlias || !table ||
            table->interpreterComponentType() != I::TableName || table->isCompound())
            continue;
        const SQLCompletionAlias alias{candidate->text(), table->text()};
        if (!aliases.contains(alias))
            aliases.append(alias);
        if (!aliasNames.contains(alias.alias))
            aliasNames.append(alias.alias);
    }

    const SQLInterpreterComponentPtr &refers = component->refers();
    if (refers) {
        const SQLInterpreterComponentPtr table = component->referingTable();
        // For a sub-select listing "a, b as c", b is dropped for its alias, giving "a, c".
        if (table && table->isCompound()) {
            // A sub-select offers the columns it lists, under their aliases where they have one.
            QStringList names;
            const auto &group = static_cast<const SQLInterpreterCompoundComponent &>(*table);
            for (const SQLInterpreterComponentPtr &sub : group.subcomponents()) {
                if (sub->interpreterComponentType() == I::ColumnName)
                    names.append(sub->text());
            }
            for (const SQLInterpreterComponentPtr &sub : group.subcomponents()) {
                if (sub->interpreterComponentType() != I::ColumnNameAlias)
                    continue;
                if (sub->refers())
                    names.removeOne(sub->refers()->text());
                names.append(sub->text());
            }
            return names;
        }
        if (!source_)
            return {};
        if (table) {
            // Aliases go to the source only for the first term of a WHERE clause in a statement
            // with at least two aliased tables.
            const bool joins =
                aliases.size() >= 2 && component->inWhereClause() && component->termPosition() == 0;
            return source_->autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables(
                {table->text()}, true, joins ? std::optional(aliases) : std::nullopt);
        }
        return source_->autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables({refers->text()}, true,
                                                                                  std::nullopt);
    }

    // After a column in ORDER BY only a direction fits.
    if (component->inOrderBy() && previous && previous->interpreterComponentType() == I::ColumnName)
        return {QStringLiteral("asc"), QStringLiteral("desc")};
    QStringList tables;
    // An unqualified column draws on every table named in the statement.
    for (const SQLInterpreterComponentPtr &candidate : statement) {
        if (candidate->interpreterComponentType() == I::TableName)
            tables.append(candidate->text());
    }
    QStringList words = source_ ? source_->autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables(
                                      tables, !component->inSelectClause(), std::nullopt)
                                : QStringList();
    // Condition words come first in a WHERE clause, aggregates in a select list or after "(";
    // alias names, and join words inside FROM, follow the columns.
    if (component->inWhereClause())
        putInFront(words, conditionWords);
    else if (component->inSelectClause() || (previous && previous->hasText(QStringLiteral("("))))
        putInFront(words, aggregateWords);
    words += aliasNames;
    if (component->inFromClause())
        words += joinWords;
    return words;
}

QString SQLCompletion::combinerForInsertedTermAt(qint64 location) const
{
    TextRange statement;
    SQLParserComponentList components = storage_.parsedComponentsBetweenQuerySeparatorsAroundLocation(
        location, &statement, combinerComponentLimit);
    if (components.isEmpty() && location > 0) {
        // A drop just after a statement, on its last line or the next one, joins that statement.
        const SQLTextBuffer &text = storage_.text();
        // Walking back over spaces counts line feeds; "select * from t\n" with the drop after it
        // finds 't' past one line feed and reuses that statement, while a blank line in between
        // gives up.
        qint64 index = std::min<qint64>(location, text.length()) - 1;
        int lineFeeds = 0;
        for (; index >= 0; --index) {
            const QChar character = text.at(index);
            if (character == u'\n')
                ++lineFeeds;
            else if (!character.isSpace())
                break;
        }
        if (index >= 1 && lineFeeds < 2)
            components = storage_.parsedComponentsBetweenQuerySeparatorsAroundLocation(
                index, &statement, combinerComponentLimit);
    }
    if (components.isEmpty())
        return QString();
    const SQLInterpreterComponentList interpreted = SQLInterpreter().interpreteComponents(components);
    qint64 position = statement.location;
    qsizetype before = 0;
    // before counts the components that start before the drop location.
    for (const SQLInterpreterComponentPtr &component : interpreted) {
        if (position >= location)
            break;
        ++before;
        position += componentLength(component);
    }
    // The nearest component before the drop that is no comment, blank or query break decides: none
    // in a select list; WHERE after a table name or alias; AND after a column name or an
    // unclassified component.
    for (qsizetype i = before - 1; i >= 0; --i) {
        const SQLInterpreterComponentPtr &component = interpreted.at(i);
        const quint64 parserType = component->parserType();
        if (parserType == C::Comment || isBlank(parserType) || parserType == C::QueryBreak)
            continue;
        if (component->inSelectClause())
            return QString();
        switch (component->interpreterComponentType()) {
        case I::TableAlias:
        case I::TableName:
            return QStringLiteral("WHERE");
        case I::ColumnName:
        case I::None:
            return QStringLiteral("AND");
        default:
            return QString();
        }
    }
    return QString();
}
