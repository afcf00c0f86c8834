// Colours written into the lines' layout formats of a plain document: what a replacing and an
// overlaying write leave on each character, and which lines they report as changed.
#include "editor/LineColourFormats.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace
{

// The property key for the parameter mark; every apply call passes it, and at() reads the same key
// back.
constexpr int parameterProperty = QTextFormat::UserProperty + 7;

class LineColourFormatsTest : public ::testing::Test
{
protected:
    LineColourFormatsTest()
    {
        // A document layout is set so that each line's layout() holds the format ranges that the
        // writes put there.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        // There are four lines: "select :p" at 0–8 with its line feed at 9, "from t" at 10–15 with
        // its line feed at 16, an empty line at 17, and "where x" from 18. Every span below is
        // placed against these offsets.
        document.setPlainText("select :p\nfrom t\n\nwhere x");
    }

    // The colour and parameter mark on one character; an invalid colour where none was written.
    std::pair<QColor, bool> at(int position) const
    {
        const QTextBlock block = document.findBlock(position);
        // Ranges are offsets within the line, so the position is made relative to the line's start
        // before the check.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            const int offset = position - block.position();
            if (offset >= range.start && offset < range.start + range.length)
                return {range.format.foreground().color(), range.format.boolProperty(parameterProperty)};
        }
        return {QColor(), false};
    }
    // Counts the format ranges on the line that holds the position. The tests use it to see that
    // touching spans with equal formats became one range.
    qsizetype rangesInLine(int position) const
    {
        return document.findBlock(position).layout()->formats().size();
    }

    QTextDocument document;
};

} // namespace

TEST_F(LineColourFormatsTest, ReplacingSpansOverLinesTakeThePlaceOfWhatWasThere)
{
    // The spans are blue over "select", green and marked over ":p", and red over "from". The true
    // argument asks for a replacing write.
    const TextRange first = LineColourFormats::apply(
        document, {{0, 6, Qt::blue, false}, {7, 2, Qt::green, true}, {10, 4, Qt::red, false}}, true,
        parameterProperty);
    EXPECT_EQ(first.location, 0);
    EXPECT_EQ(first.length, 17) << "the two lines written, each with its line feed";
    EXPECT_EQ(at(0), std::make_pair(QColor(Qt::blue), false));
    EXPECT_EQ(at(8), std::make_pair(QColor(Qt::green), true));
    EXPECT_EQ(at(6).first, QColor()) << "the blank between was not written";
    EXPECT_EQ(at(10), std::make_pair(QColor(Qt::red), false));

    // A span over a line break leaves the line feed unformatted and reaches the next line.
    const TextRange second =
        LineColourFormats::apply(document, {{3, 9, Qt::black, false}}, true, parameterProperty);
    // The span covers 3 through 11, which crosses the line feed at 9, so the first line is
    // reported as changed from 0.
    EXPECT_EQ(second.location, 0);
    EXPECT_EQ(at(3), std::make_pair(QColor(Qt::black), false));
    EXPECT_EQ(at(8), std::make_pair(QColor(Qt::black), false)) << "the parameter mark is replaced";
    EXPECT_EQ(at(11), std::make_pair(QColor(Qt::black), false));
    // The span stops at 11, so "om" at 12 and 13 keeps the red of the first write.
    EXPECT_EQ(at(12).first, QColor(Qt::red));
    EXPECT_EQ(at(0).first, QColor(Qt::blue));
}

TEST_F(LineColourFormatsTest, OverlayingChangesOnlyTheForegroundAndKeepsParameterMarks)
{
    // The mark is put on ":p" with a replacing write first, so the overlay below has a mark to
    // keep.
    LineColourFormats::apply(document, {{7, 2, Qt::green, true}}, true, parameterProperty);
    LineColourFormats::apply(document, {{0, 9, Qt::gray, false}}, false, parameterProperty);
    EXPECT_EQ(at(0), std::make_pair(QColor(Qt::gray), false));
    EXPECT_EQ(at(8), std::make_pair(QColor(Qt::gray), true));
}

TEST_F(LineColourFormatsTest, WritesThatChangeNothingReportNothingAndJoinTouchingRanges)
{
    LineColourFormats::apply(document, {{0, 3, Qt::blue, false}, {3, 3, Qt::blue, false}}, true,
                             parameterProperty);
    EXPECT_EQ(rangesInLine(0), 1) << "touching ranges of one format are joined";
    const TextRange again =
        LineColourFormats::apply(document, {{0, 6, Qt::blue, false}}, true, parameterProperty);
    // Blue already covers 0–5 as a single range, so writing it again changes no line.
    EXPECT_EQ(again.length, 0);
    EXPECT_EQ(LineColourFormats::apply(document, {}, true, parameterProperty).length, 0);
    // Position 17 is the empty third line, and its only character is its line feed.
    const TextRange empty =
        LineColourFormats::apply(document, {{17, 1, Qt::blue, false}}, true, parameterProperty);
    EXPECT_EQ(empty.length, 0) << "an empty line has no character to colour";
}
