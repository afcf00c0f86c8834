// Drops of dragged grid values on the browser's objects, over the fake backend and a bare connection
// (no browser controller): which objects take a column, the columns offered, where an accepted drop
// goes, and the recent drop targets kept per source.
#include "BrowserTestSupport.h"

#include "browser/BrowserDrops.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace
{
QStringList elementNames(const QList<BrowserElementPtr> &elements)
{
    QStringList names;
    for (const BrowserElementPtr &element : elements)
        names << element->name();
    return names;
}

BrowserElementPtr table(const QString &name)
{
    return std::make_shared<BrowserElement>(name, "HR", "TABLE", BrowserElement::Table);
}

FilterPtr dragged(const QString &source, const QString &column)
{
    auto filter = std::make_shared<Filter>();
    filter->setElement(table(source));
    filter->setColumnName(column);
    filter->setValues({"7"});
    return filter;
}

class BrowserDropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared user defaults outlive a single test, so the recent-drop limit is reset to 5
        // before each one; the limit test below relies on exactly 5.
        UserDefaults::standard().setObject(5, PreferenceKey::browser_recent_count);
        connection_.setDelegate(&f.document);
    }

    // Where accepted drops went: "tab:<target>" or "load:<target>:<column>", with "later" when deferred.
    QStringList delivered;
    // Members are built in declaration order: connection_ needs f.root and drops needs
    // connection_, so these three lines must stay in this order.
    BrowserFixture f;
    ConnectedController connection_{f.root};
    // The first callback records a drop that opens the target in a new tab; the second records a
    // filter handed over for loading, and its flag marks a deferred load.
    BrowserDrops drops{
        connection_,
        [this](const BrowserElementPtr &target, const FilterPtr &) { delivered << "tab:" + target->name(); },
        [this](const FilterPtr &filter, bool later) {
            // For example, a filter on column ID of Customers loaded later is recorded as
            // "load:Customers:ID:later".
            delivered << QStringLiteral("load:%1:%2%3")
                             .arg(filter->element()->name(), filter->columnName(), later ? ":later" : "");
        }};
};
} // namespace

TEST_F(BrowserDropsTest, ATargetTakesAColumnByAKeyOrByItsName)
{
    f.browser->setColumns("HR", "Customers", {"ID", "NAME"});
    f.browser->setColumns("HR", "Stock", {"ITEM", "CUST"});
    // Customers gets a key ORD_CUST_FK linking its CUST to Orders.CUST, while Stock only has a
    // column named CUST, so the two targets match the dragged column in different ways.
    f.browser->setKeys("Customers", {{"ORD_CUST_FK", "CUST", "Orders", "CUST"}});
    struct Case {
        const char *target;
        const char *column;
        bool newTab;
        bool accepted;
        const char *delivered;
    };
    // A drop for a new tab reports false yet still delivers the tab, so the result and the
    // delivery are checked separately; the PRICE case matches neither way and delivers nothing.
    const Case cases[] = {
        {"Customers", "CUST", false, true, "load:Customers:CUST"}, // a key to the dragged table
        {"Stock", "CUST", true, false, "tab:Stock"},               // a column of the dragged name
        {"Stock", "PRICE", false, false, nullptr},                 // neither
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        delivered.clear();
        // Each call builds fresh Orders and target elements, so the match goes by name and schema.
        EXPECT_EQ(drops.shouldAcceptDrop(dragged("Orders", c.column), table(c.target), c.newTab), c.accepted);
        EXPECT_EQ(delivered, c.delivered ? QStringList{c.delivered} : QStringList());
    }
    // Both matched targets are remembered under Orders/CUST in the order they were dropped on,
    // including the one that opened a tab; the rejected PRICE drop leaves no entry.
    EXPECT_EQ(elementNames(drops.recentDropElements(*table("Orders"), "CUST")),
              (QStringList{"Customers", "Stock"}));
}

TEST_F(BrowserDropsTest, ADropOnAChosenColumnLoadsOnceTheDropHasEnded)
{
    // With a column chosen at the drop, that column (ID), not the dragged CUSTOMER_ID, goes into
    // the load, and the load is marked as deferred.
    EXPECT_TRUE(
        drops.shouldAcceptDrop(dragged("Orders", "CUSTOMER_ID"), table("Customers"), QString("ID"), false));
    // With a new tab the chosen column makes no difference: false is returned and only the tab is
    // delivered.
    EXPECT_FALSE(
        drops.shouldAcceptDrop(dragged("Orders", "CUSTOMER_ID"), table("Items"), QString("CID"), true));
    EXPECT_EQ(delivered, (QStringList{"load:Customers:ID:later", "tab:Items"}));
}

TEST_F(BrowserDropsTest, RecentDropsKeepTheirLimitUnderUnambiguousKeys)
{
    auto orders = std::make_shared<BrowserElement>("ORDERS", "HR", "TABLE", BrowserElement::Table);
    auto statement = std::make_shared<BrowserElement>("SQL Statement", "HR", "SQL Statement result",
                                                      BrowserElement::StatementResult);
    // A table's key is its name and the column joined by "-", while a statement result uses
    // "[[SQL" in place of its name.
    EXPECT_EQ(BrowserDrops::dropSourceKey(*orders, "CUSTOMER_ID"), "ORDERS-CUSTOMER_ID");
    EXPECT_EQ(BrowserDrops::dropSourceKey(*statement, "CUSTOMER_ID"), "[[SQL-CUSTOMER_ID");
    // Names holding the separator, the escape or posing as a statement never share a key.
    const BrowserElement a("A-B", "HR", "TABLE", 0);
    const BrowserElement b("A", "HR", "TABLE", 0);
    const BrowserElement sql("[[SQL", "HR", "TABLE", 0);
    EXPECT_NE(BrowserDrops::dropSourceKey(a, "C"), BrowserDrops::dropSourceKey(b, "B-C"));
    EXPECT_NE(BrowserDrops::dropSourceKey(sql, "C"), BrowserDrops::dropSourceKey(*statement, "C"));

    QStringList targets;
    // Six different targets against a limit of 5 push out T1, the oldest.
    for (int i = 1; i <= 6; ++i) {
        const BrowserElement target(QStringLiteral("T%1").arg(i), "HR", "TABLE", 0);
        drops.storeRecentDrop(*orders, "CUSTOMER_ID", target);
    }
    // Storing T4 again neither adds a copy nor moves it, so the list stays T2 to T6.
    drops.storeRecentDrop(*orders, "CUSTOMER_ID", BrowserElement("T4", "HR", "TABLE", 0));
    EXPECT_EQ(elementNames(drops.recentDropElements(*orders, "CUSTOMER_ID")),
              (QStringList{"T2", "T3", "T4", "T5", "T6"}));

    // With the limit at 0 the drop is still written to the connection settings under "[[SQL-ID",
    // but none are listed.
    UserDefaults::standard().setObject(0, PreferenceKey::browser_recent_count);
    drops.storeRecentDrop(*statement, "ID", BrowserElement("T1", "HR", "TABLE", 0));
    EXPECT_TRUE(drops.recentDropElements(*statement, "ID").isEmpty());
    // This local shadows the member drops for the rest of the test.
    const QVariantMap drops = connection_.connectionSettingsWithName("quickfilterDrops").toMap();
    EXPECT_TRUE(drops.contains("[[SQL-ID"));
}

TEST_F(BrowserDropsTest, DropColumnsPutTheKeysAndTheSameNameFirst)
{
    f.browser->setColumns("HR", "Customers", {"ID", "NAME", "CUSTOMER_ID"});
    f.browser->setColumns("HR", "Stock", {"ITEM", "CUSTOMER_ID"});
    f.browser->setKeys("Orders", {{"ORD_CUST_FK", "CUST", "Customers", "ID"}});
    Filter filter;
    filter.setElement(table("Orders"));
    filter.setColumnName("CUST");

    // Reset before each call, so a true can only come from the call itself.
    bool hasDefault = false;
    // A key from Orders.CUST leads to Customers.ID, so ID comes first, then an empty separator,
    // then every column of the target in order.
    EXPECT_EQ(drops.dropColumnsAvailableFor(filter, *table("Customers"), &hasDefault),
              (QStringList{"ID", "", "ID", "NAME", "CUSTOMER_ID"}));
    EXPECT_TRUE(hasDefault);

    filter.setColumnName("CUSTOMER_ID");
    hasDefault = false;
    // With no key, a column with the dragged name takes the first place in the same way.
    EXPECT_EQ(drops.dropColumnsAvailableFor(filter, *table("Stock"), &hasDefault),
              (QStringList{"CUSTOMER_ID", "", "ITEM", "CUSTOMER_ID"}));
    EXPECT_TRUE(hasDefault);

    filter.setColumnName("OTHER");
    hasDefault = false;
    // With neither a key nor a same-named column, only the plain column list comes back, with no
    // separator and no default.
    EXPECT_EQ(drops.dropColumnsAvailableFor(filter, *table("Stock"), &hasDefault),
              (QStringList{"ITEM", "CUSTOMER_ID"}));
    EXPECT_FALSE(hasDefault);
}
