#include "document/AssistantRouting.h"

#include "connection/ConnectedController.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"
#include "window/VornTabbedWindowController.h"

#include <QCoreApplication>
#include <QPointer>

AssistantRouting::AssistantRouting(VornDocument &document, DocumentSession &session)
    : DocumentConnectionAnswers(session), document_(document), session_(session)
{
}

void AssistantRouting::adopt(ConnectedController &controller)
{
    controller.setDelegate(this);
    controller.setThreadController(session_.threadController);
    controller.setStatusManager(session_.statusManager);
}

void AssistantRouting::dropAssistantLater(QObject *assistant,
                                          QObject *(VornTabbedWindowController::*current)() const,
                                          void (VornTabbedWindowController::*destroy)())
{
    QPointer<VornTabbedWindowController> window = document_.vornWindowController();
    QPointer<QObject> closed = assistant;
    QMetaObject::invokeMethod(
        qApp,
        [window, closed, current, destroy] {
            if (window && closed && ((*window).*current)() == closed)
                ((*window).*destroy)();
        },
        Qt::QueuedConnection);
}
