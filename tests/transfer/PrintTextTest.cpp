// Line cutting of printed scripts, cells and header values.
#include "transfer/PrintText.h"
#include "transfer/PrintColouredText.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace
{

// Builds a string of count copies of c, so that lines land exactly on or just past each cut limit.
QString repeated(QChar c, int count)
{
    return QString(count, c);
}

TEST(PrintTextTest, ScriptLinesAreCutAtTheLastSpaceWithin160Characters)
{
    // Each case names its line and lists, in order, the piece lengths that breakUpSentence must
    // return.
    struct Case {
        const char *name;
        QString line;
        QList<int> pieceLengths;
    };
    const QString spaced = repeated('a', 100) + " " + repeated('b', 60); // 161 characters
    const std::vector<Case> cases{
        {"short line stays whole", repeated('x', 160), {160}},
        {"space at 100: 100 and 61 starting with it", spaced, {100, 61}},
        {"no space: every 160", repeated('x', 400), {160, 160, 80}},
        {"space only at 0 counts as none", " " + repeated('x', 200), {160, 41}},
    };
    // For the spaced line, the last space within 160 characters is at index 100. The first piece
    // is therefore 100 characters, and the second is the remaining 61, starting with that space.
    // The join check proves that no character is dropped or added at a cut.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pieces = PrintText::breakUpSentence(c.line);
        QList<int> lengths;
        for (const QString &piece : pieces)
            lengths << int(piece.size());
        EXPECT_EQ(lengths, c.pieceLengths);
        EXPECT_EQ(pieces.join(QString()), c.line) << "nothing of the line is lost";
    }
    // The space itself moves to the second piece instead of ending the first, so joining the
    // pieces restores the line exactly.
    EXPECT_TRUE(PrintText::breakUpSentence(spaced).at(1).startsWith(' '));
}

TEST(PrintTextTest, AScriptSplitsAtNewlinesAndAnEmptyOneHasNoLines)
{
    // An empty script gives no lines at all, not one empty line. A blank line between statements
    // is kept, and so is a trailing newline, which yields a final empty line.
    EXPECT_TRUE(PrintText::breakUpScript(QString()).isEmpty());
    EXPECT_EQ(PrintText::breakUpScript("select 1\n\nfrom t\n"), QStringList({"select 1", "", "from t", ""}));
}

TEST(PrintTextTest, CellValuesWrapAt80WithoutLosingCharacters)
{
    // 200 characters in words of 9 and a space: every line ends at the last space before 80.
    QString words;
    // Appends the ten characters "abcdefghi " twenty times, giving exactly 200 characters that end
    // in a space. Eight words fill 80 characters, so the wrap gives lines of 8, 8 and 4 words.
    while (words.size() < 200)
        words += "abcdefghi ";
    words = words.left(200);
    const QStringList lines = PrintText::breakUpMaxWidth(words).split('\n');
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 80);
    // Joining with one space equals the trimmed text, so each cut consumed exactly one space and
    // the trailing space was dropped.
    EXPECT_EQ(lines.join(' '), words.trimmed());

    // Without spaces the character at the cut stays on the next line.
    const QString solid = repeated('a', 80) + "Z" + repeated('b', 10);
    // The first 80 characters form line one, and the 81st character, Z, starts line two.
    EXPECT_EQ(PrintText::breakUpMaxWidth(solid), repeated('a', 80) + "\nZ" + repeated('b', 10));
    // Spaces around each line are trimmed, and newlines already in the value are kept.
    EXPECT_EQ(PrintText::breakUpMaxWidth("  padded \n  second  "), "padded\nsecond");
}

TEST(PrintTextTest, HeaderValuesWrapAt40AndAreCutAfterEightLines)
{
    // Ten short lines, so any cut comes from the line count, not the width.
    QStringList tenLines;
    for (int i = 1; i <= 10; ++i)
        tenLines << QString("line %1").arg(i);
    const QString filter = tenLines.join('\n');

    // With true as the second argument, eight lines remain and the last ends in an ellipsis
    // marking the lost ones. With false, all ten come back.
    const QStringList cut = PrintText::breakUpMaxHeaderWidthAndHeight(filter, true).split('\n');
    ASSERT_EQ(cut.size(), 8);
    EXPECT_EQ(cut.last(), "line 8…");
    EXPECT_EQ(PrintText::breakUpMaxHeaderWidthAndHeight(filter, false).split('\n').size(), 10);
    // Exactly eight lines lose nothing, so they get no "...".
    EXPECT_FALSE(
        PrintText::breakUpMaxHeaderWidthAndHeight(tenLines.mid(0, 8).join('\n'), true).contains("…"));

    // A single 54-character statement must come back in pieces of at most 40 characters.
    const QStringList wrapped = PrintText::breakUpMaxHeaderWidthAndHeight(
                                    "select id, name, amount from orders where amount > 100", false)
                                    .split('\n');
    for (const QString &line : wrapped)
        EXPECT_LE(line.size(), 40);
}

TEST(PrintTextTest, LongColumnNamesAreShortened)
{
    // Thirty characters is the longest name kept whole. At 31 the name becomes 27 characters plus
    // an ellipsis, 28 in all.
    EXPECT_EQ(PrintText::shortenedColumnName(repeated('c', 30)), repeated('c', 30));
    EXPECT_EQ(PrintText::shortenedColumnName(repeated('c', 31)), repeated('c', 27) + "…");
}

} // namespace

namespace
{

TEST(PrintColouredTextTest, ColoursFollowTheirTextAcrossACutLine)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    // The first paragraph is 150 plain, 20 red and 30 plain characters with no space, so it is cut
    // at 160. The red run covers positions 150 to 159 of line one, and its remaining 10 characters
    // open line two at position 0.
    cursor.insertText(QString(150, 'a'));
    cursor.insertText(QString(20, 'r'), red);
    // Passing an empty format keeps the text after the red characters from continuing in red.
    cursor.insertText(QString(30, 'b') + "\nselect", QTextCharFormat());
    const QList<PrintColouredLine> lines = PrintColouredText::lines(document);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).text.size(), 160);
    ASSERT_EQ(lines.at(0).runs.size(), 1);
    EXPECT_EQ(lines.at(0).runs.at(0).start, 150);
    EXPECT_EQ(lines.at(0).runs.at(0).length, 10);
    ASSERT_EQ(lines.at(1).runs.size(), 1);
    EXPECT_EQ(lines.at(1).runs.at(0).start, 0);
    EXPECT_EQ(lines.at(1).runs.at(0).length, 10);
    EXPECT_EQ(lines.at(1).runs.at(0).color, QColor(Qt::red));
    // The second paragraph becomes its own line, and as plain text it has no coloured runs.
    EXPECT_EQ(lines.at(2).text, "select");
    EXPECT_TRUE(lines.at(2).runs.isEmpty());
    // An empty document yields no lines at all.
    EXPECT_TRUE(PrintColouredText::lines(QTextDocument()).isEmpty());
}

} // namespace
