// The quick-filter conditions a model keeps for its bar: when a request changes values alone, the
// column types the checks use, and the conditions as the printed description words them.
#include "resultset/QuickFilterConditions.h"

#include <gtest/gtest.h>

namespace
{
const QString custom = "__CUSTOM_FILTER__";
} // namespace

TEST(QuickFilterConditionsTest, OnlyAChangeOfValuesKeepsTheLayout)
{
    QuickFilterConditions conditions;
    conditions.set({{"a", "b"}, {"=", ">"}, {"1", "2"}});
    struct Case {
        QuickFilterRequest request;
        bool same;
    };
    const Case cases[] = {
        {{{"a", "b"}, {"=", ">"}, {"9", ""}}, true},
        {{{"a", "b"}, {"=", "<"}, {"1", "2"}}, false},
        {{{"b", "a"}, {"=", ">"}, {"1", "2"}}, false},
        {{{"a"}, {"="}, {"1"}}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(conditions.haveLayoutOf(c.request), c.same) << c.request.values.size();

    // A fresh bar's one empty operator takes any single operator as the same layout.
    conditions.set({{"a"}, {QString()}, {QString()}});
    EXPECT_TRUE(conditions.haveLayoutOf({{"a"}, {"LIKE"}, {"x"}}));
    EXPECT_FALSE(conditions.haveLayoutOf({{"a", "a"}, {"LIKE", "="}, {"x", "y"}}));
}

TEST(QuickFilterConditionsTest, TheTextNamesEachConditionWithItsValue)
{
    struct Case {
        QuickFilterRequest request;
        QString text;
    };
    const Case cases[] = {
        {{{"a"}, {"="}, {"1"}}, "a = 1"},
        {{{"a", "b"}, {"IS NULL", "NOT IS NULL"}, {"", "x"}}, "a IS NULL, b NOT IS NULL"},
        {{{custom, "b"}, {custom, ">"}, {"x < 3 OR y = ''", "2"}}, "x < 3 OR y = '', b > 2"},
        {{{"a", "b"}, {"=", "="}, {"", "2"}}, ", b = 2"},
        {{{}, {}, {}}, ""},
    };
    QuickFilterConditions conditions;
    for (const Case &c : cases) {
        conditions.set(c.request);
        EXPECT_EQ(conditions.text(), c.text);
    }
}

TEST(QuickFilterConditionsTest, WithoutABrowserThereIsNothingToOffer)
{
    QuickFilterConditions conditions;
    conditions.set({{"a"}, {"="}, {"1"}});
    conditions.takeFrom(nullptr);
    EXPECT_TRUE(conditions.columns().isEmpty());
    EXPECT_TRUE(conditions.operators().isEmpty());
    EXPECT_TRUE(conditions.values().isEmpty());
    EXPECT_TRUE(conditions.columnInfo().isEmpty());
    EXPECT_FALSE(conditions.typeOfColumn("a")) << "a column the bar does not offer";
}
