/*
 * Runs the controller's truncate and drop on a real table or routine and checks what reaches the
 * document, the status messages and the database. A test starts an action, answer() clicks a
 * button on the confirmation box by its text, and the test then waits for the document to record
 * the result and for finished(): releases matching reservations and the root free. SetUp creates
 * vddl_t with one row, so a count of "1" afterwards shows an action changed nothing and "0" that
 * truncate ran; TearDown drops it.
 */
#include "DdlBackendSupport.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "client/VornRootClient.h"
#include "ddl/DdlWaitWindow.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

// Truncate and drop through the controller, confirmed on a window, against each test database.
namespace
{

// Returns the first visible QMessageBox among the top-level widgets, or null; tests also use a
// null result to show that no question was asked.
QMessageBox *openQuestion()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

void answer(const QString &button)
{
    QMessageBox *box = nullptr;
    // The box may not be up yet when answer() is called. The assignment inside the condition keeps
    // the box found by the check that succeeded.
    ASSERT_WAIT_FOR((box = openQuestion()) != nullptr);
    for (QAbstractButton *candidate : box->buttons()) {
        if (candidate->text() == button) {
            candidate->click();
            return;
        }
    }
    // Names the button and the box's text, so a test that answers the wrong question shows which
    // one was open.
    FAIL() << "no button " << button.toStdString() << " on \"" << box->text().toStdString() << '"';
}

class DDLControllerTest : public DdlDatabaseTest
{
protected:
    void SetUp() override
    {
        DdlDatabaseTest::SetUp();
        // A skipped or failed base SetUp leaves no database to work against, so the table is not
        // created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Removes a table left by an earlier run before creating it again.
        dropTables({"t"});
        ASSERT_TRUE(testRoot->run("CREATE TABLE vddl_t (x INTEGER)"));
        ASSERT_TRUE(testRoot->run("INSERT INTO vddl_t VALUES (1)"));
        // The window is the parent passed to truncate and drop, so it is shown before any test
        // runs.
        window.show();
    }
    void TearDown() override
    {
        // testRoot is null when the base SetUp did not connect, and there is then nothing to drop.
        if (testRoot)
            dropTables({"t"});
        DdlDatabaseTest::TearDown();
    }

    BrowserElementPtr element(const QString &tableName, const QString &type = "TABLE") const
    {
        // The element sits in the schema the browser has selected; the type defaults to TABLE, the
        // kind that truncate and drop accept.
        return std::make_shared<BrowserElement>(tableName, root->browser()->selectedSchema(), type, 0);
    }
    // True once every reservation the document made has been released and the root holds no
    // reservation.
    bool finished() const { return document->releases == document->reservations && !root->reserved(); }
    // Joins each status message as "title: message"; tests count them before an action to find the
    // one it adds.
    QStringList alerts() const
    {
        QStringList texts;
        for (const auto &message : status->messageQueue())
            texts << message->title + ": " + message->message;
        return texts;
    }

    QWidget window;
};

TEST_P(DDLControllerTest, TruncateEmptiesTheTableAfterConfirmation)
{
    // Truncate is offered for a table, but not for a view or for no element.
    ASSERT_TRUE(controller->canTruncate(element("vddl_t")));
    EXPECT_FALSE(controller->canTruncate(element("vddl_t", "VIEW")));
    EXPECT_FALSE(controller->canTruncate(nullptr));

    controller->truncate(element("vddl_t"), &window);
    ASSERT_NO_FATAL_FAILURE(answer("Truncate"));
    ASSERT_WAIT_FOR(!document->performed.isEmpty());
    EXPECT_EQ(document->performed, QStringList{"Truncated vddl_t"});
    // Truncating clears the document's results once and does not reload metadata, unlike drop.
    EXPECT_EQ(document->clearedResults, 1);
    EXPECT_EQ(document->backgroundReloads, 0);
    ASSERT_WAIT_FOR(finished());
    // The wait window is gone once the action has finished.
    EXPECT_EQ(controller->waitWindow(), nullptr);
    EXPECT_EQ(firstValue("SELECT count(*) FROM vddl_t"), "0");
}

TEST_P(DDLControllerTest, DropRemovesTheObjectAndReloadsTheMetadata)
{
    // A constraint element cannot be dropped through this action.
    EXPECT_FALSE(controller->canDrop(element("vddl_t", "CONSTRAINT")));
    controller->drop(element("vddl_t"), &window);
    ASSERT_NO_FATAL_FAILURE(answer("Drop"));
    ASSERT_WAIT_FOR(!document->performed.isEmpty());
    EXPECT_EQ(document->performed, QStringList{"Dropped vddl_t"});
    // Drop reloads the metadata once in the background.
    EXPECT_EQ(document->backgroundReloads, 1);
    ASSERT_WAIT_FOR(finished());
    // The count query fails once the table is gone, so firstValue gives a null string.
    EXPECT_TRUE(firstValue("SELECT count(*) FROM vddl_t").isNull()) << "the table is still there";
}

TEST_P(DDLControllerTest, FailureIsReportedAndNothingIsPerformed)
{
    // Both actions run against vddl_missing, which does not exist, so the database refuses the
    // statement.
    const struct {
        bool truncate;
        const char *button;
        const char *text;
    } cases[] = {{true, "Truncate", "A database error occurred while trying to truncate the object."},
                 {false, "Drop", "A database error occurred while trying to drop the object."}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.button);
        // Counted per case, since the truncate case leaves its alert in the queue when the drop
        // case runs.
        const int alertsBefore = int(alerts().size());
        if (row.truncate)
            controller->truncate(element("vddl_missing"), &window);
        else
            controller->drop(element("vddl_missing"), &window);
        ASSERT_NO_FATAL_FAILURE(answer(row.button));
        ASSERT_WAIT_FOR(alerts().size() > alertsBefore);
        // The alert title is "Database error", and its message begins with the action's text.
        EXPECT_TRUE(alerts().last().startsWith(QStringLiteral("Database error: ") + row.text))
            << alerts().last().toStdString();
        ASSERT_WAIT_FOR(finished());
        EXPECT_TRUE(document->performed.isEmpty());
        EXPECT_EQ(document->backgroundReloads, 0);
    }
    // The failures left the real table and its one row as they were.
    EXPECT_EQ(firstValue("SELECT count(*) FROM vddl_t"), "1");
}

TEST_P(DDLControllerTest, CancelOrARefusedFocusChangesNothing)
{
    controller->truncate(element("vddl_t"), &window);
    // Cancelling the truncate question runs nothing.
    ASSERT_NO_FATAL_FAILURE(answer("Cancel"));
    // With a focus change refused, the drop stops before any question is shown.
    document->allowFocusChange = false;
    controller->drop(element("vddl_t"), &window);
    EXPECT_EQ(openQuestion(), nullptr) << "a refused focus change asks nothing";
    EXPECT_EQ(document->clearedResults, 0);
    // Neither action made a reservation.
    EXPECT_EQ(document->reservations, 0);
    EXPECT_EQ(firstValue("SELECT count(*) FROM vddl_t"), "1");
}

TEST_P(DDLControllerTest, BusyRootDisablesEveryAction)
{
    EXPECT_TRUE(controller->canCreateNew("TABLE"));
    // Another action holds the root, which disables truncate, drop and create.
    ASSERT_TRUE(root->reserveRoot("Another action"));
    EXPECT_FALSE(controller->canTruncate(element("vddl_t")));
    EXPECT_FALSE(controller->canDrop(element("vddl_t")));
    EXPECT_FALSE(controller->canCreateNew("TABLE"));
    // A confirmed truncate on a busy root ends without a wait sheet or a message.
    controller->truncate(element("vddl_t"), &window);
    ASSERT_NO_FATAL_FAILURE(answer("Truncate"));
    EXPECT_EQ(controller->waitWindow(), nullptr);
    root->releaseReservedRoot();
    EXPECT_EQ(firstValue("SELECT count(*) FROM vddl_t"), "1");
}

// A routine chosen among namesakes is dropped as itself and no other; a name that names several is
// refused with a clear error and drops nothing.
TEST_P(DDLControllerTest, DropOfARoutineDropsExactlyTheOneChosen)
{
    const bool postgres = GetParam() == "PostgreSQL";
    if (!postgres && GetParam() != "MySQL")
        GTEST_SKIP() << "routines share names on PostgreSQL, and a function a procedure's on MariaDB";
    const QString schema = root->browser()->selectedSchema();
    struct Case {
        const char *what;
        QString schema;
        QString name;
        QString type;
        QString chosen;
        QString left;
        const char *error;
    };
    // For each case, left is what remains after the drop. On PostgreSQL it is the argument types
    // of the routines still named c.name in c.schema, in creation order; on MySQL it is the
    // routine types still named c.name. For example, dropping "vddl_twice(bigint)" leaves
    // "integer", and the refused bare name leaves "integer,bigint".
    QList<Case> cases;
    if (postgres) {
        cases = {{"one of two by its argument types", schema, "vddl_twice", "FUNCTION", "vddl_twice(bigint)",
                  "integer", nullptr},
                 {"in another schema", "vddl_second", "vddl_twice", "FUNCTION", "vddl_twice(integer)",
                  "bigint", nullptr},
                 {"a name that needs quotes", schema, "Vddl Twice", "FUNCTION", "Vddl Twice(bigint)",
                  "integer", nullptr},
                 {"a name alone that names both", schema, "vddl_twice", "FUNCTION", "vddl_twice",
                  "integer,bigint", "More than one function or procedure is named 'vddl_twice'"}};
        // A fresh second schema holds its own pair of overloads for the "in another schema" case.
        ASSERT_TRUE(testRoot->run("DROP SCHEMA IF EXISTS vddl_second CASCADE"));
        ASSERT_TRUE(testRoot->run("CREATE SCHEMA vddl_second"));
    } else {
        cases = {{"the function beside a procedure", schema, "vddl_twice", "FUNCTION", "vddl_twice",
                  "PROCEDURE", nullptr},
                 {"the procedure beside a function", schema, "vddl_twice", "PROCEDURE", "vddl_twice",
                  "FUNCTION", nullptr}};
    }
    // string_agg and group_concat return the remaining entries comma-separated in one value; the
    // case's schema and name are pasted into the SQL as given.
    const auto left = [&](const Case &c) {
        return postgres
                   ? firstValue("SELECT string_agg(oidvectortypes(p.proargtypes), ',' ORDER BY p.oid) "
                                "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                                "n.nspname = '" +
                                c.schema + "' AND p.proname = '" + c.name + "'")
                   : firstValue("SELECT group_concat(ROUTINE_TYPE) FROM information_schema.ROUTINES WHERE "
                                "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = '" +
                                c.name + "'");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (postgres) {
            // Schema and name are double-quoted, so "Vddl Twice", with a space and capitals, is
            // created under exactly that name.
            const QString routine = "\"" + c.schema + "\".\"" + c.name + "\"";
            // Recreates both overloads with integer first, so every case starts from two routines
            // and oid order puts integer before bigint.
            testRoot->run("DROP FUNCTION IF EXISTS " + routine + "(integer), " + routine + "(bigint)");
            ASSERT_TRUE(testRoot->run("CREATE FUNCTION " + routine +
                                      "(x integer) RETURNS integer LANGUAGE sql AS $$ SELECT x * 2 $$"));
            ASSERT_TRUE(testRoot->run("CREATE FUNCTION " + routine +
                                      "(x bigint) RETURNS bigint LANGUAGE sql AS $$ SELECT x * 3 $$"));
        } else {
            // The function and the procedure are recreated under one name for every case; the
            // DROPs are not asserted since either may be absent.
            testRoot->run("DROP FUNCTION IF EXISTS vddl_twice");
            testRoot->run("DROP PROCEDURE IF EXISTS vddl_twice");
            ASSERT_TRUE(
                testRoot->run("CREATE FUNCTION vddl_twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2"));
            ASSERT_TRUE(testRoot->run("CREATE PROCEDURE vddl_twice(IN x INT, OUT y INT) SET y = x * 2"));
        }
        const int alertsBefore = int(alerts().size());
        // Cleared, since the previous case recorded its own drop.
        document->performed.clear();
        // The element's name is c.chosen, which on PostgreSQL carries the argument list that picks
        // one overload.
        controller->drop(std::make_shared<BrowserElement>(c.chosen, c.schema, c.type, 0), &window);
        ASSERT_NO_FATAL_FAILURE(answer("Drop"));
        // A refused name posts an alert and records nothing; a chosen routine records "Dropped"
        // with the name as chosen.
        if (c.error) {
            ASSERT_WAIT_FOR(alerts().size() > alertsBefore);
            EXPECT_TRUE(alerts().last().contains(c.error)) << alerts().last().toStdString();
        } else {
            ASSERT_WAIT_FOR(!document->performed.isEmpty());
            EXPECT_EQ(document->performed, QStringList{"Dropped " + c.chosen});
        }
        ASSERT_WAIT_FOR(finished());
        EXPECT_EQ(left(c), c.left);
    }
    // Removes the second schema and any overloads left in the session's schema, under both names.
    if (postgres) {
        testRoot->run("DROP SCHEMA vddl_second CASCADE");
        testRoot->run("DROP FUNCTION IF EXISTS vddl_twice(integer), vddl_twice(bigint)");
        testRoot->run("DROP FUNCTION IF EXISTS \"Vddl Twice\"(integer), \"Vddl Twice\"(bigint)");
    } else {
        testRoot->run("DROP FUNCTION IF EXISTS vddl_twice");
        testRoot->run("DROP PROCEDURE IF EXISTS vddl_twice");
    }
}

VORN_FOR_EVERY_DATABASE(DDLControllerTest);

} // namespace
