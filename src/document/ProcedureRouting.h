#pragma once

#include "client/VornRootClient.h"
#include "ddl/ProcedureEditorControllerDelegate.h"
#include "document/SessionAnnouncement.h"

#include <memory>

class BrowserController;
class DocumentSession;
class DocumentWindow;
class PaneSelection;
class ParameterInputController;
class ProcedureEditorViewController;

// The document's stored-code editor: its model, the pane it shows in, and what the model tells the
// document (builds, reverts, runs and their parameter form). The model reads the root again when the
// root's result was cleared.
class ProcedureRouting : public ProcedureEditorControllerDelegate
{
public:
    ProcedureRouting(DocumentSession &session, DocumentWindow &window, PaneSelection &panes,
                     ParameterInputController &parameterForm, BrowserController &browser);
    ProcedureRouting(const ProcedureRouting &) = delete;
    ProcedureRouting &operator=(const ProcedureRouting &) = delete;
    ~ProcedureRouting() override;

    ProcedureEditorController *procedureEditorController() const { return controller_.get(); }
    ProcedureEditorViewController *pane() const;
    void bindWindowPane() const;
    // The root's stored code was loaded or dropped: the model reads it again.
    void resetFromRoot();
    // Shows the loaded stored code when the root holds one; false otherwise.
    bool showLoadedProcedure();
    // The pane shows the model's current state.
    void resetPane() const;

    void procedureEditorCompiledProcedure(ProcedureEditorController *controller,
                                          bool itIsStillAvailable) override;
    void procedureEditorBuiltUnderAnotherName(ProcedureEditorController *controller) override;
    void procedureEditorRevertedProcedure(ProcedureEditorController *controller) override;
    void procedureEditorNeedsConsentToCommit(qint64 otherRowChanges,
                                             std::function<void(bool agreed)> answer) override;
    void procedureEditorControllerNeedsParameters(const QStringList &names, ParameterAction action,
                                                  const QVariantMap &parameterCache) override;
    void procedureUpdated() override;

private:
    DocumentSession &session_;
    DocumentWindow &window_;
    PaneSelection &panes_;
    // The document's parameter form, shared with the statements.
    ParameterInputController &parameterForm_;
    // Names what a build made under another name.
    BrowserController &browser_;
    std::unique_ptr<ProcedureEditorController> controller_;
    Subscription resultCleared_;
};
