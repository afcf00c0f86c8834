#include "document/AssistantRouting.h"

#include "connection/ConnectedController.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"

AssistantRouting::AssistantRouting(VornDocument &document, DocumentSession &session, DocumentWindow &window)
    : DocumentConnectionAnswers(session), document_(document), session_(session), window_(window)
{
}

void AssistantRouting::adopt(ConnectedController &controller)
{
    controller.setDelegate(this);
    controller.setThreadController(session_.threadController);
    controller.setStatusManager(session_.statusManager);
}
