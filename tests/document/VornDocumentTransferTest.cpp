// Import and export assistants of a connection document in a real window on SQLite: whatever the
// grid showed before one opened, it shows again once the assistant is closed.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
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

class VornDocumentTransferTest : public ::testing::Test, protected DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        ASSERT_TRUE(folder.isValid());
        PreferenceDefaults::setDefaultPreferences(UserDefaults::standard());
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
        ASSERT_NO_FATAL_FAILURE(connectTo(sqliteTarget(folder)));
        runToEnd("CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT)");
        runToEnd("INSERT INTO fruit VALUES (1, 'apple'), (2, 'pear'), (3, 'plum')");
    }

    void TearDown() override { closeDocumentWindow(); }

    QStringList gridColumn(int column) const
    {
        QStringList values;
        for (int row = 0; row < grid->tableModel()->rowCount(); ++row)
            values.append(cell(row, column));
        return values;
    }

    QTemporaryDir folder;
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
    const QString destination = folder.filePath("fruit.csv");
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
