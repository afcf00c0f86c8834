// Quick filters, sorts, condition texts and stored filters of a table's rows, per database.
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"
#include "client/VornSort.h"

#include <gtest/gtest.h>

namespace
{
// Fixture run once per database. It recreates vbf_item with four rows. Rows 1 and 2 hold the only
// dates, so rows 3 and 4 are the IS NULL rows. Row 1's '%' and row 2's '_' test that user text is
// not taken as a wildcard, and row 4's 'axb' would match 'a_b' if '_' still acted as one.
class BackendFilterTest : public DatabaseTest
{
protected:
    // Order matters: the table is built on its own client first, and only then is root_ opened and
    // pointed at it, so root_'s rows are the four inserted ones.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skipped database has no connection, so nothing below may run.
        if (IsSkipped())
            return;
        // Flags 1 make each statement commit by itself, so root_ opened afterwards sees the table
        // and its rows.
        auto setup = connectedClient(1);
        // MySQL's DATETIME(3) keeps milliseconds; the other databases take TIMESTAMP.
        const QString moment = GetParam() == "MySQL" ? "DATETIME(3)" : "TIMESTAMP";
        const QStringList sql{
            "DROP TABLE IF EXISTS vbf_item",
            "CREATE TABLE vbf_item (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), born " + moment + ")",
            "INSERT INTO vbf_item VALUES (1, '50% off', '2024-01-02 10:00:00')",
            "INSERT INTO vbf_item VALUES (2, 'a_b', '2024-03-04 00:00:00')",
            "INSERT INTO vbf_item (id, name) VALUES (3, 'it''s')",
            "INSERT INTO vbf_item (id, name) VALUES (4, 'axb')"};
        // The first failing statement aborts SetUp, and the statement is streamed with the
        // failure.
        for (const QString &statement : sql)
            ASSERT_TRUE(setup->run(statement)) << statement.toStdString();
        root_ = connectedClient(1);
        browser_ = root_->browser();
        schema_ = browser_->selectedSchema();
        // Selecting the table fills root_'s resultset with its rows, which ids() and the row
        // counts below read.
        browser_->selectElement(schema_, "TABLE", "vbf_item");
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        // Stored filters outlive the test's roots: start without any.
        for (const QString &name : browser_->getCompatibleStoredFiltersNames())
            browser_->removeCompatibleFilter(name);
    }

    // The ids of the shown rows, in order.
    QStringList ids(const TestRootClient &root) const
    {
        // Rows are numbered from 1 to rowCount() inclusive; an empty result gives an empty list.
        const VornResultsetPtr rows = root.resultset();
        QStringList found;
        for (int row = 1; row <= rows->rowCount(); ++row)
            found.append(rows->rowValues(row).value("id").toString());
        return found;
    }

    // The three lists are parallel, one entry per condition. Empty lists clear the quick filter,
    // as in the stored-filter test. Each call replaces the conditions before it and sets root_'s
    // last-action status.
    void filter(const QVariantList &columns, const QVariantList &operators, const QVariantList &values)
    {
        browser_->updateQuickFilter(columns, operators, values);
    }

    // root_ owns its client; browser_ is shared from it and belongs to root_'s connection.
    std::unique_ptr<TestRootClient> root_;
    std::shared_ptr<VornBrowserClient> browser_;
    // Kept so that a second root can select the same table in the same schema.
    QString schema_;
};

// GetParam() yields the database name that the tests compare against "MySQL", "PostgreSQL" and
// "SQLite".
VORN_FOR_EVERY_DATABASE(BackendFilterTest);
} // namespace

// The cases run one after another on the same root. Each expected list assumes that only that
// case's condition is in force.
TEST_P(BackendFilterTest, EachOperatorFindsTheRowsItNames)
{
    struct Case {
        const char *column;
        const char *op;
        const char *value;
        QStringList ids;
    };
    // "LIKE _" finds only 'a_b' and not 'axb', so '_' is matched literally. "= it's" checks the
    // doubling of the quote. IS NULL and NOT IS NULL ignore their value. __CUSTOM_FILTER__ as both
    // column and operator passes the value as raw condition text.
    const QList<Case> cases{
        {"name", "LIKE", "%", {"1"}}, // the user's wildcard is a plain character
        {"name", "LIKE", "_", {"2"}},
        {"name", "NOTLIKE", "_", {"1", "3", "4"}},
        {"name", "STARTSWITH", "a", {"2", "4"}},
        {"name", "ENDSWITH", "s", {"3"}},
        {"name", "=", "it's", {"3"}},
        {"name", "LIKE", "", {"1", "2", "3", "4"}}, // an empty value asks nothing
        {"id", ">", "2", {"3", "4"}},
        {"id", "!=", "1", {"2", "3", "4"}},
        {"id", "<=", "2", {"1", "2"}},
        {"born", "IS NULL", "ignored", {"3", "4"}},
        {"born", "NOT IS NULL", "", {"1", "2"}},
        {"__CUSTOM_FILTER__", "__CUSTOM_FILTER__", "id = 1 OR id = 4", {"1", "4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.column, c.op, c.value).toStdString());
        filter({c.column}, {c.op}, {c.value});
        // ASSERT stops at the first failing case, because a failed filter leaves the earlier rows
        // in force and every later expectation would be wrong.
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        EXPECT_EQ(ids(*root_), c.ids);
    }
    if (GetParam() != "SQLite") { // SQLite keeps dates as text
        // The value is day-month-year: 01-03-2024 is 1 March. Only row 2 (2024-03-04) is on or
        // after it; row 1 (2024-01-02) is not.
        filter({"born"}, {">="}, {"01-03-2024 00:00:00.0"});
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        EXPECT_EQ(ids(*root_), QStringList{"2"});
    }
}

// The test starts from id = 2, which shows one row. Every refused condition must then fail with
// its message and leave that single row.
TEST_P(BackendFilterTest, UnusableConditionsFailAndKeepTheRows)
{
    filter({"id"}, {"="}, {"2"});
    ASSERT_TRUE(root_->lastActionSuccessful());
    struct Case {
        const char *column;
        const char *op;
        const char *value;
        const char *message;
    };
    // The three refusals are a non-numeric value for a numeric column, a custom condition holding
    // a ';', and an operator the resultset does not know.
    const Case cases[] = {
        {"id", "=", "12a", "not a number"},
        {"__CUSTOM_FILTER__", "__CUSTOM_FILTER__", "1 = 1; DELETE FROM vbf_item", "may not contain a ';'"},
        {"name", "LIKE ANY", "x", "is not known"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        filter({c.column}, {c.op}, {c.value});
        EXPECT_FALSE(root_->lastActionSuccessful());
        EXPECT_TRUE(root_->lastErrorMessage().contains(c.message)) << root_->lastErrorMessage().toStdString();
        EXPECT_EQ(root_->resultset()->rowCount(), 1) << "the rows shown stay";
    }
    // After the refusals the root still runs statements.
    EXPECT_TRUE(root_->run("SELECT COUNT(*) FROM vbf_item"));
    // Leading spaces and decimals count as a complete number. For timestamps, an empty text and a
    // date without a time pass, but a two-digit year does not.
    EXPECT_TRUE(browser_->isNumberCompleteOrEmpty(" 12.5"));
    EXPECT_FALSE(browser_->isNumberCompleteOrEmpty("12a"));
    EXPECT_TRUE(browser_->isTimestampCompleteOrEmpty(""));
    EXPECT_TRUE(browser_->isTimestampCompleteOrEmpty("02-01-2024"));
    EXPECT_FALSE(browser_->isTimestampCompleteOrEmpty("02-01-20"));
}

TEST_P(BackendFilterTest, SortsKeepTheFilterAndClearingDropsBoth)
{
    filter({"id"}, {">"}, {"1"});
    // The sort is applied over the filter id > 1, giving 4, 3, 2.
    browser_->updateSort({{"id", "DESC"}});
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    EXPECT_EQ(ids(*root_), (QStringList{"4", "3", "2"}));
    // Asking again for the condition already in force needs no update; a different value does.
    EXPECT_FALSE(browser_->needsUpdateForQuickFilter({"id"}, {">"}, {"1"}));
    EXPECT_TRUE(browser_->needsUpdateForQuickFilter({"id"}, {">"}, {"2"}));
    // A null filter text with no sort clears both, so all four rows return in ascending id order.
    browser_->updateFilterAndSort(QString(), {});
    ASSERT_TRUE(root_->lastActionSuccessful());
    EXPECT_EQ(ids(*root_), (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(browser_->quickFilterColumns().isEmpty());
}

// These condition texts are only built, never run. The date literal is plain text on SQLite and a
// TIMESTAMP literal elsewhere.
TEST_P(BackendFilterTest, ConditionTextsQuoteNamesAndLiterals)
{
    const VornResultset &rows = *root_->resultset();
    const QString moment =
        GetParam() == "SQLite" ? "'2024-01-02 10:00:00'" : "TIMESTAMP '2024-01-02 10:00:00'";
    const QString escapedQuote = GetParam() == "MySQL" ? "'50!%\\\\'" : "'50!%\\'";
    struct Case {
        QString actual;
        QString expected;
    };
    const Case cases[] = {
        {rows.queryPartForColumnValueAndOperator("name", "it's", "="), "name = 'it''s'"},
        {rows.queryPartForColumnValueAndOperator("name", "50%\\", "STARTSWITH"),
         "name LIKE " + escapedQuote.left(escapedQuote.size() - 1) + "%' ESCAPE '!'"},
        {rows.queryPartForColumnValueAndOperator("id", "7", ">="), "id >= 7"},
        {rows.queryPartForColumnValueAndOperator("born", "02-01-2024 10:00:00.0", ">"), "born > " + moment},
        {rows.queryPartForColumnValueAndOperator("born", "", "IS NULL"), "born IS NULL"},
        {rows.queryPartForColumnAndValue("name", QString(), true), "name IS NOT NULL"},
        {rows.queryPartForColumnAndValue("id", "3", true), "NOT (id = 3)"},
        {rows.inQueryForColumnAndValues("name", {"a", "b'c"}, false), "name IN ('a', 'b''c')"},
        {rows.inQueryForColumnAndValues("id", {"1", "2"}, true), "id NOT IN (1, 2)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected);
    // An operator the resultset does not know yields a null string, not an empty condition.
    EXPECT_TRUE(rows.queryPartForColumnValueAndOperator("name", "x", "BETWEEN").isNull());
}

// The stored filter keeps the sort as well as the condition. The second root gets 4, 2: the
// STARTSWITH 'a' rows, sorted by id descending.
TEST_P(BackendFilterTest, StoredFiltersPersistAcrossRootsByName)
{
    filter({"name"}, {"STARTSWITH"}, {"a"});
    browser_->updateSort({{"id", "DESC"}});
    browser_->storeFilter("starts with a");
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    EXPECT_EQ(browser_->currentStoredFilter(), "starts with a");
    // Right after storing, the filter in force equals the stored one.
    EXPECT_FALSE(browser_->currentFilterContainsChanges());
    filter({"name"}, {"STARTSWITH"}, {"ax"});
    EXPECT_TRUE(browser_->currentFilterContainsChanges());
    // A name of only spaces counts as blank.
    browser_->storeFilter("  ");
    EXPECT_FALSE(root_->lastActionSuccessful()) << "a blank name is refused";

    // A fresh root on the same table must list the filter stored by root_.
    auto other = connectedClient(1);
    const std::shared_ptr<VornBrowserClient> browser = other->browser();
    browser->selectElement(schema_, "TABLE", "vbf_item");
    ASSERT_TRUE(other->lastActionSuccessful());
    EXPECT_EQ(browser->getCompatibleStoredFiltersNames(), QStringList{"starts with a"});
    browser->loadStoredFilter("starts with a");
    ASSERT_TRUE(other->lastActionSuccessful()) << other->lastErrorMessage().toStdString();
    EXPECT_EQ(ids(*other), (QStringList{"4", "2"}));
    EXPECT_EQ(browser->currentStoredFilter(), "starts with a");

    // Renaming the loaded filter also renames the one current on this browser.
    browser->updateCompatibleFilterName("starts with a", "a-rows");
    ASSERT_TRUE(other->lastActionSuccessful());
    EXPECT_EQ(browser->currentStoredFilter(), "a-rows");
    browser->removeCompatibleFilter("no such filter");
    EXPECT_FALSE(other->lastActionSuccessful());
    browser->removeCompatibleFilter("a-rows");
    // The removal by the other root is checked through browser_, since both roots list the same
    // filters.
    EXPECT_TRUE(browser_->getCompatibleStoredFiltersNames().isEmpty());
}

// A stored filter that cannot be loaded (its column renamed or its sort's, or the filter removed by another
// root) leaves the rows of the filter in force, and that filter stays the current one by name.
TEST_P(BackendFilterTest, AStoredFilterThatFailsToLoadLeavesTheFilterInForceByItsName)
{
    // Three filters are stored. "by birth" stores no condition, because the quick filter was
    // cleared, and only a sort on born.
    filter({"id"}, {">"}, {"2"});
    browser_->storeFilter("over two");
    filter({"name"}, {"="}, {"axb"});
    browser_->storeFilter("by name");
    filter({}, {}, {});
    browser_->updateSort({{"born", "DESC"}});
    browser_->storeFilter("by birth");
    browser_->loadStoredFilter("over two");
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    // "over two" is the filter in force that every failed load below must leave alone.
    ASSERT_EQ(ids(*root_), (QStringList{"3", "4"}));

    // The columns are renamed on a separate connection, so the stored filters of root_ name
    // columns that no longer exist.
    auto other = connectedClient(1);
    const struct {
        const char *name;
        QString filter;
        QString breaks;
        QString mends;
    } cases[] = {
        {"a condition's column renamed", "by name", "ALTER TABLE vbf_item RENAME COLUMN name TO label",
         "ALTER TABLE vbf_item RENAME COLUMN label TO name"},
        {"the sort's column renamed", "by birth", "ALTER TABLE vbf_item RENAME COLUMN born TO birth",
         "ALTER TABLE vbf_item RENAME COLUMN birth TO born"},
        {"the filter removed meanwhile", "gone", "", ""},
    };
    // Each case mends the table after its checks, so the next case starts with the original
    // columns. "gone" was never stored, so it has nothing to break or mend.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.breaks.isEmpty()) {
            ASSERT_TRUE(other->run(c.breaks));
        }
        // Each load must fail without touching the current name, the rows shown or the changes
        // flag.
        browser_->loadStoredFilter(c.filter);
        EXPECT_FALSE(root_->lastActionSuccessful());
        EXPECT_EQ(browser_->currentStoredFilter(), "over two");
        EXPECT_EQ(ids(*root_), (QStringList{"3", "4"})) << "the rows of the filter in force";
        EXPECT_FALSE(browser_->currentFilterContainsChanges());
        if (!c.mends.isEmpty()) {
            ASSERT_TRUE(other->run(c.mends));
        }
    }
}
