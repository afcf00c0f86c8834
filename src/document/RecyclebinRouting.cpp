/*
 * Owns the document's recycle-bin controller, answers its delegate calls, and lends it to the
 * window's shared recycle-bin sheet. The session's recyclebinIsFull flag follows whether the last
 * listing made while not busy had items, and the window status is updated only when that flag
 * changes. On destruction both delegates are cleared, and the sheet is unbound when it is still
 * bound to this controller.
 */
#include "document/RecyclebinRouting.h"

#include "browser/RecycleBinViewController.h"
#include "browser/RecyclebinController.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"

RecyclebinRouting::RecyclebinRouting(DocumentSession &session, DocumentWindow &window)
    : session_(session), window_(window),
      recyclebinController_(std::make_unique<RecyclebinController>(session.vornRoot))
{
    recyclebinController_->setDelegate(&session);
    recyclebinController_->setRecyclebinDelegate(this);
    recyclebinController_->setThreadController(session.threadController);
    recyclebinController_->setStatusManager(session.statusManager);
}

RecyclebinRouting::~RecyclebinRouting()
{
    // Clearing the delegates first stops the controller from reporting to this object or to the
    // session while it is being destroyed.
    recyclebinController_->setRecyclebinDelegate(nullptr);
    recyclebinController_->setDelegate(nullptr);
    // The window's sheet outlives this document's bin.
    RecycleBinViewController *shared = sheet();
    if (shared && shared->recyclebinController() == recyclebinController_.get())
        shared->setRecyclebinController(nullptr);
}

RecycleBinViewController *RecyclebinRouting::sheet() const
{
    // Null when the window has no such sheet or when the sheet is not a RecycleBinViewController.
    return qobject_cast<RecycleBinViewController *>(window_.sharedSheet(DocumentWindow::Sheet::RecycleBin));
}

void RecyclebinRouting::openSheet()
{
    if (RecycleBinViewController *shared = sheet()) {
        // The sheet is bound to this document's controller before it starts, so it shows this bin.
        shared->setRecyclebinController(recyclebinController_.get());
        shared->startupOnWindow(window_.sheetParent());
    }
}

void RecyclebinRouting::recyclebinUpdated()
{
    // The bin's image follows its last listing, not the empty one shown while an action runs.
    if (!recyclebinController_->busy()) {
        const bool full = !recyclebinController_->items().isEmpty();
        if (full != session_.recyclebinIsFull) {
            session_.recyclebinIsFull = full;
            window_.statusUpdated(); // the toolbar brings the bin's image up to date
        }
    }
    RecycleBinViewController *shared = sheet();
    // Only a sheet bound to this controller is told; while it shows another controller, it is left
    // unchanged.
    if (shared && shared->recyclebinController() == recyclebinController_.get())
        shared->recyclebinUpdated();
}

void RecyclebinRouting::recycledidPerformRestore()
{
    // A restore brings objects back into the schema, so the session's metadata is marked dirty.
    session_.markMetadataDirty();
}
