// Which colour a component shows: words looked up in the connection's lists without regard to case,
// quoted names by case where the dialect says so, and words longer than any listed one.
#include "EditorTestSupport.h"

#include "editor/SyntaxColours.h"
#include "sql/SQLTextBuffer.h"

#include <gtest/gtest.h>

TEST(SyntaxColours, ComponentsTakeTheColourOfTheirKindAndListedWords)
{
    // Each kind gets a different colour, so each expected colour shows which branch chose it.
    SyntaxColours colours;
    colours.normal = Qt::black;
    colours.reserved = Qt::blue;
    colours.context = Qt::darkGreen;
    colours.literal = Qt::red;
    colours.comment = Qt::gray;
    // The setters return true when the list changes.
    ASSERT_TRUE(colours.setReservedWords({"select", "from"}));
    ASSERT_TRUE(colours.setContextWords({"Orders", "ÄPFEL"}));
    EXPECT_FALSE(colours.setReservedWords({"select", "from"})) << "the same list changes nothing";
    EXPECT_FALSE(colours.setContextWords({"Orders", "ÄPFEL"}));

    using C = SQLParserComponent;
    // Unquoted identifiers match listed words in any case, including "äpfel" against "ÄPFEL".
    // "selected" and "selectfromorders" are longer than every listed word and stay normal. Quoted
    // identifiers are looked up without their quotes, even with no closing quote, and match
    // context words. With matchCase on, "ORDERS" misses "Orders" and takes the literal colour, and
    // a quoted reserved word is also literal.
    const struct {
        QString text;
        quint64 type;
        bool matchCase;
        QColor colour;
    } cases[] = {
        {"SeLeCt", C::Identifier, false, Qt::blue},
        {"ORDERS", C::Identifier, false, Qt::darkGreen},
        {"äpfel", C::Identifier, false, Qt::darkGreen},
        {"selected", C::Identifier, false, Qt::black},
        {"selectfromorders", C::Identifier, false, Qt::black},
        {"\"orders\"", C::QuotedIdentifier, false, Qt::darkGreen},
        {"\"ORDERS\"", C::QuotedIdentifier, true, Qt::red},
        {"\"orders", C::QuotedIdentifier, false, Qt::darkGreen},
        {"\"select\"", C::QuotedIdentifier, false, Qt::red},
        {"'select'", C::Literal, false, Qt::red},
        {"-- from", C::Comment, false, Qt::gray},
        {"(", C::None, false, Qt::black},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SQLTextBuffer text;
        // The "x " prefix puts the component at offset 2, which is the start given to colourFor
        // together with the component's length and kind.
        text.assign("x " + c.text);
        EXPECT_EQ(colours.colourFor({2, c.text.size(), c.type}, text, c.matchCase), c.colour);
    }
}
