#pragma once

#include "editor/SQLEditorControllerDelegate.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>

class ProcedureEditorController;

// What the stored-code editor tells its document. All on the main thread.
class ProcedureEditorControllerDelegate
{
public:
    using ParameterAction = SQLEditorControllerDelegate::ParameterAction;

    virtual ~ProcedureEditorControllerDelegate() = default;
    // After every build; false when the built object no longer goes by its name.
    virtual void procedureEditorCompiledProcedure(ProcedureEditorController *controller,
                                                  bool itIsStillAvailable) = 0;
    // After a build that left the object under another name than it was opened by (a new routine beside
    // a namesake now goes by its argument types): the schema's list no longer shows what is there.
    virtual void procedureEditorBuiltUnderAnotherName(ProcedureEditorController *controller) = 0;
    virtual void procedureEditorRevertedProcedure(ProcedureEditorController *controller) = 0;
    // A build would commit other uncommitted changes of the transaction (their changed rows, -1 when
    // not counted): answer true to build and commit them all, false to leave everything as it is.
    virtual void procedureEditorNeedsConsentToCommit(qint64 otherRowChanges,
                                                     std::function<void(bool agreed)> answer) = 0;
    // The input values of a run, pre-filled from the cache; the action gets nothing on cancel.
    virtual void procedureEditorControllerNeedsParameters(const QStringList &names, ParameterAction action,
                                                          const QVariantMap &parameterCache) = 0;
    // After every run.
    virtual void procedureUpdated() = 0;
};
