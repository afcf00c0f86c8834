#include "document/AssistantRouting.h"

#include "connection/ConnectedController.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"

AssistantRouting::AssistantRouting(VornDocument &document, DocumentSession &session, DocumentWindow &window)
    : document_(document), session_(session), window_(window)
{
}

void AssistantRouting::adopt(ConnectedController &controller)
{
    controller.setDelegate(&session_);
    controller.setThreadController(session_.threadController);
    controller.setStatusManager(session_.statusManager);
}
