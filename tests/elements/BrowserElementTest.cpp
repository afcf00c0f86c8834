// Browser elements: identifiers, clones, comparisons and the archive.
#include "elements/BrowserElement.h"
#include "elements/SqlBrowserElement.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

namespace
{
// The test writes its own expected strings with this separator, so the format is fixed here apart
// from the code under test.
const QString sep = "^!^!";

// Prepends the version-1 tag to the fields and joins them all with sep. For example,
// {"EMP","HR","TABLE","(null)","0"} gives BrowserElementV1^!^!EMP^!^!HR^!^!TABLE^!^!(null)^!^!0.
QString identifier(const QStringList &fields)
{
    return (QStringList{"BrowserElementV1"} + fields).join(sep);
}
} // namespace

TEST(BrowserElementTest, IdentifiersRoundTrip)
{
    struct Case {
        const char *what;
        BrowserElementPtr element;
        QString identifier;
    };
    // Fields are name, schema, type, subtype and browser type, and a missing subtype is written as
    // "(null)". A SqlBrowserElement made from "main" writes "SQL Statement" as its name, "main" as
    // its schema, "SQL Statement result" as its type and 9 as its browser type.
    const Case cases[] = {
        {"table without subtype", std::make_shared<BrowserElement>("EMP", "HR", "TABLE", 0),
         identifier({"EMP", "HR", "TABLE", "(null)", "0"})},
        {"synonym keeps its subtype", std::make_shared<BrowserElement>("S", "HR", "SYNONYM", 8, "view"),
         identifier({"S", "HR", "SYNONYM", "view", "8"})},
        {"other type", std::make_shared<BrowserElement>("x", "public", "WHATEVER", -1),
         identifier({"x", "public", "WHATEVER", "(null)", "-1"})},
        {"name that is the placeholder", std::make_shared<BrowserElement>("(null)", "HR", "TABLE", 0),
         identifier({"(null)", "HR", "TABLE", "(null)", "0"})},
        {"statement result", std::make_shared<SqlBrowserElement>("main"),
         identifier({"SQL Statement", "main", "SQL Statement result", "(null)", "9"})},
    };
    // Each case checks both directions: writing gives the expected string, and reading it back
    // restores every field. The element that is read is neither a history nor a favourite item.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.element->serializableIdentifier(), c.identifier);
        const BrowserElementPtr read = BrowserElement::elementForIdentifier(c.identifier);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name(), c.element->name());
        EXPECT_EQ(read->schema(), c.element->schema());
        EXPECT_EQ(read->type(), c.element->type());
        // QString treats null and empty as equal, so a separate check shows that a missing subtype
        // comes back null and not empty.
        EXPECT_EQ(read->subtype().isNull(), c.element->subtype().isNull());
        EXPECT_EQ(read->subtype(), c.element->subtype());
        EXPECT_EQ(read->browserType(), c.element->browserType());
        EXPECT_FALSE(read->historyItem());
        EXPECT_FALSE(read->favoriteItem());
        // Writing the element that was read must give the same string again.
        EXPECT_EQ(read->serializableIdentifier(), c.identifier);
    }
    // Only the subtype position turns the placeholder back into nothing.
    EXPECT_EQ(
        BrowserElement::elementForIdentifier(identifier({"(null)", "HR", "TABLE", "(null)", "0"}))->name(),
        "(null)");
}

TEST(BrowserElementTest, UnreadableIdentifiersGiveNoElement)
{
    // An unknown version tag gives no element, and so does an empty string.
    EXPECT_FALSE(
        BrowserElement::elementForIdentifier("BrowserElementV9^!^!EMP^!^!HR^!^!TABLE^!^!(null)^!^!0"));
    EXPECT_FALSE(BrowserElement::elementForIdentifier(""));
    // A name holding the separator gives seven parts: not an element rather than a wrong one.
    EXPECT_FALSE(BrowserElement::elementForIdentifier(identifier({"A^!^!B", "HR", "TABLE", "(null)", "0"})));
    // The browser type field does not reject an identifier: "7x" gives 7 from its leading digits,
    // and "x" gives 0.
    EXPECT_EQ(
        BrowserElement::elementForIdentifier(identifier({"E", "S", "T", "(null)", "7x"}))->browserType(), 7);
    EXPECT_EQ(BrowserElement::elementForIdentifier(identifier({"E", "S", "T", "(null)", "x"}))->browserType(),
              0);
    // This reads the same format as elementForIdentifier and marks the result as a favourite, and
    // a string that cannot be read still gives nothing.
    const BrowserElementPtr favourite =
        BrowserElement::favouriteElementForIdentifier(identifier({"E", "S", "TABLE", "(null)", "0"}));
    ASSERT_TRUE(favourite);
    EXPECT_TRUE(favourite->favoriteItem());
    EXPECT_FALSE(BrowserElement::favouriteElementForIdentifier("nonsense"));
}

// An element switches to the V2 form when a field holds "^!^!" or ends in "^!". Fields with
// backslashes also come through unchanged.
TEST(BrowserElementTest, FieldsHoldingTheSeparatorSurviveInTheEscapedForm)
{
    const QList<std::shared_ptr<BrowserElement>> elements = {
        std::make_shared<BrowserElement>("A^!^!B", "HR", "TABLE", 0),
        std::make_shared<BrowserElement>("ends^!", "we^!^!ird\\", "SYNONYM", 8, "view^!^!"),
        std::make_shared<BrowserElement>("^!^!", "\\^!^!", "TABLE", 0),
        // A field ending in the separator's first half forms a separator with the next one.
        std::make_shared<BrowserElement>("x^!", "HR", "TABLE", 0),
        std::make_shared<BrowserElement>("EMP", "hr^!", "TABLE", 0),
        std::make_shared<BrowserElement>("S", "HR", "SYNONYM", 8, "view^!"),
        std::make_shared<BrowserElement>("^!", "HR", "TABLE", 0),
    };
    for (const auto &element : elements) {
        const QString identifier = element->serializableIdentifier();
        SCOPED_TRACE(identifier.toStdString());
        // Every element here must carry the V2 tag and still read back field for field.
        EXPECT_TRUE(identifier.startsWith("BrowserElementV2" + sep));
        const BrowserElementPtr read = BrowserElement::elementForIdentifier(identifier);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name(), element->name());
        EXPECT_EQ(read->schema(), element->schema());
        EXPECT_EQ(read->type(), element->type());
        EXPECT_EQ(read->subtype(), element->subtype());
        EXPECT_EQ(read->browserType(), element->browserType());
    }
    // Ordinary names keep the first form, which earlier versions read.
    for (const char *name : {"A^!B", "^!x", "x^", "!x!"})
        EXPECT_TRUE(
            BrowserElement(name, "HR", "TABLE", 0).serializableIdentifier().startsWith("BrowserElementV1"))
            << name;
}

TEST(BrowserElementTest, ClonesForHistoryAndFavourites)
{
    auto element = std::make_shared<BrowserElement>("EMP", "HR", "TABLE", 0);
    element->setOptions({{"query", "x"}});
    // The history clone is a new object, marked as history and not as favourite, and it drops the
    // options of the original.
    const BrowserElementPtr history = element->cloneForHistory(element);
    ASSERT_NE(history, element);
    EXPECT_TRUE(history->historyItem());
    EXPECT_FALSE(history->favoriteItem());
    EXPECT_TRUE(history->options().isEmpty());
    // Cloning something that already has the wanted mark returns the same pointer, for history and
    // for favourites alike.
    EXPECT_EQ(history->cloneForHistory(history), history);

    const BrowserElementPtr favourite = history->cloneForFavorite(history);
    EXPECT_NE(favourite, history);
    EXPECT_TRUE(favourite->favoriteItem());
    EXPECT_FALSE(favourite->historyItem());
    EXPECT_EQ(favourite->cloneForFavorite(favourite), favourite);
    // A favourite cloned for history loses its favourite mark, so the two marks never combine.
    const BrowserElementPtr historyOfFavourite = favourite->cloneForHistory(favourite);
    EXPECT_TRUE(historyOfFavourite->historyItem());
    EXPECT_FALSE(historyOfFavourite->favoriteItem());

    // A statement element cloned for history comes back as a plain BrowserElement, but it keeps
    // StatementResult as its browser type.
    auto statement = std::make_shared<SqlBrowserElement>("main", "SELECT 1", 0.5);
    const BrowserElementPtr plain = statement->cloneForHistory(statement);
    EXPECT_EQ(dynamic_cast<SqlBrowserElement *>(plain.get()), nullptr);
    EXPECT_EQ(plain->browserType(), BrowserElement::StatementResult);
}

TEST(BrowserElementTest, ComparesDatabaseObjectsExactly)
{
    const BrowserElement emp("EMP", "HR", "TABLE", 0);
    // Name, schema and type are compared exactly and by case, and the browser type (0 against 1)
    // is ignored.
    EXPECT_TRUE(emp.isSameDatabaseElement(BrowserElement("EMP", "HR", "TABLE", 1)));
    EXPECT_FALSE(emp.isSameDatabaseElement(BrowserElement("emp", "HR", "TABLE", 0)));
    EXPECT_FALSE(emp.isSameDatabaseElement(BrowserElement("EMP", "hr", "TABLE", 0)));
    EXPECT_FALSE(emp.isSameDatabaseElement(BrowserElement("EMP", "HR", "VIEW", 0)));
    const BrowserElement noSchema("EMP", QString(), "TABLE", 0);
    // An element with a null schema does not match even itself.
    EXPECT_FALSE(noSchema.isSameDatabaseElement(noSchema));
    // compare puts "B" before "a".
    EXPECT_LT(BrowserElement("B", "", "", 0).compare(BrowserElement("a", "", "", 0)), 0);
    // Only listed type strings map to View, so "MATERIALIZED VIEW" falls to Other.
    EXPECT_EQ(BrowserElement::browserTypeForType("SYSTEM VIEW"), BrowserElement::View);
    EXPECT_EQ(BrowserElement::browserTypeForType("MATERIALIZED VIEW"), BrowserElement::Other);
}

TEST(BrowserElementTest, ArchiveKeepsTheFiveFields)
{
    SqlBrowserElement element("main", "SELECT 1", 2.5);
    element.setSubtype("sub");
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        element.encode(out);
    }
    QDataStream in(data);
    const BrowserElementPtr read = BrowserElement::decode(in);
    ASSERT_TRUE(read);
    // The identifier holds all five fields, the subtype set above included, so equal identifiers
    // show that the archive kept them.
    EXPECT_EQ(read->serializableIdentifier(), element.serializableIdentifier());

    // Bytes that are not an archived element decode to nothing.
    QByteArray garbage("not an element");
    QDataStream bad(garbage);
    EXPECT_FALSE(BrowserElement::decode(bad));
}
