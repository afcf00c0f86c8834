/*
 * Checks how the PostgreSQL parse properties split text into components, compared with the default
 * properties: dollar quotes, nested block comments, E and U& strings, array slices as opposed to
 * parameters, and where statements end around routine bodies, psql's backslash lines and COPY
 * data. A case either compares (type, text) tokens from a scan of the whole string, or statements
 * after load. Each edit made through updateSourceRange is followed by a check that the components
 * it leaves equal those of a fresh scan of the whole edited text, so edits must reach the same
 * result as a full scan.
 */
#include "SQLTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{

using C = SQLParserComponent;
// One-letter aliases keep the expected token tables short; N is a character that gets no class of
// its own, such as "$" or "[".
constexpr quint64 N = C::None, W = C::Whitespace, L = C::Literal, I = C::Identifier, Q = C::QuotedIdentifier,
                  K = C::Comment, S = C::QuerySeparator, P = C::InputParameter;

enum class Kind { PostgreSQL, Default };

// One whole-text scan: the dialect to use, the input, and every token it must give, in order.
struct Case {
    Kind dialect;
    QString text;
    Tokens expected;
};

// Each call builds a new parser, so no case sees components left over from an earlier one.
SQLParser parserFor(Kind dialect)
{
    SQLParser parser;
    parser.setParseProperties(dialect == Kind::PostgreSQL
                                  ? SQLParserParseProperties::postgreSQLParseProperties()
                                  : SQLParserParseProperties::defaultParseProperties());
    return parser;
}

void expectCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        // The text is scanned whole, with no edits; tokensOf reduces each component to its type
        // and its text.
        const Tokens actual = tokensOf(parserFor(c.dialect).parsedComponentsForString2(c.text));
        // A failure names the dialect and prints the text through visible, then both token lists,
        // so a wrong split can be spotted in the log.
        EXPECT_EQ(actual, c.expected) << (c.dialect == Kind::PostgreSQL ? "PostgreSQL" : "default")
                                      << ", text «" << visible(c.text).toStdString() << "»\n  got      "
                                      << describe(actual) << "\n  expected " << describe(c.expected);
    }
}

constexpr Kind PG = Kind::PostgreSQL, D = Kind::Default;

TEST(SQLPostgreSQLDialect, DollarQuotedStringsAreOneLiteral)
{
    // Only the same tag closes a dollar quote: in "$body$ a $$ ; $b$ $body$" the inner "$$" and
    // "$b$" are part of the body. A tag cannot hold a blank, so in "$a b$;" the "$a" stays an
    // unclassed component. The default dialect gives each "$" its own component and splits at the
    // ";".
    expectCases({
        {PG, "$$ BEGIN RETURN 1; END $$;", {{L, "$$ BEGIN RETURN 1; END $$"}, {S, ";"}}},
        {PG, "$body$ a $$ ; $b$ $body$ x", {{L, "$body$ a $$ ; $b$ $body$"}, {W, " "}, {I, "x"}}},
        {PG, "$_t1$;$_t1$", {{L, "$_t1$;$_t1$"}}},
        {PG, "$$$$;", {{L, "$$$$"}, {S, ";"}}},
        // Unterminated: the body runs to the end, as an open quote does.
        {PG, "$a$ x; y", {{L, "$a$ x; y"}}},
        // A dollar continuing a word or number opens nothing; $1 is a positional parameter.
        {PG, "v$session;", {{I, "v"}, {N, "$"}, {I, "session"}, {S, ";"}}},
        {PG, "a$$b$$;", {{I, "a"}, {N, "$"}, {N, "$"}, {I, "b"}, {N, "$"}, {N, "$"}, {S, ";"}}},
        {PG, "$1;$2", {{N, "$"}, {L, "1"}, {S, ";"}, {N, "$"}, {L, "2"}}},
        {PG, "1$a$;", {{L, "1"}, {N, "$"}, {I, "a"}, {N, "$"}, {S, ";"}}},
        {PG, "$a b$;", {{N, "$a"}, {W, " "}, {I, "b"}, {N, "$"}, {S, ";"}}},
        {D,
         "$$ a; b $$",
         {{N, "$"},
          {N, "$"},
          {W, " "},
          {I, "a"},
          {S, ";"},
          {W, " "},
          {I, "b"},
          {W, " "},
          {N, "$"},
          {N, "$"}}},
    });
}

TEST(SQLPostgreSQLDialect, BlockCommentsNest)
{
    expectCases({
        {PG, "/* /* */ ; */ x", {{K, "/* /* */ ; */"}, {W, " "}, {I, "x"}}},
        {PG, "/**/;", {{K, "/**/"}, {S, ";"}}},
        {PG, "/*/ x */;", {{K, "/*/ x */"}, {S, ";"}}},
        {PG, "/* /* */ ;", {{K, "/* /* */ ;"}}},
        {D, "/* /* */ ; */", {{K, "/* /* */"}, {W, " "}, {S, ";"}, {W, " "}, {N, "*"}, {N, "/"}}},
    });
}

TEST(SQLPostgreSQLDialect, PrefixedStrings)
{
    // A prefix counts only when E, or U& with no blank, comes right before the quote: "type'x'" is
    // a word followed by a literal. The default dialect reads no backslash escapes here, so
    // "'it\\'" closes early and the last "'" opens a literal that runs to the end.
    expectCases({
        {PG, "E'it\\'s';", {{L, "E'it\\'s'"}, {S, ";"}}},
        {PG, "e'a\\\\';x", {{L, "e'a\\\\'"}, {S, ";"}, {I, "x"}}},
        // Without the prefix a backslash is an ordinary character.
        {PG, "'C:\\';x", {{L, "'C:\\'"}, {S, ";"}, {I, "x"}}},
        {PG, "type'x'", {{I, "type"}, {L, "'x'"}}},
        {PG, "U&'d\\0061t;a'", {{L, "U&'d\\0061t;a'"}}},
        {PG, "u&\"d;t\" x", {{Q, "u&\"d;t\""}, {W, " "}, {I, "x"}}},
        {PG, "U& 'x'", {{I, "U"}, {N, "&"}, {W, " "}, {L, "'x'"}}},
        {D, "E'it\\'s';", {{I, "E"}, {L, "'it\\'"}, {I, "s"}, {L, "';"}}},
        {D, "U&'x'", {{I, "U"}, {N, "&"}, {L, "'x'"}}},
    });
}

TEST(SQLPostgreSQLDialect, ArraySliceIsNoParameter)
{
    // A colon inside brackets, either after a lower bound with no blank before it or as the first
    // thing after "[", is a slice bound. "a[i :p]" has a blank before the colon and keeps ":p" as
    // a parameter. "x::int" is a cast, made of two plain colons.
    expectCases({
        {PG, "a[1:2]", {{I, "a"}, {N, "["}, {L, "1"}, {N, ":"}, {L, "2"}, {N, "]"}}},
        {PG, "a[lo:hi]", {{I, "a"}, {N, "["}, {I, "lo"}, {N, ":"}, {I, "hi"}, {N, "]"}}},
        {PG, "x = :p", {{I, "x"}, {W, " "}, {N, "="}, {W, " "}, {P, ":p"}}},
        {PG, "x::int", {{I, "x"}, {N, ":"}, {N, ":"}, {I, "int"}}},
        {D, "a[1:2]", {{I, "a"}, {N, "["}, {L, "1"}, {P, ":2"}, {N, "]"}}},
        // Without a lower bound the colon follows "[", blanks between or not.
        {PG, "a[:3]", {{I, "a"}, {N, "["}, {N, ":"}, {L, "3"}, {N, "]"}}},
        {PG, "a[ :2]", {{I, "a"}, {N, "["}, {W, " "}, {N, ":"}, {L, "2"}, {N, "]"}}},
        {PG, "a[:n]", {{I, "a"}, {N, "["}, {N, ":"}, {I, "n"}, {N, "]"}}},
        {PG, "(j)[:2]", {{N, "("}, {I, "j"}, {N, ")"}, {N, "["}, {N, ":"}, {L, "2"}, {N, "]"}}},
        {PG,
         "a[ :p + 1]",
         {{I, "a"},
          {N, "["},
          {W, " "},
          {N, ":"},
          {I, "p"},
          {W, " "},
          {N, "+"},
          {W, " "},
          {L, "1"},
          {N, "]"}}},
        {PG, "a[i :p]", {{I, "a"}, {N, "["}, {I, "i"}, {W, " "}, {P, ":p"}, {N, "]"}}},
        {D, "a[:3]", {{I, "a"}, {N, "["}, {P, ":3"}, {N, "]"}}},
    });
    // Typing or deleting the "[" before blanks turns the colon after them into a slice's and back.
    SQLParser parser = parserFor(PG);
    // Index 7 is the "x" and 8 is the first of the two blanks before ":3". The edits turn the "x"
    // into "[", change it back, insert and delete a "[" before the blanks, and finally add a tab
    // among them.
    QString text = "SELECT x  :3, a[1]";
    load(parser, text);
    for (const auto &[at, removed, inserted] : {std::tuple{7, 1, QString("[")},
                                                {7, 1, QString("x")},
                                                {8, 0, QString("[")},
                                                {8, 1, QString("")},
                                                {9, 0, QString("\t")}}) {
        // The text is changed first, so that the full new text can be handed to the parser
        // together with the edit.
        text.replace(at, removed, inserted);
        // The arguments are the range that was replaced, the change in length, the inserted text
        // and the whole new text. Replacing one character with "[" has a change of 0, and deleting
        // it has a change of -1.
        parser.updateSourceRange({at, removed}, inserted.size() - removed, inserted, text);
        // After every edit the incremental components must equal those of a full scan of the same
        // text.
        EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(text)))
            << visible(text).toStdString();
    }
}

TEST(SQLPostgreSQLDialect, ScriptSplitsIntoWholeStatements)
{
    const QString function = QStringLiteral("CREATE FUNCTION add_one(i int) RETURNS int AS $$\n"
                                            "BEGIN\n"
                                            "    /* a comment; /* nested */ still */\n"
                                            "    RETURN i + 1; -- done;\n"
                                            "END\n"
                                            "$$ LANGUAGE plpgsql");
    const QString block = QStringLiteral("DO $body$\n"
                                         "DECLARE n text := 'x;y';\n"
                                         "BEGIN\n"
                                         "    RAISE NOTICE '%', $$;$$;\n"
                                         "END\n"
                                         "$body$");
    const QString escaped = QStringLiteral("SELECT E'it\\'s; fine', U&'d\\0061ta', (ARRAY[1,2,3])[1:2]");
    const QStringList expected = {function, block, escaped, QStringLiteral("COMMIT")};
    // The statements are joined with ";\n\n" and the script ends with ";\n", so statementsOf must
    // return exactly the four texts, without separators or blank lines.
    const QString script = expected.join(QStringLiteral(";\n\n")) + QStringLiteral(";\n");

    SQLParser parser = parserFor(PG);
    load(parser, script);
    EXPECT_EQ(statementsOf(parser.allParsedComponents()), expected);
    // No colon anywhere in the script may become an input parameter, and that includes the slice
    // "[1:2]".
    for (const auto &component : parser.allParsedComponents())
        EXPECT_NE(component->parserComponentType(), C::InputParameter) << component->string().toStdString();

    // The same script in the default dialect falls apart inside the bodies.
    SQLParser standard = parserFor(D);
    load(standard, script);
    // Inside the bodies the default dialect splits at every ";", so it finds more than four
    // statements.
    EXPECT_GT(statementsOf(standard.allParsedComponents()).size(), expected.size());
}

TEST(SQLPostgreSQLDialect, RoutineBodiesKeepTheirSeparators)
{
    struct Split {
        QString script;
        QStringList statements;
    };
    // A BEGIN ATOMIC body inside CREATE FUNCTION or CREATE PROCEDURE keeps its separators up to
    // its END. The END of a CASE closes nothing.
    const Split cases[] = {
        {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END; SELECT 3",
         {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END", "SELECT 3"}},
        {"create or replace procedure p() begin atomic select case when x then 1 else 2 end; "
         "insert into t values (1); end; commit",
         {"create or replace procedure p() begin atomic select case when x then 1 else 2 end; "
          "insert into t values (1); end",
          "commit"}},
        // A parameter named begin opens nothing; outside a routine BEGIN is a transaction.
        {"CREATE FUNCTION f(begin int) RETURNS int RETURN 1; SELECT 1",
         {"CREATE FUNCTION f(begin int) RETURNS int RETURN 1", "SELECT 1"}},
        {"BEGIN; UPDATE t SET a = 1; END; SELECT 1", {"BEGIN", "UPDATE t SET a = 1", "END", "SELECT 1"}},
        {"CREATE TABLE t (a int); BEGIN; SELECT 1", {"CREATE TABLE t (a int)", "BEGIN", "SELECT 1"}},
        // A body in dollar quotes holds no words of the statement.
        {"CREATE FUNCTION f() RETURNS void AS $$ BEGIN NULL; END $$ LANGUAGE plpgsql; SELECT 1",
         {"CREATE FUNCTION f() RETURNS void AS $$ BEGIN NULL; END $$ LANGUAGE plpgsql", "SELECT 1"}},
    };
    for (const Split &c : cases) {
        SQLParser parser = parserFor(PG);
        load(parser, c.script);
        // Loading and scanning the whole string must agree on the statements.
        EXPECT_EQ(statementsOf(parser.allParsedComponents()), c.statements) << c.script.toStdString();
        EXPECT_EQ(statementsOf(parser.parsedComponentsForString2(c.script)), c.statements);
    }
    // The default dialect knows no bodies.
    SQLParser standard = parserFor(D);
    load(standard, cases[0].script);
    // Four statements: the function up to "SELECT 1", then "SELECT 2", "END" and "SELECT 3".
    EXPECT_EQ(statementsOf(standard.allParsedComponents()).size(), 4);
}

TEST(SQLPostgreSQLDialect, TypingABodyOpenAndClosedFollowsTheStatement)
{
    SQLParser parser = parserFor(PG);
    QString text =
        QStringLiteral("CREATE PROCEDURE p() LANGUAGE sql\n  SELECT 1;\n  SELECT 2;\nEND;\nSELECT 3;");
    load(parser, text);
    // Without an opener the body splits: the procedure with "SELECT 1", then "SELECT 2", "END" and
    // "SELECT 3".
    ASSERT_EQ(statementsOf(parser.allParsedComponents()).size(), 4);
    // Typing BEGIN ATOMIC before the body joins it into the procedure.
    const qint64 at = text.indexOf(u'\n');
    const QString opener = QStringLiteral(" BEGIN ATOMIC");
    text.insert(at, opener);
    // Inserting has a change in length equal to the opener's size and an empty replaced range.
    parser.updateSourceRange({at, 0}, opener.length(), opener, text);
    EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(text)));
    EXPECT_EQ(statementsOf(parser.allParsedComponents()).size(), 2);
    TextRange found;
    // The range of the statement around the caret is written to found.
    parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(text.indexOf("SELECT 2"), &found);
    EXPECT_EQ(found.location, 0) << "the caret's statement is the whole procedure";
    // Deleting it splits the body again.
    text.remove(at, opener.length());
    // Removing gives the removed range and a negative change in length.
    parser.updateSourceRange({at, opener.length()}, -opener.length(), QString(), text);
    EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(text)));
    EXPECT_EQ(statementsOf(parser.allParsedComponents()).size(), 4);
}

} // namespace

namespace
{

// This second namespace has its own alias for the component type that holds a COPY's data lines.
constexpr quint64 CopyData = SQLParserComponent::CopyData;

// psql's script form: a separator inside parentheses ends nothing (a rule's several actions), a line
// that begins with a backslash is a command for psql, and a COPY's data lines follow it up to "\.".
TEST(SQLPostgreSQLDialect, ScriptsSplitAsPsqlSplitsThem)
{
    struct Split {
        QString script;
        QStringList statements;
    };
    const Split cases[] = {
        {"CREATE RULE r AS ON INSERT TO t DO ( INSERT INTO a VALUES (1); INSERT INTO b VALUES (2); "
         ");\nSELECT 1",
         {"CREATE RULE r AS ON INSERT TO t DO ( INSERT INTO a VALUES (1); INSERT INTO b VALUES (2); )",
          "SELECT 1"}},
        {"SELECT ')'; SELECT (2); SELECT \"(\"; SELECT 3",
         {"SELECT ')'", "SELECT (2)", "SELECT \"(\"", "SELECT 3"}},
        {"\\restrict k3y\nSET a = 0;\n  \\connect other\nSELECT 1;\n\\unrestrict k3y\n",
         {"SET a = 0", "SELECT 1"}},
        // psql's commands after a statement end it ("\\g", "\\gset"); "\\;" is no separator.
        {"SELECT 'a\n\\b'; SELECT 1 \\g", {"SELECT 'a\n\\b'", "SELECT 1"}},
        {"SELECT 1\\; SELECT 2;\nSELECT 3 AS x \\gset\nSELECT 4",
         {"SELECT 1\\; SELECT 2", "SELECT 3 AS x", "SELECT 4"}},
    };
    for (const Split &c : cases) {
        SQLParser parser = parserFor(PG);
        load(parser, c.script);
        EXPECT_EQ(statementsOf(parser.allParsedComponents()), c.statements) << c.script.toStdString();
    }
    // A line that begins with a backslash, blanks in front included, becomes one separator
    // component, and its newline is a separate component.
    const auto tokens = tokensOf(parserFor(PG).parsedComponentsForString2("\\restrict k3y\n  \\i x.sql\n"));
    EXPECT_EQ(tokens,
              (Tokens{{S, "\\restrict k3y"}, {C::Newline, "\n"}, {S, "  \\i x.sql"}, {C::Newline, "\n"}}));
    // The default dialect knows neither.
    SQLParser standard = parserFor(D);
    load(standard, cases[0].script);
    // The default dialect splits the rule at each ";" inside its parentheses, giving four
    // statements.
    EXPECT_EQ(statementsOf(standard.allParsedComponents()).size(), 4);
}

TEST(SQLPostgreSQLDialect, ACopysDataIsOneComponentUpToItsEndLine)
{
    struct Case {
        QString script;
        Tokens expected; // from the COPY's separator on
    };
    // The data holds a quote, a tab, "\N" and a ";", and none of them may end it. The "\." end
    // line and its newline belong to the data component.
    const QString data = "\n1\t'it''s\n\\N\t;x\n\\.\n";
    const Case cases[] = {
        {"COPY public.t (a, b) FROM stdin;" + data + "SELECT 1;",
         {{S, ";"}, {CopyData, data}, {I, "SELECT"}, {W, " "}, {L, "1"}, {S, ";"}}},
        {"copy t from STDIN with (format csv);\n\"a\",'\n\\.", {{S, ";"}, {CopyData, "\n\"a\",'\n\\."}}},
        // Without its end line the data runs to the end of the text, as psql reads it to the end of the file.
        {"COPY t FROM stdin;\n'x;\n", {{S, ";"}, {CopyData, "\n'x;\n"}}},
        {"COPY t TO stdout;\n'x';", {{S, ";"}, {C::Newline, "\n"}, {L, "'x'"}, {S, ";"}}},
        {"COPY t FROM '/tmp/FROM stdin';\nx;", {{S, ";"}, {C::Newline, "\n"}, {I, "x"}, {S, ";"}}},
    };
    for (const Case &c : cases) {
        Tokens actual = tokensOf(parserFor(PG).parsedComponentsForString2(c.script));
        // Everything before the first ";" is dropped, so only the tokens from the COPY's separator
        // on are compared. If no ";" is found, every token is dropped.
        const auto separator = std::find(actual.begin(), actual.end(), std::pair<quint64, QString>(S, ";"));
        actual.erase(actual.begin(), separator);
        EXPECT_EQ(actual, c.expected) << "«" << visible(c.script).toStdString() << "»\n  got      "
                                      << describe(actual) << "\n  expected " << describe(c.expected);
    }
    // Typing the STDIN makes the lines after it data; taking it away gives them back.
    QString text = "COPY t FROM x;\n'a\n\\.\nSELECT 1;";
    SQLParser parser = parserFor(PG);
    load(parser, text);
    // at is the position of the "x" that follows "FROM".
    const qint64 at = text.indexOf(" x;") + 1;
    text.replace(at, 1, "stdin");
    // Replacing one character with "stdin" has a change in length of 4.
    parser.updateSourceRange({at, 1}, 4, "stdin", text);
    EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(text)));
    const Tokens tokens = tokensOf(parser.allParsedComponents());
    // After the edit, the lines from the newline after ";" through "\.\n" must make up a single
    // CopyData component.
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), std::pair<quint64, QString>(CopyData, "\n'a\n\\.\n")),
              tokens.end())
        << describe(tokens);
}

} // namespace
