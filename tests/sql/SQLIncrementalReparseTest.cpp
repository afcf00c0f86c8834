#include "SQLTestSupport.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

namespace
{

using C = SQLParserComponent;

struct Edit {
    TextRange range;
    QString replacement;
};

// Applies one edit to the text and to the parser, as the editor does after every change.
QString apply(SQLParser &parser, const QString &text, const Edit &edit, TextRange *reparsed = nullptr,
              SQLParserComponentList *components = nullptr)
{
    QString result = text;
    result.replace(edit.range.location, edit.range.length, edit.replacement);
    parser.updateSourceRange(edit.range, edit.replacement.length() - edit.range.length, edit.replacement,
                             result, reparsed, components);
    return result;
}

SQLParser parserFor(Dialect dialect)
{
    SQLParser parser;
    parser.setParseProperties(propertiesFor(dialect));
    return parser;
}

TEST(SQLIncrementalReparse, LoadingTypingAndDeletingFollowTheDesign)
{
    SQLParser parser = parserFor(Dialect::Default);
    TextRange reparsed;
    SQLParserComponentList fresh;
    QString text = apply(parser, "", {{0, 0}, "select 1"}, &reparsed, &fresh);
    EXPECT_EQ(tokensOf(parser.allParsedComponents()),
              (Tokens{{C::Identifier, "select"}, {C::Whitespace, " "}, {C::Literal, "1"}}));
    EXPECT_EQ(reparsed, (TextRange{0, 8}));
    EXPECT_EQ(tokensOf(fresh), tokensOf(parser.allParsedComponents()));

    SQLParser ab = parserFor(Dialect::Default);
    text = apply(ab, "", {{0, 0}, "ab"});
    text = apply(ab, text, {{2, 0}, "x"}, &reparsed);
    EXPECT_EQ(tokensOf(ab.allParsedComponents()), (Tokens{{C::Identifier, "abx"}}));
    EXPECT_EQ(reparsed, (TextRange{0, 3}));

    text = apply(ab, text, {{0, 3}, ""}, &reparsed, &fresh);
    EXPECT_TRUE(ab.allParsedComponents().isEmpty());
    EXPECT_TRUE(ab.parsedComponentsInRange({0, 0}).isEmpty());
    apply(ab, text, {{0, 0}, "z"});
    EXPECT_EQ(tokensOf(ab.allParsedComponents()), (Tokens{{C::Identifier, "z"}}));
}

// The scan runs on past the edit until its components end where old ones end: a quote runs to the
// end of the text, a comment opener or closer only as far as the comment it changes reaches.
TEST(SQLIncrementalReparse, ReparseRunsOnOnlyAsFarAsTheEditChangesTheText)
{
    struct Case {
        QString text;
        Edit edit;
        TextRange reparsed;
    };
    const Case cases[] = {
        {"a b c", {{0, 0}, "'"}, {0, 6}},           // the rest becomes one literal
        {"'a' b", {{2, 1}, ""}, {0, 4}},            // its closer goes: the same
        {"'abc' d", {{2, 1}, ""}, {0, 4}},          // a letter inside a literal
        {"* x */ y", {{0, 0}, "/"}, {0, 7}},        // an opener: up to the closer
        {"/* a */ b", {{3, 0}, "x"}, {0, 8}},       // a letter inside a comment
        {"/* a b */ c", {{4, 0}, "*/"}, {0, 11}},   // a closer: up to the old one
        {"select a from t", {{8, 0}, "b"}, {7, 3}}, // a letter in a word
        {"-- a\nb c\nd", {{1, 1}, ""}, {0, 4}},     // a line comment that goes: up to its line feed
    };
    for (const Case &c : cases) {
        SQLParser parser = parserFor(Dialect::Default);
        const QString before = apply(parser, "", {{0, 0}, c.text});
        TextRange reparsed;
        const QString after = apply(parser, before, c.edit, &reparsed);
        EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(after)));
        EXPECT_EQ(reparsed, c.reparsed) << visible(c.text).toStdString();
    }
}

// Edits the design's run-on test alone would get wrong; each must equal a full scan.
TEST(SQLIncrementalReparse, EditsThatChangeTheContextOfLaterComponents)
{
    struct Case {
        Dialect dialect;
        QString text;
        Edit edit;
    };
    const Case cases[] = {
        {Dialect::Default, "-- a\n\nb", {{0, 1}, ""}},  // the comment goes, "\n" + "\n" become one break
        {Dialect::Default, "- a\n\nb", {{0, 0}, "-"}},  // and comes back
        {Dialect::Default, "-- x\n\nb", {{6, 0}, "c"}}, // typing after a single-"\n" break
        {Dialect::MySQL, "'a\\' b' c", {{2, 1}, ""}},   // deleting a backslash closes the literal
        {Dialect::MySQL, "'a' b' c", {{2, 0}, "\\"}},   // typing one escapes the quote
        {Dialect::MySQL, "'a\\\\' b' c", {{3, 1}, ""}}, // two backslashes become one
        {Dialect::Default, "x:int", {{1, 0}, ":"}},     // a parameter becomes the tail of a cast
        {Dialect::Default, "x::int", {{1, 1}, ""}},     // and back
        {Dialect::MySQL, "--x y", {{2, 0}, " "}},       // a dash run becomes a comment
        {Dialect::Default, "/* a */ b */ c", {{2, 0}, "*/"}},
        {Dialect::Default, "a;b", {{2, 0}, "c"}},
    };
    for (const Case &c : cases) {
        SQLParser parser = parserFor(c.dialect);
        const QString before = apply(parser, "", {{0, 0}, c.text});
        const QString after = apply(parser, before, c.edit);
        EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(after)))
            << "«" << visible(before).toStdString() << "» → «" << visible(after).toStdString() << "»";
    }
}

// PostgreSQL components whose kind depends on text further on: a dollar tag needs its closing $,
// U& its quote.
TEST(SQLIncrementalReparse, PostgreSQLEditsThatChangeQuotingEqualAFullScan)
{
    struct Case {
        QString text;
        Edit edit;
    };
    const Case cases[] = {
        {"$$ a; b $$; c", {{4, 1}, "x"}},     // typing inside a body keeps one literal
        {"$$ a; b $$; c", {{3, 0}, "$$"}},    // closing the body early
        {"$$ a; b $$; c", {{1, 1}, ""}},      // the opener goes
        {"$ab x; $ab$", {{3, 0}, "$"}},       // a tag gets its closing $
        {"$ab$ x; $ab$", {{3, 1}, ""}},       // and loses it
        {"v $a$ x $a$", {{1, 1}, ""}},        // the $ comes to continue a word
        {"U& 'a;b'; c", {{2, 1}, ""}},        // U& meets its quote
        {"U&x 'a;b'; c", {{2, 1}, "'"}},      // by typing it
        {"E 'a\\'; b'; c", {{1, 1}, ""}},     // E meets its quote: the backslash escapes
        {"/* a */ b; */ c", {{2, 0}, "/* "}}, // a nested opener needs a second closer
        {"a[1 :2]", {{3, 1}, ""}},            // a parameter becomes the end of a slice
    };
    for (const Case &c : cases) {
        SQLParser parser;
        parser.setParseProperties(SQLParserParseProperties::postgreSQLParseProperties());
        const QString before = apply(parser, "", {{0, 0}, c.text});
        const QString after = apply(parser, before, c.edit);
        EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(after)))
            << "«" << visible(before).toStdString() << "» → «" << visible(after).toStdString() << "»";
    }
}

// The parser keeps its scanner from edit to edit; a dialect or character set changed after it has
// scanned holds for the next edit, in the parser and in a copy of it, as in a parser set so from the
// start.
TEST(SQLIncrementalReparse, ADialectOrCharactersChangedAfterAScanHoldForTheNextEdit)
{
    const QString text = "select `a` # b\n, $x$ y; $x$, a#b, 12, \"q\" from t -- c";
    const auto characters = [](const char *characters) {
        return SQLCharacterSet::characterSetWithCharactersInString(QString::fromLatin1(characters));
    };
    const struct {
        const char *what;
        std::function<void(SQLParser &)> change;
    } changes[] = {
        {"MySQL", [](SQLParser &p) { p.setParseProperties(propertiesFor(Dialect::MySQL)); }},
        {"PostgreSQL",
         [](SQLParser &p) { p.setParseProperties(SQLParserParseProperties::postgreSQLParseProperties()); }},
        {"no dialect", [](SQLParser &p) { p.setParseProperties(std::nullopt); }},
        {"names start with $",
         [&](SQLParser &p) { p.setIdentifierStartCharacterSet(characters("$abcdefghijklmnopqrstuvwxyz")); }},
        {"names go on with #",
         [&](SQLParser &p) { p.setIdentifierRestCharacterSet(characters("#abcdefghijklmnopqrstuvwxyz")); }},
        {"no digits start numbers", [&](SQLParser &p) { p.setNumericStartCharacterSet(characters("")); }},
        {"no blanks", [&](SQLParser &p) { p.setWhiteSpaceCharacterSet(characters("")); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        SQLParser fresh = parserFor(Dialect::Default);
        change.change(fresh);
        const Tokens expected = tokensOf(fresh.parsedComponentsForString2(text));
        SQLParser parser = parserFor(Dialect::Default);
        const QString before = apply(parser, "", {{0, 0}, text});
        ASSERT_NE(tokensOf(parser.allParsedComponents()), expected) << "the change shows in the components";
        SQLParser copy = parser;
        change.change(parser);
        apply(parser, before, {{0, qint64(before.size())}, text});
        EXPECT_EQ(tokensOf(parser.allParsedComponents()), expected);
        change.change(copy);
        apply(copy, before, {{0, qint64(before.size())}, text});
        EXPECT_EQ(tokensOf(copy.allParsedComponents()), expected);
    }
}

// A quote or comment opener that swallows the rest of the text sets the components it swallowed
// aside, and takes them back where a later scan meets them again (the opener deleted or closed); edits
// in that stretch, or right at its start, must make it scan instead. Each step must equal a full scan.
TEST(SQLIncrementalReparse, OpenersTypedAndUndoneEqualAFullScan)
{
    struct Step {
        const char *anchor; // the first occurrence in the text as it stands; "^" its start, "$" its end
        qint64 offset;
        qint64 removed;
        QString inserted;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const QString script = "select a, \"q\" from t where b = :p and c::int > 1;\nx\n\n"
                           "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET v = 1; END;\n"
                           "-- note\nselect 'x;y' from [z] where w = 2;\nselect ab:p;\n";
    const Case cases[] = {
        {"a quote typed and deleted", {{"where", 2, 0, "\""}, {"\"ere", 0, 1, ""}}},
        {"a quote typed, then its text and the closer",
         {{"where", 2, 0, "\""}, {"\"ere", 1, 0, "ab"}, {"\"abere", 3, 0, "\""}}},
        {"a literal quote typed and deleted", {{"where", 2, 0, "'"}, {"'ere", 0, 1, ""}}},
        {"a comment opener typed and deleted",
         {{"where", 2, 0, "/*"}, {"/*ere", 1, 1, ""}, {"/ere", 0, 1, ""}}},
        {"an edit in the swallowed text", {{"where", 2, 0, "\""}, {"$", 0, 0, ";x"}, {"\"ere", 0, 1, ""}}},
        {"an edit before the quote", {{"where", 2, 0, "\""}, {"^", 0, 0, "y"}, {"\"ere", 0, 1, ""}}},
        {"the character before the swallowed stretch changes",
         {{"ab:p", 1, 0, "\""}, {"\"b:p", 1, 1, ":"}, {"\"::p", 0, 1, ""}}},
        {"an edit at the start of the swallowed stretch",
         {{"where", 2, 0, "\""}, {" b = ", 0, 1, ""}, {"\"ereb", 0, 1, ""}}},
        {"a quote between the colons of a cast", {{"c::int", 2, 0, "\""}, {"\":int", 0, 1, ""}}},
        {"a quote before a blank line", {{"x\n\n", 1, 0, "\""}, {"\"\n\n", 0, 1, ""}}},
        {"a quote before a trigger body's separator", {{"= 1; END", 3, 0, "\""}, {"\"; END", 0, 1, ""}}},
        {"two quotes typed, the first deleted",
         {{"where", 2, 0, "\""}, {"w = 2", 2, 0, "\""}, {"\"ere", 0, 1, ""}}},
        // A quote that pairs with a later one turns the rest inside out, literals into code and back.
        {"a pairing quote typed, then closed", {{"$", 0, 0, "'"}, {"where", 2, 0, "'"}, {"'ere", 1, 0, "'"}}},
        {"a pairing quote typed, text after it, then deleted",
         {{"$", 0, 0, "'"},
          {"where", 2, 0, "'"},
          {"'ere", 1, 0, "ab"},
          {"'abere", 0, 1, ""},
          {"abere", 0, 2, ""}}},
        {"a pairing quote typed, an edit in the text it turned, then deleted",
         {{"$", 0, 0, "'"}, {"where", 2, 0, "'"}, {"x;y", 1, 1, "'"}, {"'ere", 0, 1, ""}}},
        {"a pairing quote typed, one before it deleted",
         {{"$", 0, 0, "'"}, {"where", 2, 0, "'"}, {"\"q\"", 0, 1, ""}, {"'ere", 0, 1, ""}}},
    };
    for (const Dialect dialect : {Dialect::Default, Dialect::SQLite, Dialect::NoDialect, Dialect::MySQL}) {
        for (const Case &c : cases) {
            SQLParser parser = parserFor(dialect);
            QString text = apply(parser, "", {{0, 0}, script});
            for (const Step &step : c.steps) {
                const QString anchor = QString::fromUtf8(step.anchor);
                const qint64 at = anchor == u"^" ? 0 : anchor == u"$" ? text.size() : text.indexOf(anchor);
                ASSERT_GE(at, 0) << c.what << ": no «" << step.anchor << "»";
                TextRange reparsed;
                SQLParserComponentList fresh;
                text =
                    apply(parser, text, {{at + step.offset, step.removed}, step.inserted}, &reparsed, &fresh);
                EXPECT_EQ(tokensOf(parser.allParsedComponents()),
                          tokensOf(parser.parsedComponentsForString2(text)))
                    << dialectName(dialect) << ", " << c.what << ": «" << visible(text).toStdString() << "»";
                EXPECT_EQ(SQLParserComponent::stringForComponents(fresh, false, true),
                          text.mid(reparsed.location, reparsed.length))
                    << dialectName(dialect) << ", " << c.what;
            }
        }
    }
}

TEST(SQLIncrementalReparse, AnEditThatDoesNotFitTheTextReparsesEverything)
{
    SQLParser parser = parserFor(Dialect::Default);
    apply(parser, "", {{0, 0}, "select 1"});
    // The caller lost track: the range lies beyond the parsed text.
    parser.updateSourceRange({40, 2}, 0, "x", "select 2 from t");
    EXPECT_EQ(tokensOf(parser.allParsedComponents()),
              tokensOf(parser.parsedComponentsForString2("select 2 from t")));
    EXPECT_EQ(parser.source(), "select 2 from t");

    // The parser's own text inserted into itself.
    EXPECT_TRUE(parser.replaceSourceRange({8, 0}, parser.source()));
    EXPECT_EQ(parser.source(), "select 2select 2 from t from t");
    EXPECT_EQ(tokensOf(parser.allParsedComponents()),
              tokensOf(parser.parsedComponentsForString2(parser.source())));
    parser.updateSourceRange({0, 0}, 0, "select 2 from t", "select 2 from t");

    // An edit of the parser's own text outside it is refused and changes nothing.
    for (const TextRange outside : {TextRange{40, 2}, TextRange{-1, 1}, TextRange{10, 6}}) {
        EXPECT_FALSE(parser.replaceSourceRange(outside, "x"));
        EXPECT_EQ(parser.source(), "select 2 from t");
        EXPECT_EQ(tokensOf(parser.allParsedComponents()),
                  tokensOf(parser.parsedComponentsForString2("select 2 from t")));
    }
}

TEST(SQLIncrementalReparse, SeekCacheForgetsEverythingAtAndAfterAnEdit)
{
    SQLParser parser = parserFor(Dialect::Default);
    QString text;
    for (int k = 0; k < 3000; ++k)
        text += QStringLiteral("select a, b from t where x = %1;\n\n").arg(k);
    text = apply(parser, "", {{0, 0}, text});
    parser.parsedComponentsInRange({text.length() - 1, 0});
    parser.lineNumberForCharacterAtIndex(text.length() - 1);
    ASSERT_FALSE(parser.seekCache().keys_querySeparator().isEmpty());
    ASSERT_FALSE(parser.seekCache().keys_queryBreak().isEmpty());
    ASSERT_FALSE(parser.seekCache().keys_lines().isEmpty());

    const qint64 at = text.length() / 2;
    TextRange reparsed;
    apply(parser, text, {{at, 0}, "z"}, &reparsed);
    const SQLParserSeekCache &cache = parser.seekCache();
    for (const auto *keys : {&cache.keys_querySeparator(), &cache.keys_queryBreak(), &cache.keys_lines()}) {
        for (const qint64 key : *keys)
            EXPECT_LT(key, reparsed.location);
    }
    for (const auto &entry : cache.indices_char_for_lines())
        EXPECT_LT(entry.second, reparsed.location);
    EXPECT_FALSE(cache.keys_querySeparator().isEmpty()) << "entries before the edit stay";
}

// The heart of it: after every random edit the incrementally kept list must be exactly what a
// full scan of the new text gives, and lookups through the seek cache must answer as a fresh
// parser (with an empty cache) does.
class Differential
{
public:
    Differential(Dialect dialect, quint32 seed)
        : properties_(propertiesFor(dialect)), name_(dialectName(dialect)), mySQL_(dialect == Dialect::MySQL),
          sqlite_(dialect == Dialect::SQLite), seed_(seed), random_(seed)
    {
    }
    // The PostgreSQL dialect, whose edits also draw on its own quotes and comments.
    explicit Differential(quint32 seed)
        : properties_(SQLParserParseProperties::postgreSQLParseProperties()), name_("PostgreSQL"),
          postgreSQL_(true), seed_(seed), random_(seed)
    {
    }

    QString randomPiece()
    {
        static const QStringList pieces = {"a",
                                           "b",
                                           "select",
                                           " ",
                                           "  ",
                                           "\t",
                                           "\n",
                                           "\n\n",
                                           "'",
                                           "\"",
                                           "`",
                                           "-",
                                           "--",
                                           "-- ",
                                           "/",
                                           "*",
                                           "/*",
                                           "*/",
                                           "#",
                                           ";",
                                           ":",
                                           "::",
                                           ":p",
                                           ".",
                                           "\\",
                                           "\\\\",
                                           "<",
                                           "=",
                                           "1",
                                           ".5",
                                           "é",
                                           "\r",
                                           "_",
                                           "(",
                                           ")",
                                           "!",
                                           "'x'",
                                           "/**/",
                                           "DELIMITER //",
                                           "\nDELIMITER ;\n",
                                           "delimiter $$ x",
                                           "//",
                                           "$$"};
        static const QStringList postgreSQLPieces = {"$",
                                                     "$$",
                                                     "$a$",
                                                     "$b$",
                                                     "v$",
                                                     "$1",
                                                     "E'",
                                                     "e'x\\'",
                                                     "U&'",
                                                     "U&\"",
                                                     "&",
                                                     "[1:2]",
                                                     "/* /*",
                                                     "a[",
                                                     "]",
                                                     "CREATE FUNCTION f() ",
                                                     "begin atomic ",
                                                     "BEGIN",
                                                     "END",
                                                     "case",
                                                     "create or replace procedure p(",
                                                     "or ",
                                                     "COPY t FROM stdin;\n",
                                                     "copy x from STDIN",
                                                     "\\.\n",
                                                     "\n\\.",
                                                     "\n\\restrict k\n",
                                                     "\n  \\connect x",
                                                     "\t\\N",
                                                     "DO ( a; b; )"};
        static const QStringList sqlitePieces = {
            "[",   "]",    "[a;b]",    "`x;`",  "CREATE TRIGGER t ", "create temp ", "begin",     "BEGIN ",
            "END", "end;", "trigger ", "case ", "explain ",          ";\nEND;",      " temporary"};
        static const QStringList mySQLPieces = {"SET sql_mode = 'NO_BACKSLASH_ESCAPES';",
                                                "set sql_mode=@s;",
                                                "/*!50003 SET sql_mode = '' */ ;",
                                                "SET ",
                                                "sql_mode",
                                                "'NO_BACKSLASH_ESCAPES'",
                                                "@@session.sql_mode=",
                                                ",sql_mode='x'"};
        QString piece;
        const int count = 1 + random_.bounded(3);
        for (int k = 0; k < count; ++k) {
            if (postgreSQL_ && random_.bounded(2))
                piece += postgreSQLPieces.at(random_.bounded(postgreSQLPieces.size()));
            else if (mySQL_ && random_.bounded(2))
                piece += mySQLPieces.at(random_.bounded(mySQLPieces.size()));
            else if (sqlite_ && random_.bounded(2))
                piece += sqlitePieces.at(random_.bounded(sqlitePieces.size()));
            else
                piece += pieces.at(random_.bounded(pieces.size()));
        }
        return piece;
    }

    Edit randomEdit(const QString &text)
    {
        const qint64 location = random_.bounded(int(text.length()) + 1);
        const qint64 room = text.length() - location;
        qint64 length = 0;
        const int kind = random_.bounded(10);
        if (kind < 4)
            length = std::min<qint64>(room, random_.bounded(4));
        else if (kind == 4)
            length = room ? random_.bounded(int(room) + 1) : 0;
        const bool insert = kind != 5 && (length == 0 || random_.bounded(2));
        return {{location, length}, insert ? randomPiece() : QString()};
    }

    // Edits scan only this far past themselves at once, so that the rest waits; lookups then scan on
    // only as far as they read, and the whole list is compared now and then only.
    void setImmediateReach(qint64 characters) { reach_ = characters; }
    // Whether any edit left part of the text waiting.
    bool waited() const { return waited_; }

    void run(QString text, int edits, bool withLookups)
    {
        SQLParser parser = newParser();
        if (reach_ >= 0)
            parser.setImmediateReach(reach_);
        text = apply(parser, "", {{0, 0}, text});
        for (int step = 0; step < edits; ++step) {
            const QString before = text;
            const Edit edit = randomEdit(text);
            TextRange reparsed;
            SQLParserComponentList fresh;
            // Half the edits go to the parser's own text in place, as the editor makes them.
            if (random_.bounded(2)) {
                text.replace(edit.range.location, edit.range.length, edit.replacement);
                EXPECT_TRUE(parser.replaceSourceRange(edit.range, edit.replacement, &reparsed, &fresh));
            } else {
                text = apply(parser, text, edit, &reparsed, &fresh);
            }
            if (step % 5 == 4) { // asking for the whole text closes the buffer's gap: not after every edit
                EXPECT_EQ(parser.source(), text);
            }
            waited_ = waited_ || parser.parsePending();
            if (reach_ >= 0 && random_.bounded(4) != 0) {
                checkReparsed(parser, text, edit, reparsed, fresh, step);
                if (!checkPartialLookups(parser, text, step))
                    return;
                continue;
            }
            const Tokens expected = tokensOf(parser.parsedComponentsForString2(text));
            const Tokens actual = tokensOf(parser.allParsedComponents());
            if (actual != expected) {
                ADD_FAILURE() << "dialect " << name_ << " seed " << seed_ << " step " << step
                              << "\n  before «" << visible(before).toStdString() << "»\n  edit at "
                              << edit.range.location << " length " << edit.range.length << " with «"
                              << visible(edit.replacement).toStdString() << "»\n  after  «"
                              << visible(text).toStdString() << "»\n  got      " << describe(actual)
                              << "\n  expected " << describe(expected);
                return;
            }
            checkReparsed(parser, text, edit, reparsed, fresh, step);
            if (withLookups && !checkLookups(parser, text, step))
                return;
        }
    }

private:
    SQLParser newParser() const
    {
        SQLParser parser;
        parser.setParseProperties(properties_);
        return parser;
    }

    void checkReparsed(SQLParser &parser, const QString &text, const Edit &edit, TextRange reparsed,
                       const SQLParserComponentList &fresh, int step)
    {
        QString joined;
        for (const auto &c : fresh)
            joined += c->string();
        EXPECT_EQ(joined, text.mid(reparsed.location, reparsed.length))
            << "seed " << seed_ << " step " << step;
        EXPECT_LE(reparsed.location, edit.range.location) << "seed " << seed_ << " step " << step;
        EXPECT_GE(reparsed.end(), edit.range.location + edit.replacement.length())
            << "seed " << seed_ << " step " << step;
        Q_UNUSED(parser);
    }

    bool checkLookups(SQLParser &parser, const QString &text, int step)
    {
        SQLParser reference = newParser();
        load(reference, text);
        for (int probe = 0; probe < 4; ++probe) {
            const qint64 at = random_.bounded(int(text.length()) + 1);
            TextRange got, want;
            const auto statement = parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(at, &got);
            const auto wanted = reference.parsedComponentsBetweenQuerySeparatorsAroundLocation(at, &want);
            const auto block = parser.parsedComponentsBetweenQueryBreaksAroundLocation(at, &got);
            const auto wantedBlock = reference.parsedComponentsBetweenQueryBreaksAroundLocation(at, &want);
            qint64 offset = -1, wantedOffset = -1, index = -1, wantedIndex = -1;
            const auto touching = parser.parsedComponentsInRange({at, 0}, &offset, &index);
            const auto wantedTouching =
                reference.parsedComponentsInRange({at, 0}, &wantedOffset, &wantedIndex);
            const qint64 line = parser.lineNumberForCharacterAtIndex(at);
            const qint64 lineStart = parser.characterIndexForLineNumber(line);
            const bool same =
                tokensOf(statement) == tokensOf(wanted) && got == want &&
                tokensOf(block) == tokensOf(wantedBlock) && tokensOf(touching) == tokensOf(wantedTouching) &&
                offset == wantedOffset && index == wantedIndex && line == 1 + text.left(at).count(u'\n') &&
                lineStart == (line == 1 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1) &&
                parser.characterIsStartOfQueryBreak(at) == reference.characterIsStartOfQueryBreak(at);
            if (!same) {
                ADD_FAILURE() << "lookup at " << at << " differs: dialect " << name_ << " seed " << seed_
                              << " step " << step << "\n  text «" << visible(text).toStdString() << "»";
                return false;
            }
        }
        return true;
    }

    // Lookups that read only around a position, as the colouring, the completion and the ruler ask
    // while the rest of an edit waits: each must answer as a full scan of the text does.
    bool checkPartialLookups(SQLParser &parser, const QString &text, int step)
    {
        SQLParser reference = newParser();
        load(reference, text);
        const qint64 at = random_.bounded(int(text.length()) + 1);
        const qint64 length = std::min<qint64>(text.length() - at, random_.bounded(40));
        qint64 offset = -1, wantedOffset = -1, index = -1, wantedIndex = -1;
        const auto touching = parser.parsedComponentsInRange({at, length}, &offset, &index);
        const auto wantedTouching =
            reference.parsedComponentsInRange({at, length}, &wantedOffset, &wantedIndex);
        const auto spans = parser.componentSpansInRange({at, length});
        const auto wantedSpans = reference.componentSpansInRange({at, length});
        TextRange got, want;
        const auto statement = parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(at, 6, &got);
        const auto wanted = reference.parsedComponentsBetweenQuerySeparatorsAroundLocation(at, 6, &want);
        const qint64 line = parser.lineNumberForCharacterAtIndex(at);
        const qint64 lineStart = parser.characterIndexForLineNumber(line);
        bool same = tokensOf(touching) == tokensOf(wantedTouching) && offset == wantedOffset &&
                    index == wantedIndex && spans.size() == wantedSpans.size() &&
                    tokensOf(statement) == tokensOf(wanted) && got == want &&
                    line == 1 + text.left(at).count(u'\n') &&
                    lineStart == (line == 1 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1) &&
                    parser.characterIsStartOfQueryBreak(at) == reference.characterIsStartOfQueryBreak(at);
        for (size_t k = 0; same && k < spans.size(); ++k)
            same = spans[k].location == wantedSpans[k].location && spans[k].length == wantedSpans[k].length &&
                   spans[k].type == wantedSpans[k].type;
        if (!same) {
            ADD_FAILURE() << "partial lookup at " << at << " length " << length << " differs: dialect "
                          << name_ << " seed " << seed_ << " step " << step << "\n  text «"
                          << visible(text).toStdString() << "»\n  got      " << describe(tokensOf(touching))
                          << "\n  expected " << describe(tokensOf(wantedTouching));
            return false;
        }
        return true;
    }

    std::optional<SQLParserParseProperties> properties_;
    qint64 reach_ = -1;
    bool waited_ = false;
    const char *name_;
    bool postgreSQL_ = false;
    bool mySQL_ = false;
    bool sqlite_ = false;
    quint32 seed_;
    QRandomGenerator random_;
};

quint32 baseSeed()
{
    return qEnvironmentVariableIsSet("VORN_SQL_SEED") ? qEnvironmentVariableIntValue("VORN_SQL_SEED") : 1;
}

TEST(SQLIncrementalReparse, RandomEditsOnSmallTextsEqualAFullScan)
{
    for (const Dialect dialect : {Dialect::Default, Dialect::MySQL, Dialect::SQLite, Dialect::NoDialect}) {
        for (quint32 seed = baseSeed(); seed < baseSeed() + 300; ++seed) {
            Differential differential(dialect, seed);
            differential.run(differential.randomPiece(), 150, seed % 4 == 0);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(SQLIncrementalReparse, RandomPostgreSQLEditsOnSmallTextsEqualAFullScan)
{
    for (quint32 seed = baseSeed(); seed < baseSeed() + 300; ++seed) {
        Differential differential(seed);
        differential.run(differential.randomPiece(), 150, seed % 4 == 0);
        if (::testing::Test::HasFailure())
            return;
    }
}

// A document long enough for the seek cache to hold entries, edited while lookups fill it.
TEST(SQLIncrementalReparse, RandomEditsOnALongScriptEqualAFullScan)
{
    QString script;
    for (int k = 0; k < 900; ++k) {
        script +=
            QStringLiteral("select a, 'x;y', \"q\" from t%1 -- note\nwhere b = :p and c::int > 1;\n").arg(k);
        if (k % 7 == 0)
            script += QStringLiteral("/* block\n\n*/\n\n");
    }
    for (const Dialect dialect : {Dialect::Default, Dialect::MySQL, Dialect::SQLite, Dialect::NoDialect}) {
        for (quint32 seed = baseSeed(); seed < baseSeed() + 3; ++seed) {
            Differential differential(dialect, seed);
            differential.run(script, 120, true);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Edits inside and around long dollar-quoted bodies, nested comments and escaped strings.
TEST(SQLIncrementalReparse, RandomEditsOnALongPostgreSQLScriptEqualAFullScan)
{
    QString script;
    for (int k = 0; k < 300; ++k) {
        script += QStringLiteral("CREATE FUNCTION f%1() RETURNS int AS $$\nBEGIN\n  /* x; /* y */ ; */\n"
                                 "  RETURN a[1:2]; -- z\nEND\n$$ LANGUAGE plpgsql;\n"
                                 "DO $t$ BEGIN PERFORM E'it\\'s;', U&'d;'; END $t$;\n\n")
                      .arg(k);
    }
    for (quint32 seed = baseSeed(); seed < baseSeed() + 3; ++seed) {
        Differential differential(seed);
        differential.run(script, 120, true);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Edits whose rest waits to be scanned (a screenful past them is scanned at once, here a few
// characters): further edits before, inside and after the waiting rest, and lookups that read only
// around a position, must still see what a full scan of the text gives.
TEST(SQLIncrementalReparse, EditsWhoseRestWaitsEqualAFullScan)
{
    bool waited = false;
    QString script;
    for (int k = 0; k < 60; ++k)
        script +=
            QStringLiteral("select a, 'x;y', \"q\" from t%1 -- note\nwhere b = :p;\n/* c\n\n*/\n\n").arg(k);
    for (const Dialect dialect : {Dialect::Default, Dialect::MySQL, Dialect::SQLite, Dialect::NoDialect}) {
        for (quint32 seed = baseSeed(); seed < baseSeed() + 40; ++seed) {
            Differential differential(dialect, seed);
            differential.setImmediateReach(seed % 5 * 7);
            differential.run(seed % 2 ? script : differential.randomPiece(), 80, false);
            waited = waited || differential.waited();
            if (::testing::Test::HasFailure())
                return;
        }
    }
    for (quint32 seed = baseSeed(); seed < baseSeed() + 40; ++seed) {
        Differential differential(seed);
        differential.setImmediateReach(seed % 5 * 7);
        differential.run(seed % 2 ? script : differential.randomPiece(), 80, false);
        waited = waited || differential.waited();
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_TRUE(waited) << "no edit left part of the text waiting";
}

} // namespace
