/*
 * Turns a statement's parser components into interpreter components and gives each a role by rules
 * over its neighbours. Components are wrapped one to one, split into segments at each QueryBreak,
 * and each segment is nested into groups at brackets. interpreteCompound then runs nine passes
 * over one group's own list in a fixed order, each reading roles that earlier passes set, and then
 * recurses into subgroups with the parent's list as the outer scope. The passes change the shared
 * components in place, so the flat list returned to the caller carries the roles the tree
 * computed.
 */
#include "sql/SQLInterpreter.h"

#include "sql/SQLRecycledBlocks.h"

#include <QHash>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace
{

using C = SQLParserComponent;
using I = SQLInterpreterComponent;

// Matched exactly in nameDecidesNoRole and published as AutoCompleteInjectionIdentifier; a name
// with this text is never said to decide no role.
const QString AutoCompleteMarker = QStringLiteral(
    "28392381_39039_3290032930SQL_AUTO_COMPLETE_INJECTION_IDENTIFIER28392381_39039_3290032930");

// Groups count as words whatever their parser type, so a bracketed part takes its place between
// the words around it.
bool isSignificant(const I &component)
{
    if (component.isCompound())
        return true;
    const quint64 type = component.parserType();
    return type != C::Whitespace && type != C::Comment && type != C::Newline;
}

// Places in the group's own list: the passes change components, never the list, and copies would
// count references word by word.
std::vector<const SQLInterpreterComponentPtr *> significant(const SQLInterpreterComponentList &components)
{
    std::vector<const SQLInterpreterComponentPtr *> result;
    result.reserve(size_t(components.size()));
    // Taking each element by reference keeps the stored address pointing into the list itself, so
    // the list must not be changed while the result is in use.
    for (const auto &component : components) {
        if (isSignificant(*component))
            result.push_back(&component);
    }
    return result;
}

// Comments are not blank here, so the leading-blank loop in interpreteCompoundComponents stops at
// a comment and leaves it in the statement's group.
bool isBlankLeaf(const I &component)
{
    const quint64 type = component.parserType();
    return !component.isCompound() && (type == C::Whitespace || type == C::Newline);
}

// Quoted and unquoted names both count here, but keywordRole is only asked of unquoted ones
// through isIdentifier, so a quoted "select" stays a plain name.
bool isName(const I &component)
{
    const quint64 type = component.parserType();
    return !component.isCompound() && (type == C::Identifier || type == C::QuotedIdentifier);
}

bool isIdentifier(const I &component)
{
    return !component.isCompound() && component.parserType() == C::Identifier;
}

// Whether the component is the one-character token, such as "." or ",". Every pass asks this of
// every component, so it reads one character rather than comparing strings.
bool isNone(const I &component, char16_t character)
{
    if (component.isCompound() || component.parserType() != C::None)
        return false;
    const QString &text = component.text();
    return text.size() == 1 && text.front() == character;
}

// A component whose whole text is the bracket; one inside quotes or a comment is part of a longer
// text.
bool isBracket(const I &component, char16_t bracket)
{
    const QString &text = component.text();
    return text.size() == 1 && text.front() == bracket;
}

// "=", "!=", ">", "<", ">=", "<=".
bool isComparison(const QString &text)
{
    // Example: "<=" has size 2, ends in "=" and starts with "<", so it is true; "<>" ends in ">"
    // and "==" starts with "=", so both are false.
    if (text.isEmpty() || text.size() > 2)
        return false;
    const char16_t first = text.front().unicode();
    if (text.size() == 1)
        return first == u'=' || first == u'>' || first == u'<';
    return text.back() == u'=' && (first == u'!' || first == u'>' || first == u'<');
}

// The words whose text decides a neighbour's role in the passes below. The passes read them only
// through isRoleWord, so this list is also every word nameDecidesNoRole must turn away.
enum class RoleWord { Set, Table, View, Index, Order, Group };
constexpr std::array<QLatin1StringView, 6> roleWords = {"set"_L1,   "table"_L1, "view"_L1,
                                                        "index"_L1, "order"_L1, "group"_L1};

// Whether the text is the word in any letter case, as its lower-case form would tell. The words asked
// for are ASCII, and no other letter lowers to one of theirs, so a non-ASCII text is none of them.
bool isRoleWord(const I &component, RoleWord role)
{
    // Indexing by the enum's value ties each RoleWord to the word at the same place in roleWords,
    // so the enum and the array must keep the same order.
    const QLatin1StringView word = roleWords[size_t(role)];
    const QString &text = component.text();
    // Lengths are compared first, so "orders" is turned away before any letter is compared.
    if (text.size() != word.size())
        return false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        // Only A to Z are lowered. For example, "ORDER" becomes "order" letter by letter and
        // matches RoleWord::Order.
        const char16_t lowered = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (lowered != char16_t(word.at(k).unicode()))
            return false;
    }
    return true;
}

const QHash<QString, quint64> &keywords()
{
    // Built once on first use. The keys are lower case, so lookups go through keywordRole's
    // lowering. "group" and "order" share one role, which later passes tell apart with isRoleWord.
    static const QHash<QString, quint64> table = {
        {"select", I::Select},
        {"where", I::Where},
        {"from", I::From},
        {"insert", I::Insert},
        {"update", I::Update},
        {"into", I::Into},
        {"group", I::GroupOrOrder},
        {"order", I::GroupOrOrder},
        {"by", I::By},
        {"inner", I::JoinPrefix},
        {"outer", I::JoinPrefix},
        {"left", I::JoinPrefix},
        {"right", I::JoinPrefix},
        {"full", I::JoinPrefix},
        {"cross", I::JoinPrefix},
        {"join", I::Join},
        {"on", I::On},
        {"using", I::On},
        {"values", I::Values},
        {"create", I::DDLVerb},
        {"drop", I::DDLVerb},
        {"alter", I::DDLVerb},
        {"truncate", I::DDLVerb},
        {"analyze", I::DDLVerb},
        {"and", I::Junction},
        {"or", I::Junction},
        {"not", I::Qualifier},
        {"is", I::Qualifier},
        {"distinct", I::Qualifier},
        {"count", I::Qualifier},
        {"null", I::Null},
        {"in", I::In},
        {"asc", I::SortOrder},
        {"desc", I::SortOrder},
    };
    return table;
}

// The keyword role of a name, any letter case; None for other names. Keywords are short ASCII words,
// so a longer name or one with other characters is none of them, and the lookup needs no copy.
quint64 keywordRole(const QString &name)
{
    // This is the length of the longest keys, "distinct" and "truncate", and the buffer below has
    // this many places.
    constexpr qsizetype longestKeyword = 8;
    if (name.size() > longestKeyword)
        return I::None;
    char16_t lowered[longestKeyword];
    for (qsizetype k = 0; k < name.size(); ++k) {
        const char16_t c = name.at(k).unicode();
        // Example: "Ünique" stops here, while "SeLeCt" becomes "select" and maps to I::Select.
        if (c >= 0x80)
            return I::None;
        lowered[k] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    // The key views the stack buffer without copying. It is used only for the lookup, which
    // returns the role by value before the buffer goes away.
    const QString key = QString::fromRawData(reinterpret_cast<const QChar *>(lowered), name.size());
    return keywords().value(key, I::None);
}

// Components and groups are made and freed by the hundred for every statement typed: their memory
// is recycled.
SQLInterpreterComponentPtr makeComponent(const SQLParserComponentPtr &parserComponent)
{
    return std::allocate_shared<I>(SQLRecyclingAllocator<I>(), parserComponent);
}

SQLInterpreterCompoundComponentPtr makeGroup(const QString &start = QString())
{
    return std::allocate_shared<SQLInterpreterCompoundComponent>(
        SQLRecyclingAllocator<SQLInterpreterCompoundComponent>(), start);
}

quint64 roleOf(const SQLInterpreterComponentPtr &component)
{
    // A null pointer reads as None, so the dependency run's window of earlier words can start with
    // absent entries.
    return component ? component->interpreterComponentType() : quint64(I::None);
}

// Builds one group from the elements from index up to end: it takes the first element whatever it
// is, nests at "(" and ends after ")".
SQLInterpreterCompoundComponentPtr buildGroup(const SQLInterpreterComponentList &elements, qsizetype &index,
                                              qsizetype end, const QString &start)
{
    auto group = makeGroup(start);
    SQLInterpreterComponentList &members = group->subcomponents();
    // A statement's own group takes most of its components: room for all at once rather than growing
    // step by step. A parenthesised one is usually short, and there may be many.
    if (start.isEmpty())
        members.reserve(end - index);
    // This element is taken whatever it is. For a nested group it is its own "(", which must not
    // start another nesting; for a statement it is whatever comes first, even a ")".
    members.append(elements.at(index++));
    while (index < end) {
        const SQLInterpreterComponentPtr &element = elements.at(index);
        // The ")" belongs to the group it closes. Example: for "(", "a", "(", "b", ")", ")" the
        // outer call nests at the second "(", the inner call ends after the first ")", and the
        // outer one ends after the last.
        if (isBracket(*element, u')')) {
            members.append(element);
            ++index;
            group->setCompoundEnd(QStringLiteral(")"));
            return group;
        }
        if (isBracket(*element, u'(')) {
            // The recursive call moves index past the nested group, so no increment is needed
            // here.
            members.append(buildGroup(elements, index, end, QStringLiteral("(")));
            continue;
        }
        members.append(element);
        ++index;
    }
    // Reached only when end comes before a matching ")": the group stays without a compound end,
    // and index equals end.
    return group;
}

} // namespace

const QString SQLInterpreter::AutoCompleteInjectionIdentifier = AutoCompleteMarker;

bool SQLInterpreter::nameDecidesNoRole(const QString &name)
{
    if (keywordRole(name) != I::None || name == AutoCompleteMarker)
        return false;
    // Folding letter case more widely than the passes do only turns more names away.
    for (const QLatin1StringView word : roleWords) {
        if (name.compare(word, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

SQLInterpreterComponentList
SQLInterpreter::interpreteComponents(const SQLParserComponentList &components,
                                     SQLInterpreterCompoundComponentList *tableCompounds) const
{
    // Filled in place: appending one by one takes QList's general path for each component.
    SQLInterpreterComponentList flat(components.size());
    SQLInterpreterComponentPtr *wrapped = flat.data();
    // The tree built below holds these same pointers, so the roles the passes set are visible
    // through flat.
    for (const auto &component : components)
        *wrapped++ = makeComponent(component);
    const auto root = interpreteCompoundComponents(flat);
    interpreteCompound(root);
    // findTableCompounds reads roles, so it walks the tree only after the passes have run.
    if (tableCompounds)
        *tableCompounds = findTableCompounds(root);
    return flat;
}

SQLInterpreterCompoundComponentPtr
SQLInterpreter::interpreteCompoundComponents(const SQLInterpreterComponentList &components) const
{
    auto root = makeGroup();
    // Each segment ends after a QueryBreak; a rest without one is the last.
    const auto addSegment = [&](qsizetype index, qsizetype end) {
        // Leading blanks stay outside, so that a statement's tree does not depend on them.
        while (index + 1 < end && isBlankLeaf(*components.at(index)))
            root->subcomponents().append(components.at(index++));
        auto group = buildGroup(components, index, end, QString());
        // What an unmatched ")" left over stays in the statement as it is.
        while (index < end)
            group->subcomponents().append(components.at(index++));
        root->subcomponents().append(std::move(group));
    };
    qsizetype segmentStart = 0;
    // Example: components "a", ";", " ", "b" give the segments [a ;] and [" " b], where the blank
    // goes to the root and "b" starts the second group. A text that ends in a QueryBreak leaves
    // segmentStart at the end, so no empty segment is added.
    for (qsizetype k = 0; k < components.size(); ++k) {
        const I &component = *components.at(k);
        if (!component.isCompound() && component.parserType() == C::QueryBreak) {
            addSegment(segmentStart, k + 1);
            segmentStart = k + 1;
        }
    }
    if (segmentStart < components.size())
        addSegment(segmentStart, components.size());
    return root;
}

void SQLInterpreter::interpreteCompound(const SQLInterpreterCompoundComponentPtr &compound) const
{
    interpreteCompound(compound, {});
}

void SQLInterpreter::interpreteCompound(const SQLInterpreterCompoundComponentPtr &compound,
                                        const SQLInterpreterComponentList &outer) const
{
    const SQLInterpreterComponentList &components = compound->subcomponents();
    // Listed once before the passes, because they change roles but not which components are words.
    const Words words = significant(components);
    // The order matters because each pass reads roles set earlier. Prefix marks feed the table
    // search and the schema pass, keywords feed the dependency run, the table search's TableName
    // and TableAlias feed the schema and alias passes, and calls are marked before columns so that
    // their names are no longer None.
    _combineIdentifiers(words);
    _basicKeywordRun(components);
    _basicKeywordDependencyRun(words);
    _tableSearchRun(components);
    _markSchemaRun(components);
    _markFunctionCallRun(words);
    _markTableAliasRun(components, outer);
    _markColumnRun(components);
    _markColumnAliasRun(components);
    // Subgroups are done after this group, so their alias lookups see the parent's finished roles;
    // outer is only the immediate parent's list.
    for (const auto &component : components) {
        if (component->isCompound())
            interpreteCompound(std::static_pointer_cast<SQLInterpreterCompoundComponent>(component),
                               components);
    }
}

SQLInterpreterCompoundComponentList
SQLInterpreter::findTableCompounds(const SQLInterpreterCompoundComponentPtr &compound) const
{
    SQLInterpreterCompoundComponentList found;
    // Depth first: a table group is listed before the table groups inside it, and groups that are
    // not tables are still searched.
    for (const auto &component : compound->subcomponents()) {
        if (!component->isCompound())
            continue;
        const auto group = std::static_pointer_cast<SQLInterpreterCompoundComponent>(component);
        if (group->interpreterComponentType() == I::TableName)
            found.append(group);
        found.append(findTableCompounds(group));
    }
    return found;
}

SQLInterpreterComponentPtr SQLInterpreter::tableAliasWithName(const QString &name,
                                                              const SQLInterpreterComponentList &from) const
{
    // The first matching alias in list order wins, and groups are skipped.
    for (const auto &component : from) {
        if (component->interpreterComponentType() != I::TableAlias || component->isCompound())
            continue;
        // The case rule comes from the alias, not from the name asked for: an unquoted alias X
        // matches x, while a quoted X matches only X.
        const Qt::CaseSensitivity sensitivity =
            component->parserType() == C::QuotedIdentifier ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (component->text().compare(name, sensitivity) == 0)
            return component;
    }
    return nullptr;
}

void SQLInterpreter::_combineIdentifiers(const Words &words) const
{
    // Blanks and comments are not words, so "s . t" joins just as "s.t" does. Example "s.t.c": at
    // k=0 s becomes Prefix and t refers to s; at k=2 t becomes Prefix and c refers to t, giving
    // the chain c to t to s.
    for (size_t k = 0; k + 2 < words.size(); ++k) {
        const auto &first = *words[k];
        const auto &last = *words[k + 2];
        if (isName(*first) && isNone(**words[k + 1], u'.') && (isName(*last) || isNone(*last, u'*'))) {
            first->setInterpreterComponentType(I::Prefix);
            last->setRefers(first);
        }
    }
}

void SQLInterpreter::_basicKeywordRun(const SQLInterpreterComponentList &components) const
{
    for (const auto &component : components) {
        // Only unquoted names can be keywords, and a name that is no keyword keeps its role;
        // comparisons are plain operator tokens, never groups.
        if (isIdentifier(*component)) {
            if (const quint64 role = keywordRole(component->text()); role != I::None)
                component->setInterpreterComponentType(role);
        } else if (!component->isCompound() && component->parserType() == C::None &&
                   isComparison(component->text())) {
            component->setInterpreterComponentType(I::Comparison);
        }
    }
}

void SQLInterpreter::_basicKeywordDependencyRun(const Words &words) const
{
    // The three words before.
    static const SQLInterpreterComponentPtr none;
    const SQLInterpreterComponentPtr *p1 = &none, *p2 = &none, *p3 = &none;
    for (const SQLInterpreterComponentPtr *place : words) {
        const SQLInterpreterComponentPtr &component = *place;
        // Only unquoted names still without a role are typed here. Example "UPDATE t u SET x": t
        // follows Update and becomes TableName, u follows TableName and Update and becomes
        // UpdateAlias, and "set" then becomes Set while u turns into a TableAlias referring to t.
        if (isIdentifier(*component) && component->interpreterComponentType() == I::None) {
            const quint64 r1 = roleOf(*p1), r2 = roleOf(*p2), r3 = roleOf(*p3);
            if (r1 == I::Insert) {
                component->setInterpreterComponentType(I::Into);
            } else if (r1 == I::Update) {
                component->setInterpreterComponentType(I::TableName);
            } else if (r1 == I::TableName && r2 == I::Update) {
                component->setInterpreterComponentType(
                    isRoleWord(*component, RoleWord::Set) ? I::Set : I::UpdateAlias);
            } else if (r1 == I::UpdateAlias && r2 == I::TableName && r3 == I::Update) {
                component->setInterpreterComponentType(I::Set);
                (*p1)->setInterpreterComponentType(I::TableAlias);
                (*p1)->setRefers(*p2);
            } else if (r1 == I::Set) {
            } else if (r1 == I::DDLVerb) {
                component->setInterpreterComponentType(I::ObjectKind);
            } else if (r1 == I::JoinPrefix) {
                component->setInterpreterComponentType(I::Join);
                component->setRefers(*p1);
            } else if (r1 == I::ObjectKind && r2 == I::DDLVerb) {
                // Example "CREATE TABLE t": "table" follows a DDLVerb and becomes ObjectKind, and
                // t then becomes a TableName referring to it; "CREATE INDEX i" makes i an
                // ObjectName instead.
                const bool tableOrView =
                    isRoleWord(**p1, RoleWord::Table) || isRoleWord(**p1, RoleWord::View);
                component->setInterpreterComponentType(tableOrView ? I::TableName : I::ObjectName);
                component->setRefers(*p1);
            } else if (r1 == I::Into && r2 == I::Insert) {
                component->setInterpreterComponentType(I::TableName);
            } else if (r1 == I::TableName && r2 == I::ObjectKind && r3 == I::DDLVerb) {
                component->setInterpreterComponentType(I::TableDefinition);
            } else if (r1 == I::TableName && r2 == I::Into) {
                component->setInterpreterComponentType(I::InsertColumn);
            } else if (r1 == I::ObjectName && r2 == I::ObjectKind && isRoleWord(**p2, RoleWord::Index)) {
                component->setInterpreterComponentType(I::IndexTable);
            }
        }
        // The window moves on every word, typed or not, so a word in between, such as ",", breaks
        // a pattern.
        p3 = p2;
        p2 = p1;
        p1 = place;
    }
}

void SQLInterpreter::_tableSearchRun(const SQLInterpreterComponentList &components) const
{
    // A state machine over the whole list, blanks included. Blanks have no role and are no names,
    // so they change nothing, and nothing is named before the first FROM or INTO.
    bool expectTable = true, intoClause = false, inClause = false, afterOn = false;
    SQLInterpreterComponentPtr lastTable;
    for (const auto &component : components) {
        const quint64 role = component->interpreterComponentType();
        // Example "FROM a x, b JOIN c ON ...": a becomes TableName and x a TableAlias of a; the
        // comma expects a table again, so b is one; JOIN makes c one; and ON stops naming until
        // the next JOIN or FROM.
        if (role == I::From || role == I::Into) {
            lastTable.reset();
            expectTable = true;
            // After INTO only the first name is a table: the clause closes on it, so a column list
            // that follows is left alone.
            intoClause = role == I::Into;
            inClause = true;
        } else if (role == I::Join) {
            expectTable = true;
            afterOn = false;
        } else if (role == I::JoinPrefix) {
            expectTable = false;
            afterOn = false;
        } else if (role == I::On) {
            afterOn = true;
        } else if (role == I::Where || role == I::Select || role == I::GroupOrOrder) {
            // GROUP BY and ORDER BY end a FROM list as WHERE does: their names are columns.
            inClause = false;
        } else if (isNone(*component, u'.') || role == I::Prefix) {
        } else if (isNone(*component, u',')) {
            expectTable = true;
        } else if (afterOn || !inClause || (role != I::None && role != I::Group)) {
        } else if (isName(*component)) {
            if (expectTable) {
                component->setInterpreterComponentType(I::TableName);
                lastTable = component;
            } else {
                // A second name with no comma between is an alias, referring to the last table
                // named since FROM or INTO.
                component->setInterpreterComponentType(I::TableAlias);
                component->setRefers(lastTable);
            }
            expectTable = false;
            if (intoClause)
                inClause = false;
        } else if (component->isCompound() && expectTable && !intoClause) {
            // A sub-select in a FROM or JOIN list is a table; its alias follows it. After INTO a
            // group is the column list.
            component->setInterpreterComponentType(I::TableName);
            lastTable = component;
            expectTable = false;
        }
    }
}

void SQLInterpreter::_markSchemaRun(const SQLInterpreterComponentList &components) const
{
    for (const auto &component : components) {
        // Example "FROM s.t": t refers to the Prefix s, so s becomes SchemaName; prefixes of
        // columns are left for the alias pass.
        if (component->interpreterComponentType() == I::TableName && roleOf(component->refers()) == I::Prefix)
            component->refers()->setInterpreterComponentType(I::SchemaName);
    }
}

void SQLInterpreter::_markFunctionCallRun(const Words &words) const
{
    for (size_t k = 0; k + 1 < words.size(); ++k) {
        const auto &name = *words[k];
        const auto &next = *words[k + 1];
        // Only names still without a role qualify, so a keyword such as count, or t in "INSERT
        // INTO t (a)", is not taken for a call. The group refers to its function name, which the
        // column-alias pass reads later.
        if (isIdentifier(*name) && name->interpreterComponentType() == I::None && next->isCompound()) {
            name->setInterpreterComponentType(I::FunctionCall);
            next->setRefers(name);
        }
    }
}

void SQLInterpreter::_markTableAliasRun(const SQLInterpreterComponentList &components,
                                        const SQLInterpreterComponentList &outer) const
{
    for (const auto &component : components) {
        if (component->interpreterComponentType() != I::Prefix)
            continue;
        // This group is searched first, then the parent's list. Example: in "FROM t x WHERE x.a =
        // 1", the prefix x becomes a TableAlias referring to t; a prefix that matches no alias
        // stays Prefix.
        auto alias = tableAliasWithName(component->text(), components);
        if (!alias)
            alias = tableAliasWithName(component->text(), outer);
        if (alias) {
            component->setInterpreterComponentType(I::TableAlias);
            component->setRefers(alias->refers());
        }
    }
}

void SQLInterpreter::_markColumnRun(const SQLInterpreterComponentList &components) const
{
    // The flags mark the clause the walk is in, and term numbers the columns of one clause,
    // restarting at WHERE and at GROUP BY or ORDER BY. Example "SELECT a, b FROM t": a gets term 0
    // and b term 1, because the comma is no column and does not count.
    bool inSelect = false, inFrom = false, inWhere = false, inOrderBy = false, inGroupBy = false;
    qint64 term = 0;
    for (const auto &component : components) {
        const quint64 role = component->interpreterComponentType();
        const quint64 type = component->parserType();
        if (role == I::Select) {
            inSelect = true;
        } else if (role == I::From) {
            inFrom = true;
            inSelect = false;
        } else if (role == I::On) {
            inFrom = false;
            inSelect = false;
        } else if (role == I::Where) {
            inWhere = true;
            inFrom = false;
            term = 0;
        } else if (role == I::GroupOrOrder) {
            // Both keywords share GroupOrOrder, so their text tells them apart.
            inOrderBy = isRoleWord(*component, RoleWord::Order);
            inGroupBy = isRoleWord(*component, RoleWord::Group);
            inWhere = false;
            inFrom = false;
            term = 0;
        } else if (role >= I::Junction && role <= 59) {
            term = 0;
        } else if (role == I::None && isNone(*component, u'*') && inSelect) {
            component->setInterpreterComponentType(I::ColumnName);
            component->setInSelectClause(true);
        } else if (role == I::None && !component->isCompound() &&
                   (type == C::Identifier || type == C::QuotedIdentifier || type == C::InputParameter)) {
            component->setInterpreterComponentType(I::ColumnName);
            component->setInSelectClause(inSelect);
            component->setInFromClause(inFrom);
            component->setInWhereClause(inWhere);
            component->setInOrderBy(inOrderBy);
            component->setInGroupBy(inGroupBy);
            component->setTermPosition(term++);
        } else if (component->isCompound() && role == I::Group && inSelect) {
            component->setInterpreterComponentType(I::ColumnName);
            component->setTermPosition(term++);
            component->setInSelectClause(true);
        } else {
            component->setInWhereClause(inWhere);
            component->setInFromClause(inFrom);
            component->setInGroupBy(inGroupBy);
            component->setInOrderBy(inOrderBy);
        }
    }
}

void SQLInterpreter::_markColumnAliasRun(const SQLInterpreterComponentList &components) const
{
    // Example "SELECT a b, c FROM t": a is the term, b becomes a ColumnNameAlias referring to a,
    // the comma clears the term, and c starts the next one.
    bool inSelect = false;
    SQLInterpreterComponentPtr term;
    for (const auto &component : components) {
        const quint64 role = component->interpreterComponentType();
        if (role == I::Select) {
            inSelect = true;
        } else if (role == I::From) {
            inSelect = false;
        } else if (isNone(*component, u',')) {
            term.reset();
        } else if (inSelect && !term && (role == I::ColumnName || role == I::Group)) {
            term = component;
        } else if (inSelect && term && role == I::ColumnName) {
            component->setInterpreterComponentType(I::ColumnNameAlias);
            // When the term is a group that refers to something, as a call's argument group refers
            // to its function name, the alias refers to that instead of the group.
            component->setRefers(term->isCompound() && term->refers() ? term->refers() : term);
        }
    }
}

QString SQLInterpreter::formatComponents(const SQLParserComponentList &components) const
{
    // Uses the same wrapping and passes as interpreteComponents but collects no table groups; no
    // components give an empty text.
    if (components.isEmpty())
        return QString();
    SQLInterpreterComponentList flat;
    flat.reserve(components.size());
    for (const auto &component : components)
        flat.append(makeComponent(component));
    const auto root = interpreteCompoundComponents(flat);
    interpreteCompound(root);
    return root->format();
}
