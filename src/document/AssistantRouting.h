#pragma once

#include <memory>

class ConnectedController;
class DocumentSession;
class DocumentWindow;
class VornDocument;

// What the document's import and export share: each owns a connected controller whose connection
// questions the session answers, and runs an assistant sheet on the document window that goes once
// it has closed.
class AssistantRouting
{
public:
    AssistantRouting(const AssistantRouting &) = delete;
    AssistantRouting &operator=(const AssistantRouting &) = delete;

protected:
    AssistantRouting(VornDocument &document, DocumentSession &session, DocumentWindow &window);

    // The controller asks the session its connection questions and works with its workers and
    // status.
    void adopt(ConnectedController &controller);

    VornDocument &document_;
    DocumentSession &session_;
    DocumentWindow &window_;
};
