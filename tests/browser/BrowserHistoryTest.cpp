// The browser's back/forward history on its own, without a controller or backend: the back list while
// the current element shows and while it does not, cutting the forward entries, menu choices and stale
// indices.
#include "browser/BrowserHistory.h"

#include <gtest/gtest.h>

namespace
{
BrowserControllerLoadingElementPtr request(const QString &name)
{
    return BrowserControllerLoadingElement::elementWithElement(
        std::make_shared<BrowserElement>(name, "HR", "TABLE", BrowserElement::Table), FilterPtr());
}

QStringList names(const QList<BrowserElementPtr> &elements)
{
    QStringList shown;
    for (const BrowserElementPtr &element : elements)
        shown << element->name();
    return shown;
}

QString name(const BrowserControllerLoadingElementPtr &entry)
{
    return entry ? entry->element()->name() : QString("<none>");
}

class BrowserHistoryTest : public ::testing::Test
{
protected:
    void load(const QStringList &names)
    {
        for (const QString &each : names)
            history_.add(request(each));
    }

    bool shown_ = true;
    BrowserHistory history_{[this] { return shown_; }};
};
} // namespace

TEST_F(BrowserHistoryTest, BackSkipsTheShownEntryUntilItIsGone)
{
    EXPECT_FALSE(history_.canGoBack());
    EXPECT_EQ(name(history_.goBack()), "<none>");
    load({"Orders", "Customers", "Items"});
    EXPECT_EQ(names(history_.backElements()), (QStringList{"Customers", "Orders"}));
    ASSERT_EQ(name(history_.goBack()), "Customers");
    EXPECT_EQ(history_.pointer(), 2u);
    EXPECT_EQ(names(history_.forwardElements()), QStringList{"Items"});

    // A statement's result shows: the current entry joins the back list and going back shows it again.
    shown_ = false;
    EXPECT_EQ(names(history_.backElements()), (QStringList{"Customers", "Orders"}));
    ASSERT_EQ(name(history_.goBack()), "Customers");
    EXPECT_EQ(history_.pointer(), 2u);

    shown_ = true;
    history_.add(history_.current()); // the same request again adds nothing
    history_.add(request("Stock"));
    EXPECT_EQ(history_.entries().size(), 3) << "Items was cut";
    EXPECT_FALSE(history_.canGoForward());
    EXPECT_EQ(name(history_.goForward()), "<none>");
    EXPECT_EQ(history_.pointer(), 3u);
}

TEST_F(BrowserHistoryTest, MenuChoicesMoveThePointerAndStaleIndicesDoNothing)
{
    load({"Orders", "Customers", "Items", "Stock"});
    EXPECT_EQ(name(history_.choose(1, true)), "Customers");
    EXPECT_EQ(history_.pointer(), 2u);
    EXPECT_EQ(names(history_.forwardElements()), (QStringList{"Items", "Stock"}));
    EXPECT_EQ(name(history_.choose(1, false)), "Stock");
    EXPECT_EQ(history_.pointer(), 4u);

    EXPECT_EQ(name(history_.choose(3, true)), "<none>");
    EXPECT_EQ(name(history_.choose(0, false)), "<none>");
    EXPECT_EQ(history_.pointer(), 4u);

    history_.clear();
    EXPECT_TRUE(history_.entries().isEmpty());
    EXPECT_EQ(name(history_.current()), "<none>");
}
