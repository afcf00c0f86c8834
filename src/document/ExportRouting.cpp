/*
 * Runs the document's export: one ExportController is made with the root client and lives as long
 * as this routing, which answers its questions as its delegate. The controller asks back for the
 * tables and views of the browser's selected schema and for the current result set's description,
 * and each status update redraws the open assistant. startExport prepares the controller and opens
 * the window's export assistant on it; the assistant is dropped later once it reports its end, and
 * the destructor unhooks an assistant still open so it cannot call back into this object.
 */
#include "document/ExportRouting.h"

#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
#include "document/BrowserRouting.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "resultset/ResultsetController.h"
#include "transfer/ExportController.h"
#include "transfer/ExportViewController.h"

using Sheet = DocumentWindow::Sheet;

ExportRouting::ExportRouting(DocumentSession &session, DocumentWindow &window, BrowserRouting &browser,
                             ResultsetController &resultset)
    : AssistantRouting(session, window, browser), resultset_(resultset),
      exportController_(std::make_unique<ExportController>(session.vornRoot))
{
    adopt(*exportController_);
    exportController_->setExportDelegate(this);
}

ExportRouting::~ExportRouting()
{
    if (auto *assistant = qobject_cast<ExportViewController *>(window_.assistant(Sheet::Export)))
        assistant->setDelegate(nullptr);
}

void ExportRouting::startExport(const BrowserElementPtr &element)
{
    // When the session refuses the focus change, nothing starts and the controller keeps its
    // state.
    if (!session_.changeFocus())
        return;
    // One export assistant per window: the one open goes on.
    if (window_.assistant(Sheet::Export))
        return;
    // Each start clears the previous run's choices and file before the new element is set.
    exportController_->reset();
    exportController_->setSelectedBrowserElement(element);
    exportController_->setSelectedFileURL(QString());
    // Without an element the current result set is chosen only when the controller says it can
    // export it.
    if (!element && exportController_->supportsExportCurrentResult())
        exportController_->setSelectCurrentResultset(true);
    auto *assistant = qobject_cast<ExportViewController *>(window_.createAssistant(Sheet::Export));
    // Without a window no assistant is made; the controller stays reset and nothing shows.
    if (!assistant)
        return;
    assistant->setDelegate(this);
    assistant->setExportController(exportController_.get());
    assistant->showOnWindow(window_.sheetParent());
}

QList<BrowserElementPtr> ExportRouting::exportControllerNeedsExportableBrowserElements(ExportController *)
{
    BrowserController *browser = browser_.browserController();
    BrowserElementStore *store = browser ? browser->dataBrowserElementStore() : nullptr;
    if (!store)
        return {};
    const QString schema = browser_.selectedSchema();
    // Tables come before views, both from the browser's selected schema; with no browser or store
    // the list is empty.
    return store->browserElementsOfType(BrowserElement::Table, schema) +
           store->browserElementsOfType(BrowserElement::View, schema);
}

ExtendedResultsetDescription ExportRouting::exportControllerNeedsResultsetDescription(ExportController *)
{
    return resultset_.extendedResultsetDescription();
}

void ExportRouting::exportControllerStatusUpdated(ExportController *)
{
    if (auto *assistant = qobject_cast<ExportViewController *>(window_.assistant(Sheet::Export)))
        assistant->update();
}

void ExportRouting::exportViewControllerFinishedSuccessful(ExportViewController *assistant, bool)
{
    // The assistant reports its end from inside its own wizard's call.
    window_.dropAssistantLater(Sheet::Export, assistant);
}
