#pragma once

#include "client/VornInfoClient.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class ThreadController;
class QWidget;

// The actions of a database session's pages (ending the session, say): after its confirmation sheet on
// the window when the action asks for one, its query runs off the main thread on the info's connection,
// holding the root; a busy connection or the database's refusal is shown in an alert with the database's
// message. ended runs on the main thread after every run, while the owner of the actions lives, so that
// the pages can be read again. Main thread.
class SessionActions
{
public:
    static inline const QString threadName = QStringLiteral("InfoController.referToAction");

    // What a run needs, read when it starts.
    struct Connection {
        VornInfoClientPtr info;
        std::shared_ptr<ThreadController> threads;
        // On the background connection rather than the foreground one.
        bool background = false;
        // Whether the info's connection stays open after the run.
        bool keep = false;
    };

    // ended: whether the run got the background connection.
    SessionActions(std::function<Connection()> connection, std::function<void(bool onBackground)> ended);

    // The action's "sessionIdentifier" names the session; "confirm", "confirmMessage", "confirmOk" and
    // "confirmCancel" word its confirmation.
    void perform(const QVariantMap &action, QWidget *window);

private:
    void run(const QVariantMap &action, const QPointer<QWidget> &window);

    std::function<Connection()> connection_;
    std::function<void(bool onBackground)> ended_;
    // Lets the confirmation and the runner tell whether the actions' owner still exists.
    std::shared_ptr<char> alive_ = std::make_shared<char>('\0');
};
