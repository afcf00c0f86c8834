/*
 * Checks the editor-facing completion source built on a fixture's browser controller. Names that
 * are not yet known make the first question answer empty and start one background read. When the
 * read ends, the names are kept, namesArrived fires once, and later questions are answered from
 * what was read. forgetNames drops what was kept, so the next question reads again. The tests also
 * cover a schema the store never loaded, which must not reserve the root, a busy connection that
 * reads nothing, and a source destroyed while its read is still running.
 */
#include "BrowserTestSupport.h"
#include "WaitFor.h"

#include "browser/BrowserCompletionSource.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// HR with the tables EMP and DEPT and their columns is selected and loaded into the store; the
// temporary folder serves as the resource folder.
class BrowserCompletionSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.browser->addObjects("HR", "TABLE", {"EMP", "DEPT"});
        f.browser->setSelectedSchema("HR");
        f.browser->setColumns("HR", "EMP", {"EMPNO", "ENAME"});
        f.browser->setColumns("HR", "DEPT", {"DEPTNO"});
        f.controller->setResourceFolder(resources.path());
        f.controller->resetBrowserFromRoot();
    }

    // Asks for EMP's columns, restricted to that table and with no aliases.
    QStringList columnsOfEmp()
    {
        return source.autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables({"EMP"}, true, std::nullopt);
    }

    QTemporaryDir resources;
    BrowserFixture f;
    // Declared after the fixture, so the source is built from a live controller and destroyed
    // before it.
    BrowserCompletionSource source{*f.controller};
};

TEST_F(BrowserCompletionSourceTest, ColumnsAreReadInTheBackgroundBeforeTheyAreOffered)
{
    QSignalSpy arrived(&source, &SQLCompletionSource::namesArrived);
    // The first question starts a whole-schema read and answers empty; a second question while
    // that read runs starts no other read, as the single allColumnsInSchema call shows.
    EXPECT_TRUE(columnsOfEmp().isEmpty());
    EXPECT_TRUE(columnsOfEmp().isEmpty()); // one read at a time
    ASSERT_WAIT_FOR(source.columnsKnownForSchema("HR"));
    EXPECT_EQ(arrived.count(), 1) << "the editor that asked is told";
    EXPECT_EQ(f.browser->callCount("allColumnsInSchema"), 1);
    const int tableReads = f.browser->callCount("allColumnsInTable");
    // Once the schema's columns are known, answering still costs exactly one allColumnsInTable
    // call.
    EXPECT_EQ(columnsOfEmp(), (QStringList{"EMPNO", "ENAME"}));
    EXPECT_EQ(f.browser->callCount("allColumnsInTable"), tableReads + 1);

    // After forgetNames the first question is empty again and starts a second schema read.
    source.forgetNames();
    EXPECT_TRUE(columnsOfEmp().isEmpty());
    ASSERT_WAIT_FOR(source.columnsKnownForSchema("HR"));
    EXPECT_EQ(f.browser->callCount("allColumnsInSchema"), 2);
}

TEST_F(BrowserCompletionSourceTest, TablesComeFromTheLoadedStore)
{
    EXPECT_EQ(source.autoCompleteNeedsTableAndViewNamesForAutoComplete(), (QStringList{"DEPT", "EMP"}));
    EXPECT_EQ(source.autoCompleteNeedsObjectNamesForAutoCompleteOfType("TABLE"),
              (QStringList{"DEPT", "EMP"}));
}

// A schema the browser has not loaded: keywords only at first, never a store load (it would hold the
// connection), then the names read in the background.
TEST_F(BrowserCompletionSourceTest, AnUnloadedSchemaOffersItsNamesOnceReadInTheBackground)
{
    f.browser->addObjects("SALES", "TABLE", {"ORDERS"}, false);
    f.browser->addObjects("SALES", "VIEW", {"OPEN_ORDERS"}, false);
    // The count of typesInSchema calls before the questions, compared at the end to show the store
    // was never loaded for SALES.
    const int loads = f.browser->callCount("typesInSchema");

    QSignalSpy arrived(&source, &SQLCompletionSource::namesArrived);
    EXPECT_TRUE(source.autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema("SALES").isEmpty());
    // The background read must leave the root unreserved, so a statement can still run meanwhile.
    EXPECT_FALSE(f.root->reserved()) << "a statement typed next must be able to run";
    ASSERT_WAIT_FOR(source.tableNamesKnownForSchema("SALES"));
    EXPECT_EQ(arrived.count(), 1) << "the editor that asked is told";
    EXPECT_EQ(source.autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema("SALES"),
              (QStringList{"OPEN_ORDERS", "ORDERS"}))
        << "qualified against the selected schema, as the user typed the schema";
    EXPECT_EQ(f.browser->callCount("readElementsOfSchemaWhenFree"), 1);

    // With SALES now selected in both the store and the browser, the unqualified question is
    // answered from the names already read.
    f.controller->browserElementStore()->setSelectedSchema("SALES");
    f.browser->setSelectedSchema("SALES");
    EXPECT_EQ(source.autoCompleteNeedsTableAndViewNamesForAutoComplete(),
              (QStringList{"OPEN_ORDERS", "ORDERS"}));
    // EMP is not in SALES, so this question finds no columns; waiting for idle lets any read it
    // started finish before the counts are checked.
    EXPECT_TRUE(columnsOfEmp().isEmpty());
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.browser->callCount("typesInSchema"), loads);
    EXPECT_FALSE(f.root->reserved());

    // Forgetting drops the SALES names too, and asking again reads the schema a second time.
    source.forgetNames();
    EXPECT_TRUE(source.autoCompleteNeedsTableAndViewNamesForAutoComplete().isEmpty());
    ASSERT_WAIT_FOR(source.tableNamesKnownForSchema("SALES"));
    EXPECT_EQ(f.browser->callCount("readElementsOfSchemaWhenFree"), 2);
}

// A busy connection reads nothing: nothing is remembered or announced, and a later question asks again.
TEST_F(BrowserCompletionSourceTest, NamesUnreadWhileTheConnectionIsBusyAreAskedForAgain)
{
    // Each question on ELSEWHERE answers empty and returns the number of reads so far; the wait
    // repeats it until a second read has been asked for.
    const auto askAndCountReads = [&] {
        EXPECT_TRUE(source.autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema("ELSEWHERE").isEmpty());
        return f.browser->callCount("readElementsOfSchemaWhenFree");
    };
    QSignalSpy arrived(&source, &SQLCompletionSource::namesArrived);
    ASSERT_WAIT_FOR(askAndCountReads() >= 2);
    // Neither read stored anything or emitted namesArrived.
    EXPECT_FALSE(source.tableNamesKnownForSchema("ELSEWHERE"));
    EXPECT_EQ(arrived.count(), 0) << "no names arrived";
}

// The source asks for columns and is destroyed at once; the fixture must still reach idle after
// the read ends.
TEST_F(BrowserCompletionSourceTest, AFinishedReadAfterTheSourceWentChangesNothing)
{
    {
        BrowserCompletionSource shortLived(*f.controller);
        shortLived.autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables({"EMP"}, true, std::nullopt);
    }
    EXPECT_TRUE(f.waitForIdle());
}

} // namespace
