// The packed text storage behind the workbook shared-string tables: every text comes back as it went
// in, across blocks, long texts and growth of the index table, and it stays small.
#include "transfer/PackedStringPool.h"
#include "transfer/PackedStringList.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <malloc.h>

namespace
{

const QString longText = QString(40000, u'x');
const QString longTextOneOff = QString(40000, u'x').replace(39999, 1, u'y');

// A text of 20 characters, different for every number.
QString shortText(int number)
{
    return QStringLiteral("customer %1").arg(number, 11, 10, QLatin1Char('0'));
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

TEST(PackedStringList, KeepsEveryTextInOrderBesideLongOnes)
{
    // A long text gets a block of its own between short ones, which go on filling their block.
    const QStringList texts = {"first", "", longText, "after the long one", "first", longTextOneOff, "last"};
    PackedStringList list;
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(list.append(texts[i]), i);
    ASSERT_EQ(list.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(list.at(i), texts[i]) << i;
        EXPECT_FALSE(list.at(i).toString().isNull()) << "an empty text stays apart from a missing one";
    }

    PackedStringList moved = std::move(list);
    EXPECT_EQ(moved.size(), texts.size());
    EXPECT_EQ(moved.at(3), texts[3]);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.append(u"again"), 0) << "the list moved from starts afresh";
    EXPECT_EQ(list.at(0), u"again");
    EXPECT_EQ(moved.at(6), texts[6]) << "and does not write into the blocks it gave away";
}

TEST(PackedStringPool, InternsEachTextOnceAtItsFirstIndex)
{
    const struct {
        QString text;
        qsizetype index;
    } cases[] = {
        {"", 0},
        {"plain", 1},
        {"Plain", 2},        // differs only in case
        {"plaim", 3},        // one character differs
        {"plain ", 4},       // one character longer
        {"plain", 1},        // known: its first index
        {"", 0},             // the empty text is a text like any other
        {longText, 5},       // longer than a block
        {longTextOneOff, 6}, // as long, differing in its last character
        {longText, 5},
        {"東京 😀", 7},
        {"after the long ones", 8},
        {"Plain", 2},
    };
    PackedStringPool pool;
    for (const auto &c : cases) {
        EXPECT_EQ(pool.intern(c.text), c.index) << c.text.left(20).toStdString();
    }
    ASSERT_EQ(pool.size(), 9);
    for (const auto &c : cases)
        EXPECT_EQ(pool.at(c.index), c.text) << c.index;
    EXPECT_EQ(pool.intern(u"PLAIN"), 9) << "a text in another case is another text";

    pool.clear();
    EXPECT_EQ(pool.size(), 0);
    EXPECT_EQ(pool.intern(u"plain"), 0) << "a cleared pool starts afresh";
}

TEST(PackedStringPool, FindsEarlierTextsAcrossManyBlocksAndTableGrowths)
{
    // 300,000 texts of 20 characters fill about 180 blocks and double the index table a dozen times;
    // every text is asked for again while the others arrive, and once more at the end.
    constexpr int count = 300000;
    PackedStringPool pool;
    for (int n = 0; n < count; ++n) {
        ASSERT_EQ(pool.intern(shortText(n)), n);
        if (n % 7 == 0) {
            ASSERT_EQ(pool.intern(shortText(n / 2)), n / 2);
        }
    }
    ASSERT_EQ(pool.size(), count);
    for (int n = 0; n < count; ++n) {
        ASSERT_EQ(pool.at(n), shortText(n));
        ASSERT_EQ(pool.intern(shortText(n)), n);
    }
    EXPECT_EQ(pool.size(), count);
    EXPECT_EQ(pool.intern(shortText(count)), count);
}

TEST(PackedStringPool, CostsWellUnderSeventyBytesForATextOfTwentyCharacters)
{
    // 40 bytes are the characters themselves.
    constexpr int count = 400000;
    const size_t before = heapInUse();
    {
        PackedStringPool pool;
        for (int n = 0; n < count; ++n)
            pool.intern(shortText(n));
        const double perText = double(heapInUse() - before) / count;
        EXPECT_LT(perText, 70) << perText << " bytes a text";
    }
    EXPECT_LT(heapInUse(), before + 1024 * 1024) << "clearing gives the memory back";
}
