/*
 * Owns a DDLController built on the session's root and routes its callbacks into the document. The
 * session is its general delegate and this object its DDL delegate; thread and status handling
 * come from the session. The callbacks clear or fill the content pane, insert code into the
 * editor, and mark metadata for reloading. The truncate, drop and create calls pass straight
 * through to the controller. The destructor unhooks both delegates before the controller is
 * destroyed.
 */
#include "document/DdlRouting.h"

#include "ddl/DDLController.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "document/PaneSelection.h"
#include "document/StatementRouting.h"
#include "window/SimpleTextController.h"
#include "window/SimpleTextViewController.h"

DdlRouting::DdlRouting(DocumentSession &session, DocumentWindow &window, PaneSelection &panes,
                       StatementRouting &statements, SimpleTextController &text)
    : session_(session), window_(window), panes_(panes), statements_(statements), text_(text),
      ddlController_(std::make_unique<DDLController>(session.vornRoot))
{
    ddlController_->setDelegate(&session);
    ddlController_->setDdlDelegate(this);
    ddlController_->setThreadController(session.threadController);
    ddlController_->setStatusManager(session.statusManager);
}

DdlRouting::~DdlRouting()
{
    // Both delegates are cleared so the controller, destroyed after this body, cannot call back
    // into this object.
    ddlController_->setDdlDelegate(nullptr);
    ddlController_->setDelegate(nullptr);
}

void DdlRouting::DDLControllerNeedsClearResults()
{
    // Other listeners hear first that a different result is coming, then the pane is emptied.
    session_.otherResultComingNews.announce();
    panes_.show(ContentPane::Nothing);
}

void DdlRouting::DDLControllerDidPerformAction(const QString &text)
{
    text_.setText(text);
    // DDL output belongs to no browser element, so the link to one is dropped.
    text_.setBrowserElement(nullptr);
    // With no window there is no text pane to refresh; the pane switch still happens.
    if (SimpleTextViewController *textPane = window_.textPane())
        textPane->textUpdated();
    panes_.show(ContentPane::SimpleText);
}

void DdlRouting::DDLControllerNeedsBackgroundReloadConnectionInfo()
{
    session_.markDDLDirty();
}

void DdlRouting::DDLControllerWantsToInsertCodeIntoEditor(DDLController *, const QString &code)
{
    // Only a null string is dropped; an empty but non-null one is still inserted.
    if (code.isNull())
        return;
    statements_.insertIntoEditor(code);
}

bool DdlRouting::DDLControllerNeedsCommitBeforeObjectIsVisible(DDLController *)
{
    // Only an open transaction hides a new object: none where DDL commits itself or each statement does.
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    // Example: missing parameters count as no auto-commit, so with autoCommit 0 and DDL that does
    // not commit by itself, the answer is true.
    const bool autoCommit = parameters && parameters->autoCommit() != 0;
    return !autoCommit && !session_.vornRoot->dataDefinitionCausesTransactionCommit();
}

bool DdlRouting::canTruncate(const BrowserElementPtr &element) const
{
    // These queries and actions add nothing of their own and forward to the controller.
    return ddlController_->canTruncate(element);
}

bool DdlRouting::canDrop(const BrowserElementPtr &element) const
{
    return ddlController_->canDrop(element);
}

void DdlRouting::truncate(const BrowserElementPtr &element, QWidget *window)
{
    ddlController_->truncate(element, window);
}

void DdlRouting::drop(const BrowserElementPtr &element, QWidget *window)
{
    ddlController_->drop(element, window);
}

bool DdlRouting::supportCreateNew(const QString &type) const
{
    return ddlController_->supportCreateNew(type);
}

bool DdlRouting::canCreateNew(const QString &type) const
{
    return ddlController_->canCreateNew(type);
}

void DdlRouting::createNew(const QString &type, QWidget *window)
{
    ddlController_->createNew(type, window);
}
