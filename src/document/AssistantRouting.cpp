/*
 * Holds what import and export share and gives their connected controllers the session as
 * delegate, thread controller and status manager.
 */
#include "document/AssistantRouting.h"

#include "connection/ConnectedController.h"
#include "document/DocumentSession.h"

AssistantRouting::AssistantRouting(DocumentSession &session, DocumentWindow &window, BrowserRouting &browser)
    : session_(session), window_(window), browser_(browser)
{
}

void AssistantRouting::adopt(ConnectedController &controller)
{
    controller.setDelegate(&session_);
    controller.setThreadController(session_.threadController);
    controller.setStatusManager(session_.statusManager);
}
