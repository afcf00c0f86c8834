// Filter values: the archive round trip and the drag token's text.
#include "resultset/Filter.h"
#include "elements/BrowserElement.h"

#include <QObject>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace
{
QString tokenText(const Filter &filter)
{
    // The token is a rich-text document, and only its plain text is compared.
    return filter.stringForImage()->toPlainText();
}
} // namespace

TEST(FilterTest, ArchiveKeepsEverythingButTheOverride)
{
    // The source document is owned here so it can be destroyed before the archive is read again.
    auto document = std::make_unique<QObject>();
    Filter filter;
    filter.setColumnName("name_2");
    filter.setValues({"a", "b"});
    filter.setNot(true);
    filter.setRowIndexes({0, 3, 4});
    filter.setElement(std::make_shared<BrowserElement>("EMP", "HR", "TABLE", 0));
    filter.setTextDrop("SELECT 1");
    filter.setSourceDocument(document.get());
    // The override is set last. It is the one value the archive leaves out.
    filter.setTextOverride("shown while hovering");

    const QByteArray archive = filter.archive();
    const FilterPtr read = Filter::fromArchive(archive);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->columnName(), "name_2");
    EXPECT_EQ(read->values(), QStringList({"a", "b"}));
    EXPECT_TRUE(read->isNot());
    EXPECT_TRUE(read->isAlternate());
    EXPECT_EQ(read->rowIndexes(), QList<qint64>({0, 3, 4}));
    ASSERT_TRUE(read->element());
    EXPECT_EQ(read->element()->serializableIdentifier(), filter.element()->serializableIdentifier());
    EXPECT_EQ(read->textDrop(), "SELECT 1");
    // The archive holds a reference to the document that resolves back to the same live object.
    EXPECT_EQ(read->sourceDocument(), document.get());
    EXPECT_TRUE(read->textOverride().isNull());

    // The document number means nothing once the document is gone.
    document.reset();
    // Once the object is gone, the same archive resolves to no document at all.
    EXPECT_EQ(Filter::fromArchive(archive)->sourceDocument(), nullptr);
}

TEST(FilterTest, EmptyFilterAndForeignDataReadBack)
{
    // A default filter round-trips with a null column name, no element, no negation and no
    // document.
    const FilterPtr empty = Filter::fromArchive(Filter().archive());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->columnName().isNull());
    EXPECT_FALSE(empty->element());
    EXPECT_FALSE(empty->isNot());
    EXPECT_EQ(empty->sourceDocument(), nullptr);

    // Empty bytes, foreign text and an archive cut by four bytes all give a null pointer rather
    // than a partly read filter.
    EXPECT_FALSE(Filter::fromArchive(QByteArray()));
    EXPECT_FALSE(Filter::fromArchive("plain text, not a filter"));
    QByteArray truncated = Filter().archive();
    truncated.chop(4);
    EXPECT_FALSE(Filter::fromArchive(truncated));
}

TEST(FilterTest, TokenTextOfColumnFilters)
{
    struct Case {
        const char *what;
        QStringList values;
        QString expected;
    };
    const QString thirty(30, 'x');
    const QString thirtyOne(31, 'y');
    // The column name comes first, followed by a colon. With no values the token shows - Empty -.
    // At most three values are shown, one per line, and a fourth becomes an ellipsis. A value over
    // 30 characters is cut to 27 plus an ellipsis.
    const Case cases[] = {
        {"no values", {}, "id:\n- Empty -"},
        {"three values", {"1", "2", "3"}, "id:\n1\n2\n3"},
        {"four values", {"1", "2", "3", "4"}, "id:\n1\n2\n3\n…"},
        {"30 characters whole", {thirty}, "id:\n" + thirty},
        {"31 characters cut", {thirtyOne}, "id:\n" + QString(27, 'y') + "…"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Filter filter;
        filter.setColumnName("id");
        filter.setValues(c.values);
        // Both separators become \n, so the comparison does not depend on how the document breaks
        // its lines.
        EXPECT_EQ(
            tokenText(filter).replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n'),
            c.expected);
    }
}

TEST(FilterTest, TokenTextOfOverridesAndBrowserItems)
{
    Filter filter;
    filter.setColumnName("id");
    // An override replaces the column text. 40 characters stay whole, while 41 become 37 plus an
    // ellipsis.
    filter.setTextOverride(QString(40, 'o'));
    EXPECT_EQ(tokenText(filter), QString(40, 'o'));
    filter.setTextOverride(QString(41, 'o'));
    EXPECT_EQ(tokenText(filter), QString(37, 'o') + "…");

    Filter browserItem;
    browserItem.setElement(std::make_shared<BrowserElement>("EMP", "HR", "TABLE", 0));
    const auto token = browserItem.stringForImage();
    // A browser element's token is an embedded object, then a blank, then its name.
    EXPECT_EQ(token->toPlainText(), QString(QChar::ObjectReplacementCharacter) + " EMP");
    // A text drop takes the element's place, with its line breaks and tabs kept.
    browserItem.setTextDrop("SELECT\n\t*\nFROM\n\tHR.EMP");
    EXPECT_EQ(tokenText(browserItem).replace(QChar::ParagraphSeparator, '\n'), "SELECT\n\t*\nFROM\n\tHR.EMP");
}
