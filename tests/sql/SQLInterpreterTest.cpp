/*
 * Tests the SQL interpreter, which gives each parsed SQL component a role (keyword, table, alias,
 * column, prefix and so on), a referent, a term position and the clauses it sits in. Most tests
 * pass a statement to interpret(), which parses it with default properties, swaps the word MARKER
 * for the auto-completion marker and interprets the result. expectRoles then finds each expected
 * token by its text and occurrence number and compares its role, referent text, term position and
 * clause flags. Other tests collect the tables list, or call the compound steps directly, to check
 * sub-selects and the nesting of groups.
 */
#include "SQLTestSupport.h"

#include "sql/SQLInterpreter.h"

#include <gtest/gtest.h>

namespace
{

using I = SQLInterpreterComponent;

// The text tokenized, with the word MARKER replaced by the auto-completion marker as the
// completion code injects it: one Identifier component.
SQLInterpreterComponentList interpret(const QString &text,
                                      SQLInterpreterCompoundComponentList *tables = nullptr)
{
    SQLParser parser;
    parser.setParseProperties(SQLParserParseProperties::defaultParseProperties());
    SQLParserComponentList components = parser.parsedComponentsForString2(text);
    // The loop takes each component by reference, so the assignment replaces the list element
    // itself; only a token spelled exactly MARKER is swapped.
    for (auto &component : components) {
        if (component->string() == "MARKER")
            component = SQLParserComponent::componentWithType(
                SQLParserComponent::Identifier, SQLInterpreter::AutoCompleteInjectionIdentifier);
    }
    // A fresh interpreter is made for each call, so nothing carries over between statements;
    // tables, when given, is handed through to the interpreter unchanged.
    return SQLInterpreter().interpreteComponents(components, tables);
}

// The nth component with this text.
SQLInterpreterComponentPtr find(const SQLInterpreterComponentList &components, const QString &text,
                                int nth = 0)
{
    // nth is counted down only on a match, so 0 returns the first component with this text and 1
    // the second; in "select a from t where a = 1", "a" #1 is the one after where.
    for (const auto &c : components) {
        if (c->text() == text && nth-- == 0)
            return c;
    }
    // No match gives null; expectRoles asserts on it before dereferencing.
    return nullptr;
}

// One expected token, found by text and occurrence number, whose role is compared with
// interpreterComponentType(). term and flags default to unchecked, but refers is always compared,
// so leaving it out asserts that the component refers to nothing.
struct Expect {
    QString text;
    int nth;
    quint64 role;
    QString refers = {}; // text of what it refers to; "" for nothing, "(" for a group
    qint64 term = -1;    // -1: not checked
    QString flags = "?"; // the set clause flags among "sfwgo", "?" not checked
};

// Flags are appended in the fixed order s, f, w, g, o, so an Expect's flags string must list them
// in that order; a component in no clause gives an empty string, which differs from "?".
QString flagsOf(const I &c)
{
    QString flags;
    if (c.inSelectClause())
        flags += 's';
    if (c.inFromClause())
        flags += 'f';
    if (c.inWhereClause())
        flags += 'w';
    if (c.inGroupBy())
        flags += 'g';
    if (c.inOrderBy())
        flags += 'o';
    return flags;
}

// No referent gives an empty string, matching Expect's default; a compound referent, such as a
// parenthesised group, is reported as "(" rather than as text.
QString refersText(const I &c)
{
    if (!c.refers())
        return QString();
    return c.refers()->isCompound() ? QStringLiteral("(") : c.refers()->text();
}

void expectRoles(const QString &statement, const std::vector<Expect> &expectations)
{
    const SQLInterpreterComponentList components = interpret(statement);
    for (const Expect &e : expectations) {
        const auto c = find(components, e.text, e.nth);
        // On a missing token ASSERT_TRUE returns from expectRoles, which skips the remaining
        // expectations for this statement while the test itself goes on.
        ASSERT_TRUE(c) << statement.toStdString() << ": no «" << e.text.toStdString() << "» #" << e.nth;
        const std::string where =
            statement.toStdString() + ": «" + e.text.toStdString() + "» #" + std::to_string(e.nth);
        // Both sides are cast to qint64, so the role enum and the quint64 type compare at the same
        // width and sign.
        EXPECT_EQ(qint64(c->interpreterComponentType()), qint64(e.role)) << where;
        EXPECT_EQ(refersText(*c), e.refers) << where;
        if (e.term >= 0) {
            EXPECT_EQ(c->termPosition(), e.term) << where;
        }
        if (e.flags != "?") {
            EXPECT_EQ(flagsOf(*c), e.flags) << where;
        }
    }
}

TEST(SQLInterpreter, SelectWithAliasesSchemaWhereTermsAndOrderBy)
{
    // b is expected twice: #0 as the prefix of b.c and #1 as the alias after the table, and both
    // refer to t. c refers to its prefix b and is term 1, the second select term; :p is term 1 of
    // the where comparison. The literal 1 after order by gets no role.
    expectRoles("select a, b.c x from s.t b where a = :p order by 1", {{"select", 0, I::Select},
                                                                       {"a", 0, I::ColumnName, "", 0, "s"},
                                                                       {"b", 0, I::TableAlias, "t"},
                                                                       {"c", 0, I::ColumnName, "b", 1, "s"},
                                                                       {"x", 0, I::ColumnNameAlias, "c"},
                                                                       {"from", 0, I::From},
                                                                       {"s", 0, I::SchemaName},
                                                                       {"t", 0, I::TableName, "s"},
                                                                       {"b", 1, I::TableAlias, "t"},
                                                                       {"where", 0, I::Where},
                                                                       {"a", 1, I::ColumnName, "", 0, "w"},
                                                                       {"=", 0, I::Comparison},
                                                                       {":p", 0, I::ColumnName, "", 1, "w"},
                                                                       {"order", 0, I::GroupOrOrder},
                                                                       {"by", 0, I::By},
                                                                       {"1", 0, I::None}});
    // The clause flags tell the repeated a apart: #1 sits in group by and #2 in order by, and both
    // are term 0 of their clause.
    expectRoles("select a from t where b = 1 and c > 2 group by a order by a desc",
                {{"b", 0, I::ColumnName, "", 0, "w"},
                 {"and", 0, I::Junction},
                 {"c", 0, I::ColumnName, "", 0, "w"},
                 {"a", 1, I::ColumnName, "", 0, "g"},
                 {"a", 2, I::ColumnName, "", 0, "o"},
                 {"desc", 0, I::SortOrder}});
}

TEST(SQLInterpreter, KeywordsInAnyLetterCaseButOnlyWholeWords)
{
    // "selected" and "orders" begin with the keywords select and order but remain column names, so
    // keywords match only whole words, in any letter case.
    expectRoles("SeLeCt a FROM t WHERE b In (1) aNd selected = orders", {{"SeLeCt", 0, I::Select},
                                                                         {"FROM", 0, I::From},
                                                                         {"t", 0, I::TableName},
                                                                         {"WHERE", 0, I::Where},
                                                                         {"In", 0, I::In},
                                                                         {"aNd", 0, I::Junction},
                                                                         {"selected", 0, I::ColumnName},
                                                                         {"orders", 0, I::ColumnName}});
}

// The words that decide a neighbour's role (SET after UPDATE and its table, TABLE, VIEW and INDEX after
// a DDL verb, ORDER and GROUP before BY) count in any letter case, and only as whole words.
TEST(SQLInterpreter, WordsThatDecideRolesInAnyLetterCase)
{
    expectRoles("UPDATE t SeT a = 1", {{"SeT", 0, I::Set}, {"a", 0, I::ColumnName}});
    // "sets" is not SET, so it becomes an alias of t, and x, in the place SET would take, gets the
    // Set role instead.
    expectRoles("update t sets x = 1", {{"sets", 0, I::TableAlias, "t"}, {"x", 0, I::Set}});
    expectRoles("CREATE Table foo (id int)", {{"foo", 0, I::TableName, "Table"}});
    expectRoles("create VIEW v as select 1", {{"v", 0, I::TableName, "VIEW"}});
    // btree becomes an IndexTable only after a real INDEX keyword; after "indexes", in the next
    // case, it is just a column name, while ix still refers to the word before it.
    expectRoles("create Index ix btree", {{"ix", 0, I::ObjectName, "Index"}, {"btree", 0, I::IndexTable}});
    expectRoles("create indexes ix btree",
                {{"ix", 0, I::ObjectName, "indexes"}, {"btree", 0, I::ColumnName}});
    expectRoles("select a from t Group By a ORDER by a",
                {{"a", 1, I::ColumnName, "", 0, "g"}, {"a", 2, I::ColumnName, "", 0, "o"}});
}

TEST(SQLInterpreter, JoinsAndNamesAfterOn)
{
    // In the ON condition, a and b before a dot are Prefix rather than TableName, and id refers to
    // the prefix text a; "*" in the select list is a column name.
    expectRoles("select * from a join b on a.id = b.id", {{"*", 0, I::ColumnName, "", -1, "s"},
                                                          {"a", 0, I::TableName},
                                                          {"join", 0, I::Join},
                                                          {"b", 0, I::TableName},
                                                          {"on", 0, I::On},
                                                          {"a", 1, I::Prefix},
                                                          {"id", 0, I::ColumnName, "a"},
                                                          {"b", 1, I::Prefix}});
    // x occurs as a prefix (#0) and as the alias after t (#1), and both refer to t; USING takes
    // the same On role as ON, and LEFT and OUTER are both join prefixes.
    expectRoles("select x.n from t x left outer join u y using (k)", {{"x", 0, I::TableAlias, "t"},
                                                                      {"t", 0, I::TableName},
                                                                      {"x", 1, I::TableAlias, "t"},
                                                                      {"left", 0, I::JoinPrefix},
                                                                      {"outer", 0, I::JoinPrefix},
                                                                      {"u", 0, I::TableName},
                                                                      {"y", 0, I::TableAlias, "u"},
                                                                      {"using", 0, I::On}});
}

TEST(SQLInterpreter, InsertUpdateAndDDL)
{
    expectRoles(
        "update t set a = 1",
        {{"update", 0, I::Update}, {"t", 0, I::TableName}, {"set", 0, I::Set}, {"a", 0, I::ColumnName}});
    expectRoles("update t x set a = 1", {{"x", 0, I::TableAlias, "t"}, {"set", 0, I::Set}});
    expectRoles("insert into t (a, b) values (1, 2)", {{"insert", 0, I::Insert},
                                                       {"into", 0, I::Into},
                                                       {"t", 0, I::TableName},
                                                       {"values", 0, I::Values},
                                                       {"a", 0, I::ColumnName},
                                                       {"b", 0, I::ColumnName}});
    // Without INTO, the table name t takes the Into role itself.
    expectRoles("insert t values (1)", {{"t", 0, I::Into}});
    expectRoles("create table foo (id int)",
                {{"create", 0, I::DDLVerb}, {"table", 0, I::ObjectKind}, {"foo", 0, I::TableName, "table"}});
    expectRoles("drop index ix", {{"drop", 0, I::DDLVerb}, {"ix", 0, I::ObjectName, "index"}});
    expectRoles("create view v as select 1", {{"v", 0, I::TableName, "view"}, {"as", 0, I::TableDefinition}});
    expectRoles("create index ix on t (a)", {{"ix", 0, I::ObjectName, "index"}, {"on", 0, I::On}});

    // tables is filled through the same interpret path; the parenthesised column list after INTO
    // must not be added to it as a table.
    SQLInterpreterCompoundComponentList tables;
    interpret("insert into t (a, b) values (1, 2)", &tables);
    EXPECT_TRUE(tables.isEmpty()) << "a column list after INTO is no table";
}

TEST(SQLInterpreter, FunctionCallsAndGroups)
{
    // The alias m refers to the function name max, not to the group that follows it.
    expectRoles("select max(x) m from t",
                {{"max", 0, I::FunctionCall}, {"m", 0, I::ColumnNameAlias, "max"}, {"x", 0, I::ColumnName}});

    // Runs the two phases by hand: interpreteCompoundComponents builds the nested tree from the
    // flat components, wrapped one by one, then interpreteCompound assigns roles inside that tree.
    SQLParser parser;
    parser.setParseProperties(SQLParserParseProperties::defaultParseProperties());
    SQLInterpreter interpreter;
    SQLInterpreterComponentList flat;
    for (const auto &c : parser.parsedComponentsForString2("select max(x) from t"))
        flat.append(std::make_shared<I>(c));
    const auto root = interpreter.interpreteCompoundComponents(flat);
    interpreter.interpreteCompound(root);
    // The root holds a single statement compound, and the function's parentheses form a compound
    // inside it.
    ASSERT_EQ(root->subcomponents().size(), 1);
    const auto statement =
        std::static_pointer_cast<SQLInterpreterCompoundComponent>(root->subcomponents().first());
    const auto group = std::find_if(statement->subcomponents().cbegin(), statement->subcomponents().cend(),
                                    [](const auto &c) { return c->isCompound(); });
    ASSERT_NE(group, statement->subcomponents().cend());
    // flat.at(2) is max, because the parser also yields whitespace: select, a space, then max.
    EXPECT_EQ((*group)->refers(), flat.at(2)) << "the group refers to its function name";
    const auto &inner = std::static_pointer_cast<SQLInterpreterCompoundComponent>(*group);
    EXPECT_EQ(inner->compoundStart(), "(");
    EXPECT_EQ(inner->compoundEnd(), ")");
    EXPECT_EQ(inner->descriptionCompact(), "(x)");
    // In the compact description each nested group collapses to [COMP], while the spaces between
    // tokens stay.
    EXPECT_EQ(statement->descriptionCompact(), "select max[COMP] from t");
    // 10 equals the flat token count: select, space, max, (, x, ), space, from, space, t.
    EXPECT_EQ(root->componentCount(), 10);
}

TEST(SQLInterpreter, SubSelectsAfterFromJoinOrCommaAreTables)
{
    SQLInterpreterCompoundComponentList tables;
    // Two sub-selects stand where tables go, one after FROM and one after JOIN, so tables gets
    // exactly these two, in text order.
    const auto components =
        interpret("select s.a from (select a from t) s, u join (select 1) j on j.x = s.a", &tables);
    ASSERT_EQ(tables.size(), 2);
    // s #1 is the alias after the first sub-select; s #0 is the prefix in s.a, and both resolve to
    // that sub-select.
    const auto s = find(components, "s", 1);
    EXPECT_EQ(s->interpreterComponentType(), quint64(I::TableAlias));
    EXPECT_EQ(s->referingTable(), tables.at(0));
    EXPECT_EQ(find(components, "s", 0)->referingTable(), tables.at(0)) << "the alias used as prefix";
    EXPECT_EQ(find(components, "u")->interpreterComponentType(), quint64(I::TableName));
    EXPECT_EQ(find(components, "t")->interpreterComponentType(), quint64(I::TableName));
    EXPECT_EQ(find(components, "j", 0)->referingTable(), tables.at(1));
    // a #0 is the column in s.a, so through the prefix it also resolves to the first sub-select.
    EXPECT_EQ(find(components, "a", 0)->referingTable(), tables.at(0));
}

TEST(SQLInterpreter, AliasesOneLevelOutAndUnknownPrefixes)
{
    // Inside the sub-select, t2 before a dot is only a Prefix while t2 after from is the table; x,
    // declared in the outer FROM, resolves from inside the sub-select one level out.
    expectRoles("select (select t2.a from t2 where t2.b = x.b) from t1 x", {{"t2", 0, I::Prefix},
                                                                            {"t2", 1, I::TableName},
                                                                            {"x", 0, I::TableAlias, "t1"},
                                                                            {"x", 1, I::TableAlias, "t1"}});
    // The quoted "Q" is an alias of t, but the unquoted q before a dot does not match it and stays
    // a Prefix with no referent.
    expectRoles("select \"Q\".a, q.b from t \"Q\"", {{"\"Q\"", 0, I::TableAlias, "t"}, {"q", 0, I::Prefix}});
}

TEST(SQLInterpreter, InjectionMarkerTakesTheRoleOfAPlainName)
{
    const QString m = SQLInterpreter::AutoCompleteInjectionIdentifier;
    // Pins the marker's exact text; interpret() puts it in place of MARKER in each statement
    // below.
    EXPECT_EQ(m, "28392381_39039_3290032930SQL_AUTO_COMPLETE_INJECTION_IDENTIFIER28392381_39039_3290032930");
    expectRoles("select MARKER from t", {{m, 0, I::ColumnName, "", 0, "s"}});
    expectRoles("select a from MARKER", {{m, 0, I::TableName}});
    expectRoles("select a from t where b = 1 and MARKER", {{m, 0, I::ColumnName, "", 0, "w"}});
    // After the alias prefix x the marker is a column referring to x, and its referingTable
    // resolves through the alias to the table component t.
    expectRoles("select x.MARKER from t x", {{m, 0, I::ColumnName, "x"}});
    const auto components = interpret("select x.MARKER from t x");
    EXPECT_EQ(find(components, m)->referingTable(), find(components, "t"));
    expectRoles("update t set MARKER", {{m, 0, I::ColumnName}});
    expectRoles("insert into MARKER", {{m, 0, I::TableName}});
    expectRoles("select a from t join MARKER", {{m, 0, I::TableName}});
    expectRoles("select a from t order by MARKER", {{m, 0, I::ColumnName, "", 0, "o"}});
}

TEST(SQLInterpreter, EveryParserComponentGetsOneInterpreterComponentInOrder)
{
    SQLParser parser;
    parser.setParseProperties(SQLParserParseProperties::defaultParseProperties());
    // The text mixes a line comment, an unmatched closing parenthesis, a blank line and a
    // semicolon, so the one-to-one mapping is checked on irregular input too.
    const auto parsed = parser.parsedComponentsForString2("select a -- c\n, (b)) x\n\nfrom t;");
    const auto components = SQLInterpreter().interpreteComponents(parsed);
    // Equal counts, and each interpreter component wraps the parser component at the same index.
    ASSERT_EQ(components.size(), parsed.size());
    for (qsizetype k = 0; k < parsed.size(); ++k)
        EXPECT_EQ(components.at(k)->parserComponent(), parsed.at(k));

    // Empty input gives an empty list, and the compound step gives a root with no subcomponents.
    EXPECT_TRUE(SQLInterpreter().interpreteComponents({}).isEmpty());
    EXPECT_TRUE(SQLInterpreter().interpreteCompoundComponents({})->subcomponents().isEmpty());
}

} // namespace
