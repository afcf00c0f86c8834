// The names the SQL editor's completion offers, from a browser controller's store over the fake backend:
// tables and views, objects of a type, columns with sequences and join conditions, and the column cache.
#include "BrowserTestSupport.h"

#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// HR holds the tables EMP and DEPT, the lowercase view emp_view and the sequence EMP_SEQ, and is
// the selected schema; SALES holds ORDERS. EMP.DEPTNO refers to DEPT.DEPTNO through a key, which
// is what the join-condition test relies on.
class BrowserCompletionNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setObject(true, PreferenceKey::browser_recent_enabled);
        UserDefaults::standard().setObject(true, PreferenceKey::browser_favourite_enabled);
        f.browser->addObjects("HR", "TABLE", {"EMP", "DEPT"});
        f.browser->addObjects("HR", "VIEW", {"emp_view"});
        f.browser->addObjects("HR", "SEQUENCE", {"EMP_SEQ"});
        f.browser->addObjects("SALES", "TABLE", {"ORDERS"});
        f.browser->setSelectedSchema("HR");
        f.browser->setColumns("HR", "EMP", {"EMPNO", "ENAME", "DEPTNO"});
        f.browser->setColumns("HR", "DEPT", {"DEPTNO", "dname"});
        f.browser->setKeys("EMP", {{"EMP_DEPT_FK", "DEPTNO", "DEPT", "DEPTNO"}});
        f.controller->setResourceFolder(resources.path());
        // The cache reads its time from this lambda, so a test ages the cached answers by changing
        // now instead of waiting.
        f.controller->completionNames().setCacheClock([this] { return now; });
        f.controller->resetBrowserFromRoot();
    }

    QTemporaryDir resources;
    BrowserFixture f;
    double now = 1000.0;
};

TEST_F(BrowserCompletionNamesTest, UniqueAndSortedIgnoresCase)
{
    // Duplicates collapse and the order ignores case, while names that differ only in case stay in
    // their first-seen order: "A" comes before "a" and "b" before "B", as in the input.
    EXPECT_EQ(BrowserCompletionNames::uniqueAndSorted({"b", "A", "a", "B", "A"}),
              (QStringList{"A", "a", "b", "B"}));
}

TEST_F(BrowserCompletionNamesTest, TableAndViewNamesComeFromTheLoadedSchemas)
{
    // Names in the selected schema HR come bare and those in other schemas come qualified, as in
    // SALES.ORDERS; all are sorted without regard to case, so emp_view follows EMP.
    EXPECT_EQ(f.controller->completionNames().tableAndViewNames(),
              (QStringList{"DEPT", "EMP", "emp_view", "SALES.ORDERS"}));
    EXPECT_EQ(f.controller->completionNames().tableAndViewNamesInSchema("HR"),
              (QStringList{"DEPT", "EMP", "emp_view"}));
    EXPECT_TRUE(f.controller->completionNames().tableAndViewNamesInSchema("NOWHERE").isEmpty());
}

TEST_F(BrowserCompletionNamesTest, ObjectNamesWalkTheFavouritesToo)
{
    // Making SALES.ORDERS a favourite adds it to the TABLE names even though it lies outside the
    // selected schema.
    auto orders = std::make_shared<BrowserElement>("ORDERS", "SALES", "TABLE", BrowserElement::Table);
    f.controller->updateFavouriteStatus(true, *orders);
    EXPECT_EQ(f.controller->completionNames().objectNamesOfType("TABLE"),
              (QStringList{"DEPT", "EMP", "SALES.ORDERS"}));
    EXPECT_EQ(f.controller->completionNames().objectNamesOfType("SEQUENCE"), QStringList{"EMP_SEQ"});
    // The type is matched with its case, so "table" finds nothing.
    EXPECT_TRUE(f.controller->completionNames().objectNamesOfType("table").isEmpty());
}

TEST_F(BrowserCompletionNamesTest, ColumnsOfTheSchemaOrTheTablesWithSequences)
{
    struct Case {
        const char *what;
        QStringList tables;
        bool restricted;
        QStringList expected;
    };
    // An empty unrestricted list gives every column of the schema plus its sequence names. A
    // restricted list gives only the named tables' columns, with table names matched regardless of
    // case. A sequence anywhere in the list replaces everything with nextval and currval. A
    // schema-qualified name matches no table.
    const QList<Case> cases = {
        {"the whole schema", {}, false, {"DEPTNO", "dname", "EMP_SEQ", "EMPNO", "ENAME"}},
        {"one table, case-insensitive", {"emp"}, false, {"DEPTNO", "EMP_SEQ", "EMPNO", "ENAME"}},
        {"restricted", {"EMP", "DEPT"}, true, {"DEPTNO", "dname", "EMPNO", "ENAME"}},
        {"a sequence wins", {"EMP", "emp_seq", "DEPT"}, true, {"nextval", "currval"}},
        {"a schema prefix matches nothing", {"HR.EMP"}, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.controller->completionNames().columnNamesInTables(c.tables, c.restricted, std::nullopt),
                  c.expected)
            << c.what;
}

TEST_F(BrowserCompletionNamesTest, JoinConditionsForOneTableAndItsAliases)
{
    // For EMP alone, its key column DEPTNO also gets a join condition that uses DEPT's alias:
    // "DEPTNO = d.DEPTNO". With two tables no condition is offered.
    const QList<CompletionAlias> aliases{{"d", "DEPT"}, {"e", "EMP"}};
    const QStringList names = f.controller->completionNames().columnNamesInTables({"EMP"}, true, aliases);
    EXPECT_EQ(names, (QStringList{"DEPTNO", "DEPTNO = d.DEPTNO", "EMPNO", "ENAME"}));
    const QStringList two =
        f.controller->completionNames().columnNamesInTables({"EMP", "DEPT"}, true, aliases);
    EXPECT_FALSE(two.join(',').contains('='));
}

TEST_F(BrowserCompletionNamesTest, ColumnAnswersAreCachedUntilTheyAgeOrTheSchemaChanges)
{
    // The same question each time, so a cache hit shows up as an unchanged count of
    // allColumnsInTable calls.
    const auto ask = [this] {
        return f.controller->completionNames().columnNamesInTables({"EMP"}, true, std::nullopt);
    };
    const QStringList first = ask();
    const int calls = f.browser->callCount("allColumnsInTable");
    EXPECT_EQ(ask(), first);
    EXPECT_EQ(f.browser->callCount("allColumnsInTable"), calls);

    // Moving the clock on by 301 ages the cached answer out, and the next question reads the
    // columns again.
    now += 301.0;
    ask();
    EXPECT_EQ(f.browser->callCount("allColumnsInTable"), calls + 1);

    // Switching to another schema and back drops the cache even though the clock has not moved.
    f.controller->browserDidChangeSchemaSelection("SALES");
    f.controller->browserDidChangeSchemaSelection("HR");
    ask();
    EXPECT_EQ(f.browser->callCount("allColumnsInTable"), calls + 2);

    // Sequences answer at once and are not kept.
    f.controller->completionNames().columnNamesInTables({"EMP_SEQ"}, true, std::nullopt);
    // Repeated sequence questions give the same two names each time.
    f.controller->completionNames().columnNamesInTables({"EMP_SEQ"}, true, std::nullopt);
    EXPECT_EQ(f.controller->completionNames().columnNamesInTables({"EMP_SEQ"}, true, std::nullopt),
              (QStringList{"nextval", "currval"}));
}

} // namespace
