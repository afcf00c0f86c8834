#pragma once

#include <memory>

class BrowserRouting;
class ConnectedController;
class DocumentSession;
class DocumentWindow;

// What the document's import and export share: each owns a connected controller whose connection
// questions the session answers, offers the tables of the browser's schema, and runs an assistant
// sheet on the document window that goes once it has closed.
class AssistantRouting
{
public:
    AssistantRouting(const AssistantRouting &) = delete;
    AssistantRouting &operator=(const AssistantRouting &) = delete;

protected:
    AssistantRouting(DocumentSession &session, DocumentWindow &window, BrowserRouting &browser);

    // The controller asks the session its connection questions and works with its workers and
    // status.
    void adopt(ConnectedController &controller);

    DocumentSession &session_;
    DocumentWindow &window_;
    BrowserRouting &browser_;
};
