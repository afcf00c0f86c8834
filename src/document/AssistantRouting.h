#pragma once

#include "document/DocumentConnectionAnswers.h"

#include <memory>

class ConnectedController;
class DocumentSession;
class QObject;
class VornDocument;
class VornTabbedWindowController;

// What the document's import and export share: each owns a connected controller whose connection
// questions the session answers, and runs an assistant sheet on the document window that goes once
// it has closed.
class AssistantRouting : public DocumentConnectionAnswers<ConnectedControllerDelegate>
{
public:
    AssistantRouting(const AssistantRouting &) = delete;
    AssistantRouting &operator=(const AssistantRouting &) = delete;

protected:
    AssistantRouting(VornDocument &document, DocumentSession &session);

    // The controller asks this part its connection questions and works with the session's workers
    // and status.
    void adopt(ConnectedController &controller);
    // The assistant reports its end from inside its own wizard's call: it goes once that call has
    // returned, when the window still shows it.
    void dropAssistantLater(QObject *assistant, QObject *(VornTabbedWindowController::*current)() const,
                            void (VornTabbedWindowController::*destroy)());

    VornDocument &document_;
    DocumentSession &session_;
};
