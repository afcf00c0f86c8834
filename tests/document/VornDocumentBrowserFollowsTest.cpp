// A connection document in a real window over the real backend, whose browser follows the database:
// definitions changed from the SQL editor or dropped through the browser's DDL controller show in the
// outline, the completion names and the import's target list once the background checker has looked,
// without the user doing anything; in manual-commit mode after the Commit. On SQLite, PostgreSQL and
// MariaDB, in the connection's own schema and in another one.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "SecondSchema.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/BrowserControllerDelegate.h"
#include "browser/BrowserElementStore.h"
#include "browser/BrowserOutlineModel.h"
#include "browser/BrowserOutlineView.h"
#include "browser/BrowserViewController.h"
#include "client/VornBrowserClient.h"
#include "client/VornProcedureClient.h"
#include "ddl/DDLController.h"
#include "ddl/ProcedureEditorController.h"
#include "document/BackgroundController.h"
#include "document/BrowserRouting.h"
#include "document/DdlRouting.h"
#include "document/ImportRouting.h"
#include "document/ProcedureRouting.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "kit/CommandMenu.h"
#include "window/SimpleTextController.h"
#include "window/VornTabbedWindowController.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace
{

// Calls that wait until the test moves time: only the passes the test asks for run.
class ManualTimers : public BackgroundCheckTimers
{
public:
    Cancel after(double, std::function<void()>) override
    {
        return [] {};
    }
};

QString unique(const QString &name)
{
    return QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
}

class VornDocumentBrowserFollowsTest : public DocumentDatabaseTest
{
protected:
    void TearDown() override
    {
        DocumentDatabaseTest::TearDown();
        if (IsSkipped())
            return;
        TestRootClient cleanup;
        if (!cleanup.connect(target_, 10, 1))
            return;
        for (const QString &statement : std::as_const(cleanups_))
            cleanup.execute(statement);
    }

    bool postgres() const { return GetParam() == "PostgreSQL"; }
    bool mysql() const { return GetParam() == "MySQL"; }

    // Connected and showing the connection's schema, with a checker over this document alone that has
    // made its first pass, as the application's does when a document connects: what other connections
    // to the target had cached before is brought up to date.
    void connect(quint64 autoCommit = 1)
    {
        ASSERT_NO_FATAL_FAILURE(connectTo(target_, autoCommit));
        showConnectionSchema();
        checks_ = std::make_unique<BackgroundController>(
            [support = document->backgroundSupport()] {
                return QList<BackgroundControllerSupportPtr>{support};
            },
            std::make_unique<ManualTimers>());
        checks_->startup();
        checks_->notifyOfNewDocument();
        ASSERT_WAIT_FOR_MS(!checks_->isChecking(), 30000);
        waitForIdle();
    }

    // What the application's checker does once the document marked its definitions: one pass.
    void checkerRuns()
    {
        checks_->notifyOfDirtyDocument();
        ASSERT_WAIT_FOR_MS(!checks_->isChecking(), 30000);
        waitForIdle();
    }

    BrowserViewController *pane() const { return document->roles().browserRouting().browserViewController(); }

    // The names the outline shows, in every section.
    QStringList shownNames() const
    {
        QStringList names;
        for (const BrowserElementPtr &element : pane()->activeItems())
            names << element->name();
        return names;
    }

    QStringList importTargets() const
    {
        QStringList names;
        for (const BrowserElementPtr &element :
             document->roles().importRouting().importControllerNeedsImportableBrowserElements(nullptr))
            names << element->name();
        return names;
    }

    // Shown in the outline, offered by completion and as an import target; or in none of them.
    // completed: the name as completion writes it, when that is not the bare table name.
    ::testing::AssertionResult everywhere(const QString &table, bool shown,
                                          const QString &completed = {}) const
    {
        const bool outline = shownNames().contains(table);
        const bool completion =
            document->roles().browserController()->tableAndViewNamesForAutoComplete().contains(
                completed.isEmpty() ? table : completed);
        const bool import = importTargets().contains(table);
        if (outline == shown && completion == shown && import == shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << table.toStdString() << (shown ? " missing" : " still there") << ": outline " << outline
               << ", completion " << completion << ", import targets " << import;
    }

    // Runs the text in the editor; the run must succeed.
    void runInEditor(const QString &sql)
    {
        ASSERT_NO_FATAL_FAILURE(runToEnd(sql));
        const QString outcome = document->roles().simpleTextController()->text();
        ASSERT_FALSE(outcome.contains("error occurred")) << outcome.toStdString();
    }

    // The schema chosen in the browser's pop-up, as the user does.
    void chooseSchema(const QString &schema)
    {
        QComboBox *schemas = pane()->schemaSelection();
        ASSERT_GE(schemas->findText(schema), 0) << schema.toStdString();
        schemas->setCurrentIndex(schemas->findText(schema));
        pane()->schemaSelectionUpdated(nullptr);
        waitForIdle();
        ASSERT_EQ(document->roles().browserRouting().selectedSchema(), schema);
    }

    // A second schema the test user may create tables in, made after the connect (attached on SQLite);
    // its name, or empty when it could not be made.
    QString secondSchema()
    {
        // MariaDB's test user may not create databases: the server's root makes and grants the second one.
        const QString schema = mysql() ? target_.database + "_second" : unique("bf_other");
        if (mysql()) {
            EXPECT_TRUE(grantedMariaDbDatabase(schema));
            return HasFailure() ? QString() : schema;
        }
        if (postgres()) {
            TestRootClient setup;
            if (!setup.connect(target_, 10, 1))
                return {};
            setup.execute("DROP SCHEMA " + schema + " CASCADE");
            if (!setup.run("CREATE SCHEMA " + schema))
                return {};
            cleanups_ << "DROP SCHEMA " + schema + " CASCADE";
            return schema;
        }
        runInEditor("ATTACH DATABASE '" + sqliteTarget(folder_, "other.db").database + "' AS " + schema);
        return HasFailure() ? QString() : schema;
    }

    // Afterwards, whatever the test left behind.
    QStringList cleanups_;
    std::unique_ptr<BackgroundController> checks_;
};

// Each step changes definitions from the editor; once the checker has looked, the browser, completion
// and the import's targets agree with the database.
TEST_P(VornDocumentBrowserFollowsTest, DefinitionsChangedInTheEditorShowWithoutUserAction)
{
    const QString first = unique("bf_first");
    const QString renamed = unique("bf_renamed");
    const QString queried = unique("bf_queried");
    const QString routine = unique("bf_routine");
    cleanups_ << "DROP TABLE " + first << "DROP TABLE " + renamed << "DROP TABLE " + queried;
    QString routineSql;
    if (postgres()) {
        routineSql = "CREATE FUNCTION " + routine + "() RETURNS integer AS $$ SELECT 1 $$ LANGUAGE sql";
        cleanups_ << "DROP FUNCTION " + routine + "()";
    } else if (mysql()) {
        routineSql =
            "DELIMITER $$\nCREATE PROCEDURE " + routine + "()\nBEGIN\n  SELECT 1;\nEND$$\nDELIMITER ;";
        cleanups_ << "DROP PROCEDURE " + routine;
    } else {
        routineSql = "CREATE VIEW " + routine + " AS SELECT 1 AS one";
        cleanups_ << "DROP VIEW " + routine;
    }
    for (const QString &statement : std::as_const(cleanups_)) {
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(target_, 10, 1));
        setup.execute(statement);
    }
    ASSERT_NO_FATAL_FAILURE(connect());
    struct Step {
        const char *what;
        QString sql;
        QStringList shown;
        QStringList gone;
    };
    const Step steps[] = {
        {"create", "CREATE TABLE " + first + " (id INTEGER)", {first}, {}},
        {"rename", "ALTER TABLE " + first + " RENAME TO " + renamed, {renamed}, {first}},
        {"create, then a query that ends the run with rows",
         "CREATE TABLE " + queried + " (id INTEGER);\nSELECT * FROM " + queried,
         {queried},
         {}},
        {"routine", routineSql, {routine}, {}},
        {"drop", "DROP TABLE " + renamed, {}, {renamed}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(runInEditor(step.sql));
        EXPECT_TRUE(document->session().dirtyDDL.load()) << "the run marks the definitions for the checker";
        ASSERT_NO_FATAL_FAILURE(checkerRuns());
        for (const QString &name : step.shown)
            EXPECT_TRUE(shownNames().contains(name)) << name.toStdString();
        for (const QString &name : step.gone)
            EXPECT_FALSE(shownNames().contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(everywhere(queried, true));
    EXPECT_TRUE(everywhere(renamed, false));
}

// In manual-commit mode what the transaction defines shows once a Commit ended it, the button's or a
// COMMIT run in the editor, where the database keeps definitions in the transaction; MariaDB commits
// them itself at once.
TEST_P(VornDocumentBrowserFollowsTest, ManualCommitShowsDefinitionsOnceTheyAreCommitted)
{
    struct Case {
        const char *what;
        std::function<void()> commit;
    };
    const Case cases[] = {
        {"the Commit command",
         [this] {
             ASSERT_TRUE(document->roles().browserController()->canCommitOrRollback());
             document->roles().browserController()->commit();
             waitForIdle();
         }},
        {"COMMIT in the editor", [this] { runInEditor("COMMIT"); }},
    };
    TestRootClient setup;
    ASSERT_TRUE(setup.connect(target_, 10, 1));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = unique(QStringLiteral("bf_manual_%1").arg(&c - cases));
        cleanups_ << "DROP TABLE " + table;
        setup.execute("DROP TABLE " + table);
        ASSERT_NO_FATAL_FAILURE(runInEditor("CREATE TABLE " + table + " (id INTEGER)"));
        const bool definitionsCommit = document->session().vornRoot->dataDefinitionCausesTransactionCommit();
        EXPECT_EQ(document->session().dirtyDDL.load(), definitionsCommit);
        if (!definitionsCommit) {
            ASSERT_NO_FATAL_FAILURE(c.commit());
            EXPECT_TRUE(document->session().dirtyDDL.load())
                << "the Commit marks the definitions that waited for it";
        }
        ASSERT_NO_FATAL_FAILURE(checkerRuns());
        EXPECT_TRUE(everywhere(table, true));
    }
}

// A table an assistant creates through the DDL controller comes into the outline, and one it drops
// leaves it, its favourite with it.
TEST_P(VornDocumentBrowserFollowsTest, TablesTheDdlControllerCreatesAndDropsComeAndGo)
{
    const QString table = unique("bf_assisted");
    cleanups_ << "DROP TABLE " + table;
    {
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(target_, 10, 1));
        setup.execute("DROP TABLE " + table);
    }
    ASSERT_NO_FATAL_FAILURE(connect());
    DDLController *ddl = static_cast<BrowserControllerDelegate &>(document->roles().browserRouting())
                             .browserWantsDDLController();
    QString error;
    ASSERT_TRUE(ddl->executeCreateSql({"CREATE TABLE " + table + " (id INTEGER)"}, "Table", &error))
        << error.toStdString();
    // What the assistant's create page tells the document after its success.
    document->roles().ddlRouting().DDLControllerNeedsBackgroundReloadConnectionInfo();
    ASSERT_NO_FATAL_FAILURE(checkerRuns());
    ASSERT_TRUE(everywhere(table, true));

    BrowserController *browser = document->roles().browserController();
    const BrowserElementPtr element = browser->dataBrowserElementStore()->findElementInStoreWithName(
        table, document->roles().browserRouting().selectedSchema());
    ASSERT_TRUE(element);
    browser->updateFavouriteStatus(true, *element);
    ddl->drop(element, window->window());
    ASSERT_TRUE(answerMessageBox("Drop"));
    ASSERT_WAIT_FOR(document->roles().simpleTextController()->text() == "Dropped " + table);
    waitForIdle();
    ASSERT_NO_FATAL_FAILURE(checkerRuns());
    EXPECT_TRUE(everywhere(table, false));
    EXPECT_FALSE(browser->itemIsFavourite(*element));
}

// The browser's commands on its selected object, and its reload, reach it from a menu of the window
// whatever has the keyboard, as the menu bar's items do.
TEST_P(VornDocumentBrowserFollowsTest, TheBrowsersCommandsAreReachableFromTheWindowsMenus)
{
    const QString table = unique("bf_menus");
    ASSERT_NO_FATAL_FAILURE(createTable(target_, table, {"CREATE TABLE " + table + " (id INTEGER)"}));
    cleanups_ << "DROP TABLE " + table;
    ASSERT_NO_FATAL_FAILURE(connect());
    BrowserController *browser = document->roles().browserController();
    const BrowserElementPtr element = browser->dataBrowserElementStore()->findElementInStoreWithName(
        table, document->roles().browserRouting().selectedSchema());
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(element));
    editor->sqlTextView()->setFocus();

    QMenu menu;
    QHash<QString, QAction *> items;
    for (const char *action :
         {"menuInfo:", "menuFavourite:", "menuTruncate:", "menuDrop:", "reloadConnectionInfo:"})
        items.insert(action, CommandMenu::addItem(&menu, window->window(), action, action));
    CommandMenu::validate(&menu, window->window());
    for (QAction *item : std::as_const(items))
        EXPECT_TRUE(item->isEnabled()) << CommandMenu::actionOf(item).toStdString();
    EXPECT_EQ(items.value("menuInfo:")->text(), "&Open Info on " + table);

    items.value("menuFavourite:")->trigger();
    EXPECT_TRUE(browser->itemIsFavourite(*element));
    CommandMenu::validate(&menu, window->window());
    EXPECT_TRUE(items.value("menuFavourite:")->isChecked());

    items.value("menuDrop:")->trigger();
    ASSERT_TRUE(answerMessageBox("Cancel"));
    items.value("reloadConnectionInfo:")->trigger();
    waitForIdle();
    EXPECT_TRUE(everywhere(table, true)) << "the reload reads the shown schema again";
}

// The browser showing another schema follows what is created there.
TEST_P(VornDocumentBrowserFollowsTest, AnotherSchemaShownInTheBrowserFollowsToo)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    const QString schema = secondSchema();
    ASSERT_FALSE(schema.isEmpty());
    // A schema that came after the connect is listed once the connection's information is reloaded.
    ASSERT_TRUE(pane()->validateAction("reloadConnectionInfo:"));
    pane()->reloadConnectionInfo(nullptr);
    waitForIdle();
    ASSERT_NO_FATAL_FAILURE(chooseSchema(schema));

    const QString table = unique("bf_there");
    cleanups_ << "DROP TABLE " + schema + "." + table;
    ASSERT_NO_FATAL_FAILURE(runInEditor("CREATE TABLE " + schema + "." + table + " (id INTEGER)"));
    ASSERT_NO_FATAL_FAILURE(checkerRuns());
    // SQLite cannot make an attached database the one bare names resolve in: completion qualifies.
    EXPECT_TRUE(everywhere(table, true, postgres() || mysql() ? QString() : schema + "." + table));
    EXPECT_EQ(document->roles().browserRouting().selectedSchema(), schema);
}

// An object an assistant creates in a schema other than the one shown is listed there when the user goes
// there, without a reload, although that schema's objects were read before.
TEST_P(VornDocumentBrowserFollowsTest, WhatAnAssistantCreatesInAnotherSchemaShowsThere)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    const QString own = document->roles().browserRouting().selectedSchema();
    const QString schema = secondSchema();
    ASSERT_FALSE(schema.isEmpty());
    pane()->reloadConnectionInfo(nullptr);
    waitForIdle();
    ASSERT_NO_FATAL_FAILURE(chooseSchema(schema));
    ASSERT_NO_FATAL_FAILURE(chooseSchema(own));

    const QString table = unique("bf_assisted_there");
    cleanups_ << "DROP TABLE " + schema + "." + table;
    DDLController *ddl = static_cast<BrowserControllerDelegate &>(document->roles().browserRouting())
                             .browserWantsDDLController();
    QString error;
    ASSERT_TRUE(
        ddl->executeCreateSql({"CREATE TABLE " + schema + "." + table + " (id INTEGER)"}, "Table", &error))
        << error.toStdString();
    document->roles().ddlRouting().DDLControllerNeedsBackgroundReloadConnectionInfo();
    ASSERT_NO_FATAL_FAILURE(checkerRuns());
    ASSERT_NO_FATAL_FAILURE(chooseSchema(schema));
    VORN_WAIT_UNTIL(shownNames().contains(table), 5000);
    ASSERT_TRUE(shownNames().contains(table)) << shownNames().join(", ").toStdString();
}

// The user's own SET search_path or USE, in manual-commit mode: the browser's pop-up and outline show the
// schema the server now resolves names in, and the session keeps what the user set.
TEST_P(VornDocumentBrowserFollowsTest, TheBrowserShowsTheSchemaTheUsersOwnStatementChose)
{
    if (!postgres() && !mysql())
        GTEST_SKIP() << "SQLite resolves bare names in its main database whatever the user runs";
    ASSERT_NO_FATAL_FAILURE(connect(0));
    const QString schema = secondSchema();
    ASSERT_FALSE(schema.isEmpty());
    const QString table = unique("bf_set_there");
    {
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(target_, 10, 1));
        setup.execute("DROP TABLE " + schema + "." + table);
        ASSERT_TRUE(setup.run("CREATE TABLE " + schema + "." + table + " (id INTEGER)"));
        cleanups_ << "DROP TABLE " + schema + "." + table;
    }
    pane()->reloadConnectionInfo(nullptr);
    waitForIdle();
    ASSERT_NE(document->roles().browserRouting().selectedSchema(), schema);

    ASSERT_NO_FATAL_FAILURE(runInEditor(postgres() ? "SET search_path TO " + schema : "USE " + schema));
    // Inside the user's transaction the session asks the server nothing until a statement of the user's
    // has read (a SET TRANSACTION may still follow); the next query lets it ask.
    ASSERT_NO_FATAL_FAILURE(runInEditor("SELECT 1"));
    ASSERT_WAIT_FOR_EQ(document->roles().browserRouting().selectedSchema(), schema);
    waitForIdle();
    EXPECT_EQ(pane()->schemaSelection()->currentText(), schema);
    VORN_WAIT_UNTIL(shownNames().contains(table), 5000);
    ASSERT_TRUE(shownNames().contains(table)) << shownNames().join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(runInEditor(postgres() ? "SHOW search_path" : "SELECT DATABASE()"));
    EXPECT_EQ(cell(0, 1), schema) << "the session keeps what the user set";
}

// A schema the user's statements add joins the browser's pop-up without a reload: CREATE SCHEMA followed
// by Commit, or SQLite's ATTACH; one rolled back or detached leaves it again.
TEST_P(VornDocumentBrowserFollowsTest, SchemasTheEditorAddsJoinTheListAndUndoneOnesLeaveIt)
{
    if (mysql())
        GTEST_SKIP() << "the test user may create no database";
    const QString kept = unique("bf_kept");
    const QString undone = unique("bf_undone");
    if (postgres()) {
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(target_, 10, 1));
        setup.execute("DROP SCHEMA " + kept + " CASCADE");
        setup.execute("DROP SCHEMA " + undone + " CASCADE");
        cleanups_ << "DROP SCHEMA " + kept + " CASCADE"
                  << "DROP SCHEMA " + undone + " CASCADE";
    }
    ASSERT_NO_FATAL_FAILURE(connect(0));
    BrowserController *browser = document->roles().browserController();
    if (postgres()) {
        ASSERT_NO_FATAL_FAILURE(runInEditor("CREATE SCHEMA " + kept));
        browser->commit();
        waitForIdle();
        ASSERT_NO_FATAL_FAILURE(runInEditor("CREATE SCHEMA " + undone));
        browser->rollback();
        waitForIdle();
    } else {
        for (const QString &schema : {kept, undone})
            ASSERT_NO_FATAL_FAILURE(runInEditor(
                "ATTACH DATABASE '" + sqliteTarget(folder_, schema + ".db").database + "' AS " + schema));
        ASSERT_NO_FATAL_FAILURE(runInEditor("DETACH DATABASE " + undone));
    }
    const QComboBox *schemas = pane()->schemaSelection();
    ASSERT_WAIT_FOR(schemas->findText(kept) >= 0);
    EXPECT_LT(schemas->findText(undone), 0);
    ASSERT_NO_FATAL_FAILURE(chooseSchema(kept));
}

// A build that made its routine under another name (a new function beside its namesake) names that one
// from then on: the tab's title and the browser's highlight follow it, also once the schema has been read
// again and the opened function is still listed.
TEST_P(VornDocumentBrowserFollowsTest, ABuildUnderAnotherNameIsTheOneTheTabAndTheOutlineName)
{
    if (!postgres())
        GTEST_SKIP() << "PostgreSQL's build reads back which routine it made";
    const QString routine = unique("bf_twice");
    const struct {
        const char *what;
        QStringList arguments;
        QString opened;
        QString built;
    } cases[] = {
        {"the only function of its name", {"integer"}, routine, routine + "(numeric)"},
        {"one of two namesakes", {"integer", "bigint"}, routine + "(bigint)", routine + "(numeric)"},
    };
    const QString drop =
        "DROP FUNCTION IF EXISTS " + routine + "(integer), " + routine + "(bigint), " + routine + "(numeric)";
    cleanups_ << drop;
    ASSERT_NO_FATAL_FAILURE(connect());
    document->setTabTitleFormat(MainWindowDocument::SelectedElementName);
    ProcedureEditorController *editor = document->roles().procedureRouting().procedureEditorController();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(runInEditor(drop));
        for (const QString &argument : c.arguments)
            ASSERT_NO_FATAL_FAILURE(runInEditor("CREATE FUNCTION " + routine + "(x " + argument +
                                                ") RETURNS " + argument +
                                                " LANGUAGE sql AS $$ SELECT x * 2 $$"));
        ASSERT_NO_FATAL_FAILURE(checkerRuns());
        ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(c.opened)));
        EXPECT_EQ(document->contextDisplayName(), c.opened);

        ASSERT_TRUE(editor->procedure());
        QString text = editor->sqlEditorTextStorage()->string();
        const QString from = "(x " + c.arguments.last() + ")";
        ASSERT_TRUE(text.contains(from)) << text.toStdString();
        editor->sqlEditorTextStorage()->replaceContents(text.replace(from, "(x numeric)"));
        editor->sourceUpdated();
        ASSERT_TRUE(editor->canCompile());
        editor->compileAndCommit();
        ASSERT_WAIT_FOR(editor->procedure()->name() == c.built);
        waitForIdle();
        EXPECT_EQ(document->contextDisplayName(), c.built) << "the tab's title";

        ASSERT_NO_FATAL_FAILURE(checkerRuns());
        EXPECT_TRUE(shownNames().contains(c.built)) << shownNames().join(", ").toStdString();
        EXPECT_TRUE(shownNames().contains(routine + "(" + c.arguments.last() + ")"));
        const BrowserElementPtr highlighted =
            pane()->outlineModel()->elementAt(pane()->outlineView()->currentIndex());
        ASSERT_TRUE(highlighted) << "a row stays highlighted";
        EXPECT_EQ(highlighted->name(), c.built);
        EXPECT_EQ(document->contextDisplayName(), c.built);
    }
}

VORN_FOR_EVERY_DATABASE(VornDocumentBrowserFollowsTest);

} // namespace
