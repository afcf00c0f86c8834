#pragma once

#include "status/LoggerControllerDelegate.h"
#include "status/StatusManagerDelegate.h"
#include "tabs/TabbedDocument.h"

#include <QtGlobal>

#include <functional>

class BrowserRouting;
class ConnectionLife;
class DocumentSession;
class DocumentWindow;
class ProcedureRouting;
class StatementRouting;
class StatusManagerViewController;
class TabbedDocument;

// What the status bar and the log pane of one document show and do: the connection's state, the
// selected schema and element, Stop for the work the user waits for, Disconnect and Reconnect, the
// alerts, and the tab's attention. It is the session's status manager's delegate and its log's while it
// lives. Main thread.
class DocumentStatusBar : public StatusManagerDelegate, public LoggerControllerDelegate
{
public:
    // The connection state as the status bar shows it.
    enum ConnectionState : qint64 { NotConnected = 0, Connecting = 1, Connected = 2 };

    // The roles whose runs the bar stops and whose state it names.
    struct Sources {
        StatementRouting &statements;
        ProcedureRouting &procedures;
        BrowserRouting &browser;
        ConnectionLife &connection;
    };

    DocumentStatusBar(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                      const Sources &sources);
    DocumentStatusBar(const DocumentStatusBar &) = delete;
    DocumentStatusBar &operator=(const DocumentStatusBar &) = delete;
    ~DocumentStatusBar() override;

    // The status pane starts afresh, as after a restoration.
    void reset();
    // The tab came to the front: an alert that waited shows, and the window shows the document.
    void tabOrderedFront();
    // The tab's window became the main one: the attention flag is cleared.
    void tabBecameMain();
    // The tab's mark: an alert, a finished action, a busy one, then unsaved work (asked last).
    TabbedDocumentState tabState(const std::function<bool()> &edited) const;

    // StatusManagerDelegate.
    void statusManagerHasStatusUpdate(StatusManager *manager) override;
    void statusManagerHasTextOnlyStatusUpdate(StatusManager *manager) override;
    void statusManagerHasAlert(StatusManager *manager) override;
    bool statusManagerCurrentElementSupportsNotifications(StatusManager *manager) override;
    bool statusManagerDocumentIsActive(StatusManager *manager) override;
    bool statusManagerCanCancelAction(StatusManager *manager) override;
    void statusManagerCancelAction(StatusManager *manager) override;
    void statusManagerWantsToDisconnect(StatusManager *manager) override;
    void statusManagerWantsToReconnect(StatusManager *manager) override;
    qint64 statusManagerConnectionStatus(StatusManager *manager) override;
    QString statusManagerWantsReconnectName(StatusManager *manager) override;
    QString statusManagerNeedsSelectedSchema(StatusManager *manager) override;
    const StatusBarElement *statusManagerNeedsBrowserElement(StatusManager *manager) override;
    void statusManagerWantsToActivateDocument(StatusManager *manager) override;

    // LoggerControllerDelegate.
    void loggerControllerWasUpdated(LoggerController *logger) override;

private:
    StatusManagerViewController *statusPane() const;
    void stopRunningWork();
    // A statement runs on the connection for the document, not for the backend's own reading.
    bool stoppableStatementOfTheUsers() const;

    TabbedDocument &tab_;
    DocumentSession &session_;
    DocumentWindow &window_;
    const Sources sources_;
};
