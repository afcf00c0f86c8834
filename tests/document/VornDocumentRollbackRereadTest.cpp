// What the grid reads again after the user's Rollback, in a real document on PostgreSQL: a table's rows,
// so that they show what the database holds again, but never a view's, whose query may write.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "document/DocumentRoles.h"
#include "document/StatementRouting.h"
#include "document/VornDocument.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

namespace
{

const QString itemTable = QStringLiteral("rb_doc_item");
const QString noteTable = QStringLiteral("rb_doc_note");
const QString notingView = QStringLiteral("rb_doc_noting");

class VornDocumentRollbackRereadTest : public DocumentDatabaseTest
{
protected:
    void prepare() override
    {
        if (GetParam() != "PostgreSQL")
            return;
        // The view writes a row into the note table each time it is read.
        ASSERT_NO_FATAL_FAILURE(
            createTable(target_, noteTable,
                        {"DROP VIEW IF EXISTS " + notingView, "CREATE TABLE " + noteTable + " (n INTEGER)"}));
        ASSERT_NO_FATAL_FAILURE(createTable(
            target_, itemTable,
            {"CREATE TABLE " + itemTable + " (id INTEGER PRIMARY KEY, qty INTEGER)",
             "INSERT INTO " + itemTable + " VALUES (1, 10)",
             "CREATE OR REPLACE FUNCTION rb_doc_note() RETURNS integer LANGUAGE sql AS $$ INSERT INTO " +
                 noteTable + " VALUES (1) RETURNING n $$",
             "CREATE VIEW " + notingView + " AS SELECT rb_doc_note() AS noted, id, qty FROM " + itemTable}));
    }

    // What another session counts in the table.
    QString countOf(const QString &table) const
    {
        TestRootClient other;
        EXPECT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
        return valueOf(other, "SELECT count(*) FROM " + table);
    }
};

VORN_FOR_EVERY_DATABASE(VornDocumentRollbackRereadTest);

} // namespace

// In manual-commit mode, with an UPDATE of the table rolled back: the table's grid shows the rows as the
// database holds them again. The view's grid keeps the rows it read, says so on the grid until a refresh
// reads them, and does not read the view again: that would write into the transaction just ended, and
// "Uncommitted changes" would stand.
TEST_P(VornDocumentRollbackRereadTest, RollbackReadsATableAgainButNotAView)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "a view whose query writes";
    ASSERT_NO_FATAL_FAILURE(connectTo(target_, 0));
    ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
    StatusManager &status = *document->session().statusManager;
    ResultsetController *rows = document->roles().resultsetController();
    const QLabel *staleNotice =
        document->roles().statementRouting().resultsetViewController()->staleRowsNotice();
    struct Case {
        QString element;
        QString qtyAfter;
        QString status;
        bool stale;
    };
    const Case cases[] = {
        {itemTable, "10", "Successfully rolled back changes from the database", false},
        {notingView, "20",
         "Successfully rolled back changes from the database. The view's rows were read before the rollback "
         "and were not read again: refresh to read them.",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element.toStdString());
        ASSERT_NO_FATAL_FAILURE(runToEnd("UPDATE " + itemTable + " SET qty = 20"));
        ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(c.element)));
        ASSERT_EQ(rows->numberOfRowsInResultset(), 1);
        EXPECT_EQ(rows->objectValueForColumn("qty", 1).toString(), "20");
        EXPECT_TRUE(document->session().vornRoot->dirty());
        document->roles().browserController()->rollback();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        ASSERT_WAIT_FOR_EQ(status.connectionStatusText(), c.status);
        EXPECT_EQ(rows->objectValueForColumn("qty", 1).toString(), c.qtyAfter);
        EXPECT_EQ(!staleNotice->isHidden(), c.stale) << "the grid says its rows may be stale";
        EXPECT_TRUE(c.stale == staleNotice->text().contains("before the rollback"))
            << staleNotice->text().toStdString();
        EXPECT_FALSE(document->session().vornRoot->dirty()) << "nothing wrote after the rollback";
        document->roles().browserController()->commit();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        EXPECT_EQ(countOf(noteTable), "0") << "the view was not read again";
        // The user's refresh reads the rows again, and the grid no longer calls them stale.
        rows->refresh();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        EXPECT_EQ(rows->objectValueForColumn("qty", 1).toString(), "10");
        EXPECT_TRUE(staleNotice->isHidden());
        document->roles().browserController()->rollback();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
    }
}
