/*
 * Adds the unsaved-document question after the connection checks: the override of
 * closingConnectionCompleted runs runDirtyDocumentCheck instead of answering YES, and every YES of
 * the combined run ends in closingDocumentCompleted. The delegate is kept twice, typed for the
 * document questions here and as the base's connection delegate.
 */
#include "connection/ClosingDocumentController.h"

#include "connection/ClosingDocumentControllerDelegate.h"
#include "platform/MainThread.h"

#include <QCoreApplication>

void ClosingDocumentController::setClosingDelegate(ClosingDocumentControllerDelegate *delegate)
{
    documentDelegate_ = delegate;
    // Setting the delegate only through the base would leave documentDelegate_ null for the
    // document check.
    ClosingConnectionController::setClosingDelegate(delegate);
}

void ClosingDocumentController::closingConnectionCompleted()
{
    runDirtyDocumentCheck();
}

void ClosingDocumentController::runDirtyDocumentCheck()
{
    if (!documentDelegate_->hasDirtyDocument()) {
        closingDocumentCompleted();
        return;
    }
    // Button indexes Save = 0, DontSave = 1, Cancel = 2; a dismissed sheet reports Cancel.
    enum { Save, DontSave, Cancel };
    const auto text = [](const char *source) { return QCoreApplication::translate("alerts", source); };
    // With several documents asking in turn (Quit), each question names its document.
    const QString name = documentDelegate_->dirtyDocumentName();
    runSheet(name.isEmpty() ? text("Do you want to save changes to this document before closing?")
                            : text("Do you want to save changes to “%1” before closing?").arg(name),
             text("If you don't save, your changes will be lost."),
             {text("Save"), text("Don't Save"), text("Cancel")}, Cancel, [this](int answer) {
                 if (answer == DontSave) {
                     documentDelegate_->discardDirtyDocument();
                     closingDocumentCompleted();
                 } else if (answer == Save) {
                     // Saving may show a file chooser and answers later; a failed or cancelled
                     // save ends the run with NO.
                     documentDelegate_->saveDocumentWithDelegate([this](bool saved) {
                         if (saved)
                             closingDocumentCompleted();
                         else
                             runCancelled();
                     });
                 } else {
                     runCancelled();
                 }
             });
}

void ClosingDocumentController::closingDocumentCompleted()
{
    // The YES runs on a later turn of the main thread, after the sheet or save callback has
    // returned, and is dropped if the controller is gone.
    postToMainThread([this] { runCompleted(true); });
}
