// A connection document in a real window, through the real backend on SQLite, PostgreSQL and MariaDB:
// after connecting, its browser lists the schema's tables, and selecting one loads its rows into the
// document's grid.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/BrowserElementSection.h"
#include "browser/BrowserElementStore.h"
#include "browser/BrowserViewController.h"
#include "document/BrowserRouting.h"
#include "document/DocumentPrinting.h"
#include "document/VornDocument.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusBarElement.h"
#include "status/StatusManager.h"
#include "window/MainSplitView.h"
#include "window/SimpleTextController.h"
#include "window/SimpleTextViewController.h"
#include "window/VornTabbedWindowController.h"

#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace
{

// A table of this binary's own, so that tests running side by side on one server never share it.
const QString fruitTable = QStringLiteral("browser_doc_fruit");
const QString fruitIndex = QStringLiteral("browser_doc_fruit_by_name");

class VornDocumentBrowserTest : public DocumentDatabaseTest
{
protected:
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(
            createTable(target_, fruitTable,
                        {"CREATE TABLE " + fruitTable + " (id INTEGER, name VARCHAR(20))",
                         "INSERT INTO " + fruitTable + " VALUES (1, 'apple'), (2, 'pear'), (3, 'fig')",
                         "CREATE INDEX " + fruitIndex + " ON " + fruitTable + " (name)"}));
    }

    // Connected, with the connection's own schema chosen in the browser as its pane does.
    void connect()
    {
        ASSERT_NO_FATAL_FAILURE(connectTo(target_));
        showConnectionSchema();
    }

    BrowserElementPtr fruit() const { return shownElement(fruitTable); }

    // The index as the browser lists it ("table.name" where index names are unique per table).
    BrowserElementPtr fruitByName() const
    {
        const BrowserElementStore *store = document->roles().browserController()->dataBrowserElementStore();
        if (!store)
            return nullptr;
        for (const BrowserElementPtr &index :
             store->browserElementsOfType(BrowserElement::Index, store->selectedSchema()))
            if (index->name().endsWith(fruitIndex))
                return index;
        return nullptr;
    }
};

// The browser's context menu ends in the panel toggle, named as the window's View menu names it.
TEST_P(VornDocumentBrowserTest, TheContextMenuNamesThePanelToggleAsTheWindowDoes)
{
    BrowserViewController *browser = document->roles().browserRouting().browserViewController();
    ASSERT_NE(browser, nullptr);
    auto lastItem = [&] {
        std::unique_ptr<QMenu> menu(browser->generateContextMenu(nullptr));
        return menu->actions().last()->text();
    };
    auto expected = [&] {
        return window->mainSplitView()->viewAEnabled() ? "Hide &Browser Panel" : "Show &Browser Panel";
    };
    for (int toggle = 0; toggle < 2; ++toggle) {
        EXPECT_EQ(lastItem(), expected());
        window->toggleMainLeftView(nullptr);
        ASSERT_WAIT_FOR(!window->mainSplitView()->isAnimating());
    }
    EXPECT_EQ(lastItem(), expected());
}

TEST_P(VornDocumentBrowserTest, SelectingATableLoadsItsRowsIntoTheGrid)
{
    connect();
    ASSERT_WAIT_FOR_MS(fruit(), 30000);
    const BrowserElementPtr table = fruit();
    EXPECT_EQ(table->browserType(), BrowserElement::Table);
    EXPECT_EQ(document->session().statusManager->selectedSchema(), table->schema());

    ASSERT_NO_FATAL_FAILURE(selectInBrowser(table));

    EXPECT_EQ(document->roles().paneSelection().active(), ContentPane::Resultset);
    ASSERT_EQ(document->roles().resultsetController()->numberOfRowsInResultset(), 3);
    ASSERT_EQ(grid->tableModel()->rowCount(), 3);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << cell(row, 2);
    names.sort();
    EXPECT_EQ(names, (QStringList{"apple", "fig", "pear"}));
    EXPECT_EQ(document->session().statusManager->selectedElement()->name(), fruitTable);
    BrowserController *browser = document->roles().browserController();
    EXPECT_EQ(browser->browserHistory().size(), 1);
    EXPECT_EQ(browser->sharedRecentItems()->elements().first()->name(), fruitTable);

    // A quick filter the grid applies is what the history entry reloads later.
    auto quick = std::make_shared<ExtendedFilter>();
    quick->setQuickFilterColumns({"name"});
    quick->setQuickFilterOperators({"="});
    quick->setQuickFilterValues({"pear"});
    browser->loadElement(BrowserControllerLoadingElement::elementWithElement(table, quick));
    waitForIdle();
    ASSERT_EQ(document->roles().resultsetController()->numberOfRowsInResultset(), 1);
    EXPECT_EQ(cell(0, 2), "pear");
}

TEST_P(VornDocumentBrowserTest, SelectingAnIndexShowsItsDefinitionAsPrintableText)
{
    connect();
    ASSERT_WAIT_FOR_MS(fruitByName(), 30000);
    const BrowserElementPtr index = fruitByName();
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(index));

    ASSERT_EQ(document->roles().paneSelection().active(), ContentPane::SimpleText);
    const SimpleTextController *text = document->roles().simpleTextController();
    EXPECT_TRUE(text->text().contains(fruitIndex)) << text->text().toStdString();
    EXPECT_TRUE(text->text().contains(fruitTable)) << text->text().toStdString();
    ASSERT_TRUE(text->browserElement());
    EXPECT_EQ(text->browserElement()->name(), index->name());
    EXPECT_TRUE(document->roles().printing().contentAvailable());
    EXPECT_EQ(text->printViewNeedsContentTypeString(), "Index");
    const SimpleTextViewController *pane = window->simpleTextViewController();
    EXPECT_EQ(pane->textView()->toPlainText(), text->text()) << "the pane shows what the model holds";

    // Rows of the table replace the text, and the text pane no longer offers anything to print.
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(fruit()));
    EXPECT_EQ(document->roles().paneSelection().active(), ContentPane::Resultset);
    EXPECT_FALSE(document->roles().printing().contentAvailable());
}

// Leaving management mode gives the grid back what it showed before a management view took it: the
// table with its filter, named by the status bar and the window, or a statement's result the mode never
// touched. A result a view replaced cannot come back: then nothing is shown and no rows are counted.
TEST_P(VornDocumentBrowserTest, LeavingManagementModeShowsTheGridAsItWas)
{
    connect();
    ASSERT_WAIT_FOR_MS(fruit(), 30000);
    BrowserController &browser = *document->roles().browserController();
    ResultsetController &resultset = *document->roles().resultsetController();
    StatusManager &status = *document->session().statusManager;
    auto managementView = [&]() -> BrowserElementPtr {
        const BrowserElementStore *store = browser.managementBrowserElementStore();
        for (const BrowserElementSectionPtr &section : store->sectionsOfSchema(store->selectedSchema()))
            for (const BrowserElementPtr &element : section->elements())
                if (element->name() == "Version")
                    return element;
        return nullptr;
    };
    auto shows = [&](int rows) {
        return document->roles().paneSelection().active() == ContentPane::Resultset &&
               grid->tableModel()->rowCount() == rows && resultset.numberOfRowsInResultset() == rows &&
               status.loadedRows() == rows;
    };
    // Into the mode and out again, with a management view read in between or not.
    auto visitManagementMode = [&](bool readAView) {
        browser.toggleManagementMode();
        ASSERT_TRUE(browser.managementMode());
        waitForIdle();
        if (readAView) {
            ASSERT_TRUE(managementView());
            browser.requestExternalLoadOfElement(managementView(), nullptr);
            ASSERT_WAIT_FOR_MS(resultset.management() && grid->tableModel()->rowCount() > 0, 30000);
            waitForIdle();
        }
        browser.toggleManagementMode();
        ASSERT_FALSE(browser.managementMode());
        waitForIdle();
    };

    // The table with a quick filter, then a management view: the table comes back filtered, selected.
    auto quick = std::make_shared<ExtendedFilter>();
    quick->setQuickFilterColumns({"name"});
    quick->setQuickFilterOperators({"="});
    quick->setQuickFilterValues({"pear"});
    browser.requestExternalLoadOfElement(fruit(), quick);
    waitForIdle();
    ASSERT_TRUE(shows(1) && cell(0, 2) == "pear");
    ASSERT_NO_FATAL_FAILURE(visitManagementMode(true));
    ASSERT_WAIT_FOR_MS(shows(1), 30000);
    EXPECT_FALSE(resultset.management());
    EXPECT_EQ(cell(0, 2), "pear");
    ASSERT_TRUE(resultset.extendedFilter());
    EXPECT_EQ(resultset.extendedFilter()->quickFilterValues(), QVariantList{"pear"});
    ASSERT_NE(status.selectedElement(), nullptr);
    EXPECT_EQ(status.selectedElement()->name(), fruitTable);
    EXPECT_TRUE(window->window()->windowTitle().contains(fruitTable))
        << window->window()->windowTitle().toStdString();

    // A statement's result and no view read: the result stays.
    ASSERT_NO_FATAL_FAILURE(runToEnd("SELECT 'x' AS only_one"));
    ASSERT_TRUE(shows(1) && cell(0, 1) == "x");
    ASSERT_NO_FATAL_FAILURE(visitManagementMode(false));
    EXPECT_TRUE(shows(1) && cell(0, 1) == "x");

    // The same result replaced by a view: nothing is shown, and nothing counted.
    ASSERT_NO_FATAL_FAILURE(visitManagementMode(true));
    EXPECT_EQ(document->roles().paneSelection().active(), ContentPane::Nothing);
    EXPECT_EQ(resultset.numberOfRowsInResultset(), 0);
    EXPECT_LT(status.loadedRows(), 0) << "the status bar counts no records";
    EXPECT_FALSE(resultset.management());

    // A table asked for from a management view (a link, the history) leaves the mode for that table
    // alone: the outline selects it and the history gains just it.
    browser.requestExternalLoadOfElement(fruit(), quick);
    waitForIdle();
    ASSERT_TRUE(shows(1));
    browser.toggleManagementMode();
    browser.requestExternalLoadOfElement(managementView(), nullptr);
    ASSERT_WAIT_FOR_MS(resultset.management() && grid->tableModel()->rowCount() > 0, 30000);
    waitForIdle();
    const qsizetype entries = browser.browserHistory().size();
    browser.requestExternalLoadOfElement(fruit(), nullptr);
    waitForIdle();
    EXPECT_FALSE(browser.managementMode());
    EXPECT_TRUE(shows(3));
    ASSERT_NE(browser.dataBrowserElementStore()->selectedElement(), nullptr);
    EXPECT_EQ(browser.dataBrowserElementStore()->selectedElement()->name(), fruitTable);
    EXPECT_EQ(browser.browserHistory().size(), entries + 1);
}

VORN_FOR_EVERY_DATABASE(VornDocumentBrowserTest);

} // namespace
