#include "EditorTestSupport.h"
#include "WaitFor.h"
#include "platform/Preferences.h"

#include "editor/SQLBraceMatch.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLErrorPosition.h"
#include "editor/SQLStatements.h"
#include "platform/NotificationCenter.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <functional>

using namespace EditorTestSupport;

namespace
{
class SQLEditorTextStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDefaultPreferences();
        storage = std::make_unique<SQLEditorTextStorage>();
        processEvents();
    }

    void load(const QString &text)
    {
        storage->replaceContents(text);
        processEvents();
    }

    void insert(int position, const QString &text)
    {
        QTextCursor cursor(storage.get());
        cursor.setPosition(position);
        cursor.insertText(text);
    }

    // Colours the whole text the way a view does when all of it has been shown.
    void showAll()
    {
        for (qint64 at = 0; at < storage->length(); at += 50000)
            storage->redrawSyntaxInRange({at, std::min<qint64>(50000, storage->length() - at)});
    }

    std::unique_ptr<SQLEditorTextStorage> storage;
};

// A script of `statements` lines "select <n> from t;".
QString longScript(int statements)
{
    QString text;
    for (int k = 0; k < statements; ++k)
        text += QStringLiteral("select %1 from t;\n").arg(k);
    return text;
}

QString componentTexts(const SQLParserComponentList &components)
{
    return SQLParserComponent::stringForComponents(components, false, true);
}
} // namespace

TEST_F(SQLEditorTextStorageTest, ReservedWordsAreLookedUpInLowerCase)
{
    struct Case {
        QStringList reserved;
        QString text;
        bool reservedColour;
    };
    const Case cases[] = {
        {{"select", "from"}, "SELECT a FROM t", true},
        {{"select", "from"}, "select a from t", true},
        {{"select", "from"}, "SeLeCt a from t", true},
        {{"SELECT", "FROM"}, "SELECT a FROM t", false}, // a list in upper case matches nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.reserved.join(',').toStdString());
        storage = std::make_unique<SQLEditorTextStorage>();
        storage->setReservedWords(c.reserved);
        load(c.text);
        const QColor expected =
            c.reservedColour ? storage->syntaxReservedColor() : storage->syntaxNormalColor();
        EXPECT_EQ(colorAt(*storage, 0), expected);
        EXPECT_EQ(colorAt(*storage, 9), expected);
        EXPECT_EQ(colorAt(*storage, 7), storage->syntaxNormalColor()); // the column a
    }
}

TEST_F(SQLEditorTextStorageTest, QuotedIdentifiersAreComparedPerDialect)
{
    struct Case {
        bool mySQL;
        QString text;
        bool contextColour;
    };
    const Case cases[] = {
        {false, "\"emp\"", true},   {false, "\"EMP\"", false}, // the default dialect matches case
        {true, "`emp`", true},      {true, "`EMP`", true},     // MySQL compares lower-cased
        {false, "\"dept\"", false}, {false, "\"emp", true},    // no closing quote: the name runs to the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        storage = std::make_unique<SQLEditorTextStorage>();
        storage->setContextWords({"EMP"});
        storage->setDialectForConnectionType(c.mySQL ? "MySQL" : "");
        load(c.text);
        const QColor expected =
            c.contextColour ? storage->syntaxContextColor() : storage->syntaxLiteralColor();
        EXPECT_EQ(colorAt(*storage, 1), expected);
    }
}

TEST_F(SQLEditorTextStorageTest, TheConnectionTypeChoosesTheDialect)
{
    // A PostgreSQL function body is one literal only in the PostgreSQL dialect.
    const QString text = "select $$a;b$$;";
    const struct {
        QString type;
        bool literal;
    } cases[] = {{"PostgreSQL", true}, {"MySQL", false}, {"SQLite", false}, {QString(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        storage = std::make_unique<SQLEditorTextStorage>();
        storage->setDialectForConnectionType(c.type);
        load(text);
        EXPECT_EQ(colorAt(*storage, int(text.indexOf(';'))) == storage->syntaxLiteralColor(), c.literal);
    }
}

TEST_F(SQLEditorTextStorageTest, ComponentsTakeTheirColoursAndMarks)
{
    storage->setReservedWords({"select", "from", "where"});
    storage->setContextWords({"emp"});
    load("select ename -- who\nfrom emp where x = 'a' and y = :p1;\n\n\nselect 1");
    const QString &text = storage->string();
    EXPECT_EQ(colorAt(*storage, int(text.indexOf("ename"))), storage->syntaxNormalColor());
    EXPECT_EQ(colorAt(*storage, int(text.indexOf("-- who"))), storage->syntaxCommentColor());
    EXPECT_EQ(colorAt(*storage, int(text.indexOf("emp "))), storage->syntaxContextColor());
    EXPECT_EQ(colorAt(*storage, int(text.indexOf("'a'"))), storage->syntaxLiteralColor());
    const int parameter = int(text.indexOf(":p1"));
    EXPECT_TRUE(isParameterAt(*storage, parameter));
    EXPECT_TRUE(isParameterAt(*storage, parameter + 2));
    EXPECT_FALSE(isParameterAt(*storage, parameter - 2));

    // "…:p1;" ends line 2; its line feed and the two empty lines form the gap.
    const QTextBlock statementLine = storage->findBlock(parameter);
    EXPECT_TRUE(SQLEditorTextStorage::blockIsInQueryBreak(statementLine));
    EXPECT_TRUE(SQLEditorTextStorage::blockIsInQueryBreak(statementLine.next()));
    EXPECT_TRUE(SQLEditorTextStorage::blockIsInQueryBreak(statementLine.next().next()));
    EXPECT_FALSE(SQLEditorTextStorage::blockIsInQueryBreak(storage->firstBlock())); // a comment's line feed
    EXPECT_FALSE(SQLEditorTextStorage::blockIsInQueryBreak(storage->lastBlock()));
}

TEST_F(SQLEditorTextStorageTest, ColouringOffPaintsNormalAndKeepsMarks)
{
    storage->setReservedWords({"select"});
    load("select :a\n\n\nselect 1");
    ASSERT_TRUE(isParameterAt(*storage, 7));
    storage->setPerformSyntaxColoring(false);
    storage->redrawSyntaxInRange({0, storage->length()}, storage->parsedComponents(), 0);
    for (int i : {0, 7, 17})
        EXPECT_EQ(colorAt(*storage, i), storage->syntaxNormalColor()) << i;
    EXPECT_TRUE(isParameterAt(*storage, 7));
    EXPECT_TRUE(SQLEditorTextStorage::blockIsInQueryBreak(storage->firstBlock().next()));
}

TEST_F(SQLEditorTextStorageTest, ColouringPreferenceIsReadOnUpdate)
{
    storage->setReservedWords({"select"});
    load("select 1");
    ASSERT_EQ(colorAt(*storage, 0), storage->syntaxReservedColor());
    UserDefaults::standard().setObject(false, "performSyntaxColoring");
    UserDefaults::standard().setObject("#123456", "syntaxNormalColor");
    NotificationCenter::defaultCenter().postNotification(Preferences::sqlPreferenceUpdateNotification);
    processEvents();
    EXPECT_FALSE(storage->performSyntaxColoring());
    EXPECT_EQ(colorAt(*storage, 0), QColor("#123456"));
    UserDefaults::standard().setObject(true, "performSyntaxColoring");
    UserDefaults::standard().setObject("#000000", "syntaxNormalColor");
}

TEST_F(SQLEditorTextStorageTest, TypingRecoloursTheEditedLine)
{
    storage->setReservedWords({"select", "from"});
    load("selec a from t\nfrom");
    EXPECT_EQ(colorAt(*storage, 0), storage->syntaxNormalColor());
    insert(5, "t");
    EXPECT_EQ(storage->string(), "select a from t\nfrom");
    EXPECT_EQ(colorAt(*storage, 0), storage->syntaxReservedColor());
    // The rest of the line moved by one character and is coloured where it now stands.
    EXPECT_EQ(colorAt(*storage, 9), storage->syntaxReservedColor());
    EXPECT_EQ(colorAt(*storage, 8), storage->syntaxNormalColor());
    EXPECT_EQ(colorAt(*storage, 7), storage->syntaxNormalColor());
}

// Blanks show no colour, so they join a neighbouring run: the one before them, or the one after them
// at a line's start and after a parameter, whose box must not take them in. Each run a line holds is
// laid out and drawn again at every keystroke in it.
TEST_F(SQLEditorTextStorageTest, BlanksJoinTheirNeighboursRun)
{
    storage->setReservedWords({"select", "from", "where", "and"});
    const struct {
        const char *line;
        int runs;
    } cases[] = {
        {"select a from t", 4}, // "select ", "a ", "from ", "t"
        {"  select a", 2},      // "  select ", "a"
        {"\tfrom t", 2},        // "\tfrom ", "t"
        {"where :p and b", 4},  // "where ", ":p", " and ", "b"
        {"where :p   ", 3},     // "where ", ":p", "   "
        {"where :p :q", 4},     // "where ", ":p", " ", ":q"
        {"   ", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        load("select 1;\n" + line + "\nselect 2;");
        const QTextBlock block = storage->findBlockByNumber(1);
        ASSERT_EQ(block.text(), line);
        EXPECT_EQ(block.layout()->formats().size(), c.runs);
        // Only a parameter's own characters are in its box.
        QString boxed(line.size(), u'.');
        for (int k = 0; k < line.size(); ++k) {
            if (isParameterAt(*storage, block.position() + k))
                boxed[k] = line.at(k);
        }
        QString expected(line.size(), u'.');
        for (int k = 0; k < line.size(); ++k) {
            if (line.at(k) == u':' || (k > 0 && expected.at(k - 1) != u'.' && line.at(k).isLetter()))
                expected[k] = line.at(k);
        }
        EXPECT_EQ(boxed, expected);
    }
    // The words keep their own colours.
    load("  select :p and b");
    EXPECT_EQ(colorAt(*storage, 2), storage->syntaxReservedColor());
    EXPECT_EQ(colorAt(*storage, 12), storage->syntaxReservedColor());
    EXPECT_EQ(colorAt(*storage, 16), storage->syntaxNormalColor());
}

TEST_F(SQLEditorTextStorageTest, AnOpeningQuoteColoursTheRestAsLiteral)
{
    storage->setReservedWords({"select"});
    load("a b\nselect c");
    insert(0, "'");
    ASSERT_EQ(storage->string(), "'a b\nselect c");
    EXPECT_EQ(colorAt(*storage, 7), storage->syntaxLiteralColor());
    QTextCursor cursor(storage.get());
    cursor.setPosition(0);
    cursor.deleteChar();
    EXPECT_EQ(colorAt(*storage, 6), storage->syntaxReservedColor());
}

TEST_F(SQLEditorTextStorageTest, UndoKeepsTheParserInStep)
{
    storage->setReservedWords({"select"});
    load("select 1");
    insert(8, ";\nselect 2");
    storage->undo();
    EXPECT_EQ(storage->string(), "select 1");
    EXPECT_EQ(componentTexts(storage->parsedComponents()), "select 1");
    storage->redo();
    EXPECT_EQ(componentTexts(storage->parsedComponents()), "select 1;\nselect 2");
    EXPECT_EQ(colorAt(*storage, 10), storage->syntaxReservedColor());
}

// What an edit puts into the document reaches the parser as the document holds it, whether it is read
// character by character (a key, an input method's word) or as a whole (a paste).
TEST_F(SQLEditorTextStorageTest, EditsReachTheParserAsTheDocumentHoldsThem)
{
    const struct {
        const char *what;
        QString inserted;
        QString parsed;
    } cases[] = {
        {"a letter", "x", "x"},
        {"a line break", "\n", "\n"},
        {"a paragraph separator", QString(QChar::ParagraphSeparator), "\n"},
        {"CR LF", "\r\n", "\n"},
        {"a line separator (Shift+Return)", QString(QChar::LineSeparator), QString(QChar::LineSeparator)},
        {"a tab", "\t", "\t"},
        {"an emoji (two UTF-16 units)", QString::fromUtf8("\xF0\x9F\x98\x80"),
         QString::fromUtf8("\xF0\x9F\x98\x80")},
        // CR LF becomes one line break in the document: 16 and 17 characters there.
        {"16 characters with breaks", "ab\ncd\r\nef 'gh\nijk", "ab\ncd\nef 'gh\nijk"},
        {"17 characters with breaks", "ab\ncd\r\nef 'gh\nijkl", "ab\ncd\nef 'gh\nijkl"},
        {"a long paste", QString("select 1;\r\n").repeated(40), QString("select 1;\n").repeated(40)},
    };
    for (const auto &edit : cases) {
        SCOPED_TRACE(edit.what);
        load("select 'a' from t;\nselect 2");
        insert(8, edit.inserted);
        const QString expected = "select '" + edit.parsed + "a' from t;\nselect 2";
        EXPECT_EQ(storage->string(), expected);
        EXPECT_EQ(componentTexts(storage->parsedComponentsInRange({0, storage->length()})), expected);
        EXPECT_EQ(storage->toRawText().replace(QChar::ParagraphSeparator, u'\n'), expected);
    }
}

TEST_F(SQLEditorTextStorageTest, EditRoadSkipsIdenticalAndEmptyReplacements)
{
    for (const int size : {100, 101}) {
        SCOPED_TRACE(size);
        const QString text(size, u'x');
        storage->replaceCharactersInRange({0, 0}, text);
        QSignalSpy changes(storage.get(), &QTextDocument::contentsChange);
        storage->replaceCharactersInRange({0, size}, text);
        EXPECT_EQ(changes.count(), size > 100 ? 0 : 1);
        EXPECT_EQ(storage->string(), text);
        storage->replaceCharactersInRange({0, 0}, QString());
        EXPECT_EQ(changes.count(), size > 100 ? 0 : 1);
        storage->replaceCharactersInRange({0, storage->length()}, QString());
    }
}

TEST_F(SQLEditorTextStorageTest, LineCount)
{
    EXPECT_EQ(storage->lineCount(), 1);
    load("a\nb\n");
    EXPECT_EQ(storage->lineCount(), 3);
    EXPECT_EQ(storage->lineNumberForCharacterAtIndex(2), 2);
    EXPECT_EQ(storage->characterIndexForLineNumber(3), 4);
}

TEST_F(SQLEditorTextStorageTest, LineBreaksAreUnified)
{
    const std::pair<QString, QString> cases[] = {
        {"a\r\nb", "a\nb"},           // Windows: one line feed, not a blank line
        {"a\r\n\r\nb", "a\n\nb"},     // a Windows blank line stays one blank line
        {"a\rb\rc", "a\nb\nc"},       // classic Mac
        {"a\n\rb", "a\n\nb"},         // LF CR: two breaks, as every reader of the text counts them
        {"a\r\rb", "a\n\nb"},         // two lone CRs are a blank line
        {"select 1\n", "select 1\n"}, // nothing to do
    };
    for (const auto &[raw, unified] : cases) {
        SCOPED_TRACE(raw.toStdString());
        EXPECT_EQ(SQLEditorTextStorage::generalizeLineBreaks(raw), unified);
    }
    load("select 1\r\nfrom t\r\n\r\nselect 2");
    EXPECT_EQ(storage->string(), "select 1\nfrom t\n\nselect 2");
    TextRange found;
    const auto statement = storage->parsedComponentsBetweenQueryBreaksAtLocation(0, &found);
    EXPECT_EQ(componentTexts(statement), "select 1\nfrom t"); // one statement, not one per line
}

// The editor holds every line break as a line feed; a run sends quoted text and names with the breaks the
// loaded text wrote in them (a dump's value holding CR LF), through edits elsewhere. A break an edit
// replaced, or one typed, is a line feed.
TEST_F(SQLEditorTextStorageTest, QuotedTextRunsWithTheLineBreaksAsWritten)
{
    load(QString("INSERT INTO t VALUES ('a\r\nb', 'c\rd');\r\nSELECT \"x\u2029y\" -- e\r\n;\n"));
    EXPECT_EQ(storage->string(), "INSERT INTO t VALUES ('a\nb', 'c\nd');\nSELECT \"x\ny\" -- e\n;\n");
    const auto asRun = [this] {
        return componentTexts(storage->writtenLineBreaks().componentsAsWritten(
            storage->parsedComponentsInRange({0, storage->length()}), 0));
    };
    // Only quoted text and names carry the breaks as data; elsewhere a break is blank space.
    EXPECT_EQ(asRun(), QString("INSERT INTO t VALUES ('a\r\nb', 'c\rd');\nSELECT \"x\u2029y\" -- e\n;\n"));

    insert(0, "-- typed\n");
    EXPECT_EQ(asRun(), QString("-- typed\nINSERT INTO t VALUES ('a\r\nb', 'c\rd');\nSELECT \"x\u2029y\" -- "
                               "e\n;\n"));
    // The CR of 'c\rd' replaced by a blank typed over it; a new line typed into the first literal.
    QTextCursor cursor(storage.get());
    const int c = int(storage->string().indexOf("c\nd"));
    cursor.setPosition(c + 1);
    cursor.setPosition(c + 2, QTextCursor::KeepAnchor);
    cursor.insertText(" ");
    insert(int(storage->string().indexOf("'a") + 2), "\n");
    EXPECT_EQ(asRun(), QString("-- typed\nINSERT INTO t VALUES ('a\n\r\nb', 'c d');\nSELECT \"x\u2029y\" -- "
                               "e\n;\n"));

    // A text loaded with line feeds alone runs as it is.
    load("SELECT 'a\nb';");
    EXPECT_EQ(asRun(), "SELECT 'a\nb';");
}

TEST_F(SQLEditorTextStorageTest, StatementBetweenBlankLinesAtTheCaret)
{
    load("select 1\nfrom t\n\nselect 2");
    struct Case {
        qint64 caret;
        QString statement;
    };
    const Case cases[] = {
        {0, "select 1\nfrom t"},
        {8, "select 1\nfrom t"},  // just before a line feed: the statement on its left
        {15, "select 1\nfrom t"}, // at the end of its last line
        {17, "select 2"},
        {25, "select 2"}, // the end of the text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caret);
        TextRange found;
        EXPECT_EQ(componentTexts(storage->parsedComponentsBetweenQueryBreaksAtLocation(c.caret, &found)),
                  c.statement);
        EXPECT_EQ(storage->string().mid(found.location, found.length), c.statement);
    }
    load("\nselect 1");
    EXPECT_TRUE(storage->parsedComponentsBetweenQueryBreaksAtLocation(0).isEmpty());
    load("");
    EXPECT_TRUE(storage->parsedComponentsBetweenQueryBreaksAtLocation(0).isEmpty());
}

TEST_F(SQLEditorTextStorageTest, SelectionComponentsAndTheirRange)
{
    load("select a, b from t");
    TextRange extended;
    const auto components = storage->parsedComponentsInRange({7, 4}, &extended);
    EXPECT_EQ(componentTexts(components), "a, b");
    EXPECT_EQ(extended, (TextRange{7, 4}));
    // Without an extended range the touching neighbours stay.
    EXPECT_EQ(componentTexts(storage->parsedComponentsInRange({7, 4})), " a, b ");
}

TEST_F(SQLEditorTextStorageTest, BraceMatching)
{
    struct Case {
        QString text;
        qint64 brace;
        bool answer;
        TextRange partner;
    };
    const TextRange none{-1, 0};
    const Case cases[] = {
        {"(a)", 2, true, {0, 1}},
        {"(a[1)", 4, true, none}, // crossed braces: no partner, the caller
                                  // beeps
        {"a)", 1, true, none},
        {"f((a), [b])", 10, true, {1, 1}},
        {"[a]", 2, true, {0, 1}},
        {"x;(a)", 4, true, {2, 1}},
        {"(a;b)", 4, true, none}, // the opener is in another statement
        {"'a)'", 2, false, none}, // inside a literal
        {"-- a)\nb", 4, false, none},
        {"(a)", 1, false, none}, // no closing brace
        {"(a)", 3, false, none}, // beyond the text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        load(c.text);
        TextRange partner = none;
        EXPECT_EQ(SQLBraceMatch::find(*storage, {c.brace, 1}, &partner), c.answer);
        EXPECT_EQ(partner, c.partner);
    }
}

TEST_F(SQLEditorTextStorageTest, ActiveRangeIsCutAndClearedByTheNextEdit)
{
    load("select 1");
    QSignalSpy display(storage.get(), &SQLEditorTextStorage::needsDisplay);
    storage->markActiveRange({0, 0});
    EXPECT_EQ(display.count(), 0);
    storage->markActiveRange({4, 20});
    EXPECT_EQ(storage->lastMarkedActiveRange(), (TextRange{4, 4}));
    EXPECT_EQ(storage->activeHintColor(), QColor("#e6ffe6"));
    insert(0, "x");
    EXPECT_EQ(storage->lastMarkedActiveRange().length, 0);
    // The clearing is announced over the old mark (the edited line's new colours are announced too).
    ASSERT_GE(display.count(), 2);
    const TextRange cleared = display.at(1).at(0).value<TextRange>();
    EXPECT_LE(cleared.location, 4);
    EXPECT_GE(cleared.end(), 8);
}

TEST_F(SQLEditorTextStorageTest, RedrawsLongerThanTheLimitAreDropped)
{
    QString text;
    while (text.size() < 100100)
        text += "select 1\n";
    for (const qint64 length : {100000, 100001}) {
        SCOPED_TRACE(length);
        storage = std::make_unique<SQLEditorTextStorage>();
        storage->setReservedWords({"select"});
        load(text);
        const int far = int(text.lastIndexOf("select", 99000));
        ASSERT_FALSE(colorAt(*storage, far).isValid()); // only the start is coloured at load
        storage->redrawSyntaxInRange({0, length});
        EXPECT_EQ(colorAt(*storage, far).isValid(), length == 100000);
    }
}

TEST_F(SQLEditorTextStorageTest, WordListsRecolourAfterOneQueuedReparse)
{
    load("select emp");
    EXPECT_EQ(colorAt(*storage, 7), storage->syntaxNormalColor());
    storage->setContextWords({"EMP"});
    storage->setReservedWords({"select"});
    EXPECT_TRUE(storage->fullSyntaxReparsePending());
    processEvents();
    EXPECT_FALSE(storage->fullSyntaxReparsePending());
    EXPECT_EQ(colorAt(*storage, 7), storage->syntaxContextColor());
    EXPECT_EQ(colorAt(*storage, 0), storage->syntaxReservedColor());
}

// A quote that turns the rest of a long text into a literal colours the stretch around it at once and
// what was coloured further on in steps afterwards, while events run; deleting the quote again in the
// middle of that leaves every colour right.
TEST_F(SQLEditorTextStorageTest, ALongRecolouringRunsInStepsAfterTheEdit)
{
    storage->setReservedWords({"select", "from"});
    load(longScript(20000));
    showAll();
    const int far = int(storage->string().lastIndexOf("select"));
    ASSERT_EQ(colorAt(*storage, far), storage->syntaxReservedColor());

    insert(0, "\"");
    EXPECT_EQ(colorAt(*storage, 1), storage->syntaxLiteralColor());
    EXPECT_EQ(colorAt(*storage, far + 1), storage->syntaxReservedColor())
        << "not yet: the edit returns first";
    EXPECT_TRUE(storage->recolouringPending());
    ASSERT_WAIT_FOR(!storage->recolouringPending());
    EXPECT_EQ(colorAt(*storage, far + 1), storage->syntaxLiteralColor());

    // Deleting the quote while the recolouring it caused is still under way.
    insert(0, "'");
    QTextCursor cursor(storage.get());
    cursor.setPosition(0);
    cursor.deleteChar();
    cursor.deleteChar();
    ASSERT_WAIT_FOR(!storage->recolouringPending());
    const int middle = int(storage->string().indexOf("select", storage->length() / 2));
    for (const int at : {0, 10, middle, far})
        EXPECT_EQ(colorAt(*storage, at), storage->syntaxReservedColor()) << at;
}

// New word lists recolour at once what is near the start and, in steps, all that was coloured before.
TEST_F(SQLEditorTextStorageTest, NewWordListsRecolourWhatWasColoured)
{
    load(longScript(20000));
    showAll();
    const int far = int(storage->string().lastIndexOf("select"));
    ASSERT_EQ(colorAt(*storage, far), storage->syntaxNormalColor());
    storage->setReservedWords({"select"});
    processEvents();
    ASSERT_WAIT_FOR(!storage->recolouringPending());
    EXPECT_EQ(colorAt(*storage, far), storage->syntaxReservedColor());
}

// A component is coloured over at most 10000 characters per pass: a pass whose start lies in a longer
// one counts as coloured only up to there, and colouring the range as shown goes on from there.
TEST_F(SQLEditorTextStorageTest, ALongComponentCountsAsColouredOnlyAsFarAsItWasDrawn)
{
    load("/*" + QString(25000, u'x') + "*/ select");
    qint64 offset = 0;
    const SQLParserComponentList components = storage->parsedComponentsInRange({0, 30000}, nullptr, &offset);
    storage->redrawSyntaxInRange({0, 30000}, components, offset);
    EXPECT_EQ(storage->syntaxColouredRange(), (TextRange{0, 10000}));
    EXPECT_FALSE(colorAt(*storage, 15000).isValid());
    storage->redrawSyntaxInRange({0, 30000});
    EXPECT_EQ(colorAt(*storage, 15000), storage->syntaxCommentColor());
    EXPECT_EQ(colorAt(*storage, 25001), storage->syntaxCommentColor());
    EXPECT_EQ(storage->syntaxColouredRange(), (TextRange{0, 30000}));
}

// Typing in a coloured stretch keeps the rest of it coloured: showing it again colours nothing anew.
TEST_F(SQLEditorTextStorageTest, ColouredStretchesSurviveEditsAroundThem)
{
    storage->setReservedWords({"select"});
    load(longScript(3000));
    showAll();
    insert(30000, "x");
    const TextRange coloured = storage->syntaxColouredRange();
    EXPECT_EQ(coloured, (TextRange{0, storage->length()}));
    EXPECT_FALSE(storage->recolouringPending());
}

namespace
{
// One letter per character for its colour as shown (n normal, r reserved, l literal, c comment, o other,
// - none; a line feed shows none, whatever it holds: /) and one per line for its blank-line mark: two
// storages holding the same text compare as strings.
QString colourMap(const SQLEditorTextStorage &storage)
{
    QString map = EditorTestSupport::colourMap(storage, 0, storage.length());
    map += u'|';
    for (QTextBlock block = storage.begin(); block.isValid(); block = block.next())
        map += SQLEditorTextStorage::blockIsInQueryBreak(block) ? u'b' : u'.';
    return map;
}

// Where two colour maps first differ, for a readable failure.
std::string firstDifference(const QString &actual, const QString &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("first difference at %1: «%2» against «%3»")
        .arg(at)
        .arg(actual.mid(at, 40), expected.mid(at, 40))
        .toStdString();
}
} // namespace

// An opener typed in the middle of a long, wholly coloured text turns what follows into a literal or a
// comment, or a quote pairing with a later one turns the rest inside out; closing it turns it back, and
// so does deleting both. However the reparse and the recolouring in steps go about it, once settled
// the colours equal those of the same text loaded and coloured anew.
TEST_F(SQLEditorTextStorageTest, OpenersInALongTextSettleToTheColoursOfAFreshParse)
{
    struct Case {
        const char *connectionType;
        QString opener;
        QString closer;
    };
    const Case cases[] = {
        {"", "'", "'"},      {"", "\"", "\""},           {"", "/*", "*/"},
        {"", "--", "\n"},    {"PostgreSQL", "$$", "$$"}, {"PostgreSQL", "'", "'"},
        {"MySQL", "`", "`"}, {"MySQL", "'", "'"},        {"SQLite", "[", "]"},
    };
    QString script;
    for (int k = 0; k < 1500; ++k) {
        script += QStringLiteral("select 'it''s %1', \"c\", `q` from t -- it's\n"
                                 "/* don't */ where $$x$$ = [y] ;\n")
                      .arg(k);
        if (k % 7 == 0)
            script += u'\n';
    }
    const auto settledLike = [&](const Case &c, const QString &text) {
        processEvents();
        ASSERT_WAIT_FOR(!storage->recolouringPending());
        ASSERT_EQ(storage->string(), text);
        SQLEditorTextStorage fresh;
        fresh.setReservedWords({"select", "from", "where"});
        fresh.setDialectForConnectionType(c.connectionType);
        fresh.replaceContents(text);
        processEvents();
        for (qint64 at = 0; at < fresh.length(); at += 50000)
            fresh.redrawSyntaxInRange({at, std::min<qint64>(50000, fresh.length() - at)});
        const QString actual = colourMap(*storage), expected = colourMap(fresh);
        EXPECT_TRUE(actual == expected)
            << c.connectionType << " " << c.opener.toStdString() << ": " << firstDifference(actual, expected);
    };
    for (const Case &c : cases) {
        storage = std::make_unique<SQLEditorTextStorage>();
        storage->setReservedWords({"select", "from", "where"});
        storage->setDialectForConnectionType(c.connectionType);
        load(script);
        showAll();
        const int middle = int(script.indexOf(u'\n', script.size() / 2)) + 1;
        QString text = script;

        insert(middle, c.opener);
        text.insert(middle, c.opener);
        settledLike(c, text);

        const int closing = middle + int(c.opener.size()) + 12;
        insert(closing, c.closer);
        text.insert(closing, c.closer);
        settledLike(c, text);

        QTextCursor cursor(storage.get());
        cursor.setPosition(closing);
        cursor.setPosition(closing + int(c.closer.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setPosition(middle);
        cursor.setPosition(middle + int(c.opener.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        settledLike(c, script);
    }
}

// A quote typed in the middle of a long script is scanned at once only a screenful past the caret. What
// the editor asks right after it, before any idle time, must come from the whole text as it now is:
// the statements a whole-script run sends (and the place an error message points to in the last), the
// statement and the blank-line block around a place far below (run without a selection, completion),
// and the line of that place.
TEST_F(SQLEditorTextStorageTest, QuestionsRightAfterAQuoteSeeTheWholeTextAsItNowIs)
{
    struct Case {
        const char *connectionType;
        QString quote;
    };
    const Case cases[] = {{"", "'"},      {"", "\""},      {"PostgreSQL", "'"}, {"PostgreSQL", "$$"},
                          {"MySQL", "'"}, {"MySQL", "\""}, {"SQLite", "'"},     {"SQLite", "["}};
    QString script;
    for (int k = 0; k < 2500; ++k) {
        script += QStringLiteral("select 'it''s %1;', \"c\" from t where a = :p;\n").arg(k);
        if (k % 9 == 0)
            script += QStringLiteral("\n-- block %1\n").arg(k);
        if (k % 500 == 0)
            script +=
                QStringLiteral("DELIMITER //\ncreate procedure p%1() begin select 1; end //\nDELIMITER ;\n"
                               "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nselect 'c:\\';\nSET sql_mode = '';\n")
                    .arg(k);
    }
    for (const Case &c : cases) {
        const int middle = int(script.indexOf(u'\n', script.size() / 2)) + 1;
        const QString text = QString(script).insert(middle, c.quote);
        SQLEditorTextStorage fresh;
        fresh.setDialectForConnectionType(c.connectionType);
        fresh.replaceContents(text);
        const qint64 below = text.size() - 200;
        const std::string name = std::string(c.connectionType) + " " + c.quote.toStdString();
        // Each question is asked first thing after the quote.
        const auto typeQuote = [&] {
            storage = std::make_unique<SQLEditorTextStorage>();
            storage->setDialectForConnectionType(c.connectionType);
            load(script);
            insert(middle, c.quote);
            ASSERT_EQ(storage->string(), text);
        };

        typeQuote();
        TextRange statement, wantedStatement, block, wantedBlock;
        EXPECT_EQ(
            componentTexts(storage->parsedComponentsBetweenQuerySeparatorsAroundLocation(below, &statement)),
            componentTexts(
                fresh.parsedComponentsBetweenQuerySeparatorsAroundLocation(below, &wantedStatement)))
            << name;
        EXPECT_EQ(statement, wantedStatement) << name;
        typeQuote();
        EXPECT_EQ(componentTexts(storage->parsedComponentsBetweenQueryBreaksAtLocation(below, &block)),
                  componentTexts(fresh.parsedComponentsBetweenQueryBreaksAtLocation(below, &wantedBlock)))
            << name;
        EXPECT_EQ(block, wantedBlock) << name;
        typeQuote();
        EXPECT_EQ(storage->lineNumberForCharacterAtIndex(below), fresh.lineNumberForCharacterAtIndex(below))
            << name;

        typeQuote();
        const SQLStatementList statements = SQLStatements::split(storage->parsedComponents());
        const SQLStatementList wanted = SQLStatements::split(fresh.parsedComponents());
        ASSERT_EQ(statements.size(), wanted.size()) << name;
        for (qsizetype k = 0; k < statements.size(); ++k)
            ASSERT_EQ(componentTexts(statements[k]), componentTexts(wanted[k])) << name << " statement " << k;
        const QString error = QStringLiteral("ERROR: syntax error at or near \"t\"\n  Position: 40");
        EXPECT_EQ(SQLErrorPosition::locate(statements.back(), error),
                  SQLErrorPosition::locate(wanted.back(), error))
            << name;
    }
}

// A key's line is laid out once, with its new colours: when the layout announces the line, it already
// shows them.
TEST_F(SQLEditorTextStorageTest, AKeysLineIsAnnouncedWithItsNewColours)
{
    storage->setReservedWords({"select", "from"});
    load("selec a from t\nfrom");
    showAll();
    QString announced;
    int announcements = 0;
    QObject::connect(
        storage->documentLayout(), &QAbstractTextDocumentLayout::updateBlock, [&](const QTextBlock &line) {
            ++announcements;
            announced =
                EditorTestSupport::colourMap(*storage, line.position(), line.position() + line.length() - 1);
        });
    insert(5, "t");
    ASSERT_EQ(storage->string(), "select a from t\nfrom");
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(announced, "rrrrrrrnnrrrrrn");
    EXPECT_EQ(EditorTestSupport::colourMap(*storage, 0, 15), announced);
}

// Typing inside a block comment over a blank line recolours only the edited line while the comment
// keeps its ends; when they move (a closer typed into it, or undone), the rest follows. After each
// edit every line's colours and blank-line marks equal those of the same text parsed afresh.
TEST_F(SQLEditorTextStorageTest, EditsInsideACommentKeepTheColoursOfAllItsLines)
{
    const QStringList reserved{"select", "from"};
    storage->setReservedWords(reserved);
    load("select 1;\n\n/* first line\n\n   select inside\n   last */\nselect 2 from t;\n\nselect 3;");
    showAll();
    const auto expectLikeAFreshParse = [&] {
        processEvents();
        ASSERT_WAIT_FOR(!storage->recolouringPending());
        SQLEditorTextStorage fresh;
        fresh.setReservedWords(reserved);
        fresh.replaceContents(storage->string());
        processEvents();
        fresh.redrawSyntaxInRange({0, fresh.length()});
        const QString actual = colourMap(*storage), expected = colourMap(fresh);
        EXPECT_TRUE(actual == expected) << storage->string().toStdString() << "\n"
                                        << firstDifference(actual, expected);
    };
    const auto at = [&](const char *anchor) { return int(storage->string().indexOf(QLatin1String(anchor))); };
    const struct {
        const char *name;
        std::function<void()> edit;
    } steps[] = {
        {"letters typed in its first line", [&] { insert(at("line"), "abc"); }},
        {"a letter typed on its blank line", [&] { insert(at("\n   select"), "x"); }},
        {"a letter deleted",
         [&] {
             QTextCursor cursor(storage.get());
             cursor.setPosition(at("inside"));
             cursor.deleteChar();
         }},
        {"a line break typed in it", [&] { insert(at("last"), "\n"); }},
        {"a closer typed into it", [&] { insert(at("abcline"), "*/"); }},
        {"the closer undone", [&] { storage->undo(); }},
        {"the line break undone", [&] { storage->undo(); }},
        {"the opener deleted",
         [&] {
             QTextCursor cursor(storage.get());
             cursor.setPosition(at("/* first"));
             cursor.deleteChar();
         }},
        {"the opener typed again", [&] { insert(at("* first"), "/"); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        expectLikeAFreshParse();
    }
}
