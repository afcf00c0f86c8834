/*
 * Owns the stored-code editor's model and connects it to the document session, the window's
 * procedure editor pane, the pane selection, the shared parameter form and the browser. The model
 * reports builds, reverts, commit consent and parameter requests through the delegate methods
 * here, which update the pane, the window status and the session's dirty flags. When the session
 * announces that the result was cleared, the model rereads the root first and the pane is reset
 * after it. The pane is looked up in the window on each use and may be absent, so each use checks
 * it for null.
 */
#include "document/ProcedureRouting.h"

#include "browser/BrowserController.h"
#include "client/VornProcedureClient.h"
#include "ddl/ProcedureEditorController.h"
#include "ddl/ProcedureEditorViewController.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "document/PaneSelection.h"
#include "kit/DocumentAlertSheet.h"
#include "resultset/ParameterInputController.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

#include <climits>

ProcedureRouting::ProcedureRouting(DocumentSession &session, DocumentWindow &window, PaneSelection &panes,
                                   ParameterInputController &parameterForm, BrowserController &browser)
    : session_(session), window_(window), panes_(panes), parameterForm_(parameterForm), browser_(browser),
      controller_(std::make_unique<ProcedureEditorController>(session.vornRoot))
{
    controller_->setDelegate(&session);
    controller_->setProcedureDelegate(this);
    controller_->setThreadController(session.threadController);
    controller_->setStatusManager(session.statusManager);
    // The subscription is held in a member and cancels itself when that member is destroyed, so
    // the captured this is never called after this object is gone.
    resultCleared_ = session.resultClearedNews.subscribe([this] {
        resetFromRoot();
        resetPane();
    });
}

ProcedureRouting::~ProcedureRouting()
{
    // The window's pane can outlive this object, so it is detached here, but only while it is
    // still bound to this model; a pane rebound to another model is left as it is.
    ProcedureEditorViewController *shown = pane();
    if (shown && shown->procedureEditorController() == controller_.get())
        shown->setProcedureEditorController(nullptr);
}

ProcedureEditorViewController *ProcedureRouting::pane() const
{
    return window_.paneAs<ProcedureEditorViewController>(DocumentWindow::Pane::ProcedureEditor);
}

// Only binds the model to the pane, without making the pane reset its contents.
void ProcedureRouting::bindWindowPane() const
{
    if (ProcedureEditorViewController *shown = pane())
        shown->setProcedureEditorController(controller_.get());
}

void ProcedureRouting::resetPane() const
{
    if (ProcedureEditorViewController *shown = pane()) {
        // Binding comes before procedureReset so that the pane resets from this model.
        shown->setProcedureEditorController(controller_.get());
        shown->procedureReset();
    }
}

void ProcedureRouting::resetFromRoot()
{
    controller_->resetProcedureFromRoot();
}

bool ProcedureRouting::showLoadedProcedure()
{
    // With nothing loaded, the caller keeps the current pane.
    if (!controller_->procedure())
        return false;
    panes_.show(ContentPane::Procedure);
    resetPane();
    return true;
}

void ProcedureRouting::procedureEditorCompiledProcedure(ProcedureEditorController *, bool itIsStillAvailable)
{
    resetPane();
    // When the built routine can no longer be found, for example after a rename, the content pane
    // is emptied, an error is reported and the session's DDL is marked dirty.
    if (!itIsStillAvailable) {
        panes_.show(ContentPane::Nothing);
        session_.statusManager->runErrorWithTitle(
            QCoreApplication::translate("connection",
                                        "The procedure was updated successfully, but is no longer available"),
            QCoreApplication::translate("connection", "This is usually caused when you rename a function."));
        session_.markDDLDirty();
    }
    // The window status is updated in both cases.
    window_.statusUpdated();
}

void ProcedureRouting::procedureEditorBuiltUnderAnotherName(ProcedureEditorController *controller)
{
    // The browser selects the built routine, the tab is titled by it, and the schema's routines are read
    // anew: the built one under its name, its namesakes under theirs.
    if (const auto procedure = controller->procedure())
        browser_.shownStoredCodeBuiltAs(procedure->name());
    // The DDL is marked dirty even when the controller holds no procedure.
    session_.markDDLDirty();
}

void ProcedureRouting::procedureEditorRevertedProcedure(ProcedureEditorController *)
{
    resetPane();
    window_.statusUpdated();
}

void ProcedureRouting::procedureEditorNeedsConsentToCommit(qint64 otherRowChanges,
                                                           std::function<void(bool agreed)> answer)
{
    // The count is clamped to INT_MAX because the %n plural form takes an int; a count of 3 gives
    // "including 3 other change(s)", while 0 or a negative count takes the general wording.
    const QString message =
        otherRowChanges > 0
            ? QCoreApplication::translate(
                  "procedure", "Compiling commits the open transaction, including %n other change(s).",
                  nullptr, int(qMin<qint64>(otherRowChanges, INT_MAX)))
            : QCoreApplication::translate("procedure",
                                          "Compiling commits the open transaction, including its other "
                                          "uncommitted changes.");
    // The enum follows the button order, so only a choice of index 0 (Commit All) answers true;
    // the answer is moved into the sheet's callback and is called from there.
    enum { CommitAll, Cancel };
    DocumentAlertSheet::begin(
        window_.sheetParent(), message,
        QCoreApplication::translate("procedure", "Choose Cancel to commit or roll back those changes first; "
                                                 "your edits stay in the editor."),
        {QCoreApplication::translate("procedure", "Commit All"),
         QCoreApplication::translate("procedure", "Cancel")},
        Cancel, [answer = std::move(answer)](int chosen) { answer(chosen == CommitAll); });
}

void ProcedureRouting::procedureEditorControllerNeedsParameters(const QStringList &names,
                                                                ParameterAction action,
                                                                const QVariantMap &parameterCache)
{
    // Without a window nothing can ask for the values, so nothing runs.
    QWidget *window = window_.sheetParent();
    if (!window)
        return;
    // An invalid result means the form gave no values, and the action gets nullopt; otherwise the
    // names and values are taken from the form's map, with an empty third field.
    parameterForm_.runForProcedureParameters(
        names, window, QVariant(),
        [action](const QVariant &result) {
            if (!result.isValid()) {
                action(std::nullopt);
                return;
            }
            const QVariantMap form = result.toMap();
            action(ParameterAnswer{form.value(QStringLiteral("parameterNames")).toStringList(),
                                   form.value(QStringLiteral("parameterValues")).toMap(), QVariant()});
        },
        parameterCache);
}

void ProcedureRouting::procedureUpdated()
{
    // The pane is updated only when the window has one, but the status is updated either way.
    if (ProcedureEditorViewController *shown = pane())
        shown->procedureUpdate();
    window_.statusUpdated();
}
