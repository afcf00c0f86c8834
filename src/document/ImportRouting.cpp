/*
 * Runs the document's import: one ImportController is made with the root client and lives as long
 * as this routing, which answers it as its delegate. startImport picks the target table and opens
 * the window's import assistant on the controller; previews and status changes redraw that
 * assistant. The controller's generated SQL goes into the document's SQL editor, and its writes
 * into a table are passed to the statements' result set controller so that what shows the table
 * catches up. The destructor unhooks both the controller and any open assistant from this object.
 */
#include "document/ImportRouting.h"

#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
#include "document/BrowserRouting.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "document/StatementRouting.h"
#include "resultset/ResultsetController.h"
#include "transfer/ImportController.h"
#include "transfer/ImportViewController.h"

using Sheet = DocumentWindow::Sheet;

ImportRouting::ImportRouting(DocumentSession &session, DocumentWindow &window, BrowserRouting &browser,
                             StatementRouting &statements)
    : AssistantRouting(session, window, browser), statements_(statements),
      importController_(std::make_unique<ImportController>(session.vornRoot))
{
    adopt(*importController_);
    importController_->setImportDelegate(this);
}

ImportRouting::~ImportRouting()
{
    importController_->setImportDelegate(nullptr);
    if (auto *assistant = qobject_cast<ImportViewController *>(window_.assistant(Sheet::Import)))
        assistant->setDelegate(nullptr);
}

void ImportRouting::startImport(const BrowserElementPtr &element)
{
    // Edits in the grid are written first; what the grid shows stays while the assistant is open and
    // after it closed (the import reads a cursor still open to its end before it writes).
    if (!session_.changeFocus())
        return;
    // One import assistant per window: the one open goes on.
    if (window_.assistant(Sheet::Import))
        return;
    // Each start clears the previous run's settings before the target is set.
    importController_->reset();
    BrowserElementPtr target = element;
    if (!target) {
        const BrowserElementPtr shown = browser_.selectedElement();
        // Only a table the browser shows is taken; a view or any other element leaves the target
        // null, and the table is then chosen in the assistant.
        if (shown && shown->browserType() == BrowserElement::Table)
            target = shown;
    }
    importController_->setSelectedBrowserElement(target);
    auto *assistant = qobject_cast<ImportViewController *>(window_.createAssistant(Sheet::Import));
    // Without a window no assistant is made, though the controller was already reset and given the
    // target.
    if (!assistant)
        return;
    assistant->setDelegate(this);
    assistant->setImportController(importController_.get());
    assistant->startupImportOnWindow(window_.sheetParent());
}

void ImportRouting::updateAssistant()
{
    if (auto *assistant = qobject_cast<ImportViewController *>(window_.assistant(Sheet::Import)))
        assistant->update();
}

void ImportRouting::importControllerHasUpdatedPreview(ImportController *)
{
    // Both controller notifications redraw the open assistant, and do nothing while none is open.
    updateAssistant();
}

void ImportRouting::importControllerStatusUpdated(ImportController *)
{
    updateAssistant();
}

QList<BrowserElementPtr> ImportRouting::importControllerNeedsImportableBrowserElements(ImportController *)
{
    BrowserController *browser = browser_.browserController();
    BrowserElementStore *store = browser ? browser->dataBrowserElementStore() : nullptr;
    if (!store)
        return {};
    // Unlike export, only tables of the selected schema are offered; with no browser or store the
    // list is empty.
    return store->browserElementsOfType(BrowserElement::Table, browser_.selectedSchema());
}

void ImportRouting::importControllerInsertSqlIntoEditor(ImportController *, const QString &text)
{
    // A null string is ignored, while an empty but non-null one still goes to the editor.
    if (text.isNull())
        return;
    statements_.insertIntoEditor(text);
}

void ImportRouting::importControllerChangedTargetRows(ImportController *controller)
{
    // The schema and table are the controller's target at the time the rows were written.
    statements_.resultsetController()->tableRowsChanged(controller->targetSchema(),
                                                        controller->targetTable());
}

void ImportRouting::importViewControllerFinishedSuccessful(ImportViewController *assistant, bool)
{
    // The assistant reports its end from inside its own wizard's call.
    window_.dropAssistantLater(Sheet::Import, assistant);
}
