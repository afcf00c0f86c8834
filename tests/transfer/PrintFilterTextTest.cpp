// The print header names a quick filter in the words of its bar.
#include "transfer/PrintFilterText.h"

#include "resultset/QuickFilterConditions.h"

#include <gtest/gtest.h>

// Each case gives a request as parallel lists of columns, operators and values, with the exact
// header text expected. A custom filter prints as its bare expression, a condition whose value is
// still empty is left out, and an empty request gives empty text.
TEST(PrintFilterText, AQuickFilterIsNamedInTheWordsOfItsBar)
{
    const struct {
        QuickFilterRequest request;
        QString words;
    } cases[] = {
        {{{"region"}, {"LIKE"}, {"Europe"}}, "region Contains Europe"},
        {{{"region", "area"}, {"NOTLIKE", ">="}, {"Asia", "1000"}},
         "region Does not contain Asia, area Greater or equal to 1000"},
        {{{"capital", "name"}, {"IS NULL", "STARTSWITH"}, {"", "A"}}, "capital Is empty, name Starts with A"},
        {{{"__CUSTOM_FILTER__"}, {""}, {"population > 10 * area"}}, "population > 10 * area"},
        {{{"region", "name"}, {"LIKE", "="}, {"", "Chad"}}, "name Equal to Chad"}, // a value not typed yet
        {{{"region"}, {"LIKE"}, {""}}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        // A fresh conditions object for each case keeps earlier requests out of the result, and
        // the expected words identify a failing case.
        QuickFilterConditions conditions;
        conditions.set(c.request);
        EXPECT_EQ(PrintFilterText::describe(conditions), c.words) << c.words.toStdString();
    }
}
