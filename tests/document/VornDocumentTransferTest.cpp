// Import and export assistants of a connection document in a real window on SQLite: whatever the
// grid showed before one opened, it shows again once the assistant is closed.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "document/ExportRouting.h"
#include "document/ImportRouting.h"
#include "document/VornDocument.h"
#include "kit/AssistantWindowController.h"
#include "platform/PreferenceDefaults.h"
#include "platform/UserDefaults.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "transfer/ExportStatusViewController.h"
#include "transfer/ExportViewController.h"
#include "transfer/ImportController.h"
#include "transfer/ImportDetectWait.h"
#include "transfer/ImportInitialViewController.h"
#include "transfer/ImportStatusViewController.h"
#include "transfer/ImportViewController.h"
#include "window/VornTabbedWindowController.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class VornDocumentTransferTest : public SqliteDocumentTest
{
protected:
    void prepare() override { PreferenceDefaults::setDefaultPreferences(UserDefaults::standard()); }

    void afterOpening() override
    {
        ASSERT_NO_FATAL_FAILURE(connectTo(sqliteTarget(folder)));
        runToEnd("CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT)");
        runToEnd("INSERT INTO fruit VALUES (1, 'apple'), (2, 'pear'), (3, 'plum')");
    }

    QStringList gridColumn(int column) const
    {
        QStringList values;
        for (int row = 0; row < grid->tableModel()->rowCount(); ++row)
            values.append(cell(row, column));
        return values;
    }
};

} // namespace

// Cancelled at once, or closed after the rows went out.
TEST_F(VornDocumentTransferTest, ClosingAnAssistantLeavesTheGridAsItWas)
{
    const auto importWizard = [&]() -> AssistantWindowController * {
        auto *assistant = qobject_cast<ImportViewController *>(window->currentImportViewController());
        return assistant ? assistant->assistantWindowController() : nullptr;
    };
    const auto exportAssistant = [&] {
        return qobject_cast<ExportViewController *>(window->currentExportViewController());
    };
    const auto exportWizard = [&]() -> AssistantWindowController * {
        return exportAssistant() ? exportAssistant()->assistantWindowController() : nullptr;
    };
    const QString destination = folder.filePath("fruit.xlsx");
    struct Case {
        const char *name;
        std::function<void()> open;
        std::function<AssistantWindowController *()> wizard;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"import cancelled", [&] { document->importData(nullptr); }, importWizard,
         [&] { importWizard()->cancelButton()->click(); }},
        {"export cancelled", [&] { document->exportData(nullptr); }, exportWizard,
         [&] { exportWizard()->cancelButton()->click(); }},
        {"export of the rows shown, closed", [&] { document->exportData(nullptr); }, exportWizard,
         [&] {
             exportAssistant()->exportStatusViewController()->setDestinationChooser(
                 [&](QWidget *, const QString &) { return destination; });
             for (int step = 0; step < 4; ++step)
                 exportWizard()->nextButton()->click();
             ASSERT_WAIT_FOR_MS(QFile::exists(destination) && exportWizard()->nextButton()->isEnabled(),
                                30000);
             exportWizard()->nextButton()->click();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runToEnd("SELECT id, name FROM fruit ORDER BY id");
        const QStringList shown = gridColumn(2);
        ASSERT_EQ(shown, (QStringList{"apple", "pear", "plum"}));
        c.open();
        ASSERT_WAIT_FOR(c.wizard() && c.wizard()->isVisible());
        ASSERT_NO_FATAL_FAILURE(c.close());
        ASSERT_WAIT_FOR(!c.wizard());
        waitForIdle();
        EXPECT_EQ(document->roles().paneSelection().active(), ContentPane::Resultset);
        EXPECT_EQ(gridColumn(2), shown);
    }
}

namespace
{

// A table of visits, empty, shown in the grid as the browser loads it; the import's file as a city's
// open-data portal would publish it, with moments in its last column.
class VornDocumentImportIntoShownTableTest : public VornDocumentTransferTest
{
protected:
    void SetUp() override
    {
        // Made on a connection of its own, as another program would, before the document connects.
        ASSERT_NO_FATAL_FAILURE(
            createTable(sqliteTarget(folder), "visits",
                        {"CREATE TABLE visits (id INTEGER, place TEXT, visited_at TEXT)"}));
        VornDocumentTransferTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(showVisits());
        QFile file(folder.filePath("visits.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("id,place,visited_at\r\n1,Museum Square,2021-03-15 12:30:45\r\n"
                   "2,Harbour Bridge,2021-03-16 08:05:00\r\n3,Old Town Hall,2021-03-17 17:45:10\r\n");
    }

    // The table, as the browser lists it, selected there and shown empty in the grid.
    void showVisits()
    {
        ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
        ASSERT_WAIT_FOR_MS(shownElement("visits"), 30000);
        ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement("visits")));
        ASSERT_EQ(grid->tableModel()->rowCount(), 0);
    }

    ImportViewController *assistant() const
    {
        return qobject_cast<ImportViewController *>(window->currentImportViewController());
    }
    AssistantWindowController *wizard() const { return assistant()->assistantWindowController(); }

    // Opens the import from the File menu's command, with the tab's table, and runs it from the file
    // to the status page's end.
    void importTheFile()
    {
        document->importData(nullptr);
        ASSERT_WAIT_FOR(assistant() && wizard()->isVisible());
        ImportInitialViewController &initial = *assistant()->importInitialViewController();
        EXPECT_EQ(initial.tables()->currentText(), "visits") << "the table the tab shows is chosen";
        initial.updatedSelectedFileUrl(folder.filePath("visits.csv"));
        for (int step = 0; step < 5; ++step) {
            ASSERT_WAIT_FOR_MS(wizard()->nextButton()->isEnabled() &&
                                   wizard()->currentViewController() != assistant()->importDetectWait(),
                               30000);
            wizard()->nextButton()->click();
        }
        ASSERT_EQ(wizard()->currentViewController(), assistant()->importStatusViewController());
        ASSERT_WAIT_FOR_MS(assistant()->importStatusViewController()->canContinue(), 30000);
    }

    // Every column is as wide as the values of its first rows need.
    void expectColumnsFitTheirValues()
    {
        QTableView *table = grid->tableView();
        for (int column = 1; column < grid->tableModel()->columnCount(); ++column) {
            for (int row = 0; row < grid->tableModel()->rowCount(); ++row) {
                const QModelIndex index = grid->tableModel()->index(row, column);
                EXPECT_GE(table->horizontalHeader()->sectionSize(column),
                          table->sizeHintForIndex(index).width())
                    << cell(row, column).toStdString();
            }
        }
    }
};

} // namespace

TEST_F(VornDocumentImportIntoShownTableTest, TheGridReadsTheTableAgainWhenTheImportEnds)
{
    ASSERT_NO_FATAL_FAILURE(importTheFile());
    ASSERT_WAIT_FOR_MS(grid->tableModel()->rowCount() == 3, 30000);
    waitForIdle();
    EXPECT_EQ(gridColumn(3),
              (QStringList{"2021-03-15 12:30:45", "2021-03-16 08:05:00", "2021-03-17 17:45:10"}));
    expectColumnsFitTheirValues();
    wizard()->nextButton()->click();
}

// The user commits by hand: the rows wait in the transaction, and the grid shows them again once the
// status page's Commit has written them.
TEST_F(VornDocumentImportIntoShownTableTest, TheGridReadsTheTableAgainAfterTheCommitOfTheImport)
{
    closeDocumentWindow();
    ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    ASSERT_NO_FATAL_FAILURE(connectTo(sqliteTarget(folder), 0));
    ASSERT_NO_FATAL_FAILURE(showVisits());
    ASSERT_NO_FATAL_FAILURE(importTheFile());
    ImportStatusViewController &status = *assistant()->importStatusViewController();
    // The button comes once the run has handed its rows over, just after the page may be left; pressed
    // at once, while the grid still reads the rows that wait, the commit goes once the grid is done.
    ASSERT_WAIT_FOR_MS(
        status.commitButton()->isVisibleTo(status.view()) && status.commitButton()->isEnabled(), 30000);
    status.commitButton()->click();
    ASSERT_WAIT_FOR_MS(document->roles().importRouting().importController()->committed(), 30000);
    ASSERT_WAIT_FOR_MS(grid->tableModel()->rowCount() == 3, 30000);
    waitForIdle();
    EXPECT_FALSE(document->session().vornRoot->dirty()) << "nothing waits for a commit";
    EXPECT_EQ(gridColumn(2), (QStringList{"Museum Square", "Harbour Bridge", "Old Town Hall"}));
    expectColumnsFitTheirValues();
    wizard()->nextButton()->click();
}
