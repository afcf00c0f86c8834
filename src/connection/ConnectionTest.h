#pragma once

#include "client/VornRootClient.h"

#include <QObject>
#include <QString>

#include <memory>

class BackgroundLane;
class WorkerControl;

// One test of a connection's values against its database, a runner task that holds no lease: it
// runs before any document exists, through a backend root of its own. The root is made, connected,
// ended and de-initialised by the test's own worker, so a test that was cancelled or replaced by a
// newer one can never end another test's root. The result reaches the main thread through
// finished; when the object is gone by then (its view moved on), the result is dropped.
class ConnectionTest : public QObject
{
    Q_OBJECT

public:
    struct Target {
        QString type;
        QString server;
        QString port;
        // The database name, or for a local-file type the file's URL string (its bookmark's key).
        QString database;
        QString userName;
        QString password;
        bool localFile = false;
        // Seconds the backend waits for the database.
        int timeoutSeconds = 10;
        // The backend class the test's root is made of; tests name one that cannot be made.
        QString backendClassName = QString::fromLatin1(VornRootClient::className);
    };

    explicit ConnectionTest(QObject *parent = nullptr);
    ~ConnectionTest() override;

    // Starts the test; call once, on the main thread, after the VM has started.
    void start(const Target &target);
    // Gives up the connect in progress; the worker still finishes and ends its root.
    void cancel();
    bool isRunning() const;
    // Tests of every object whose worker has not ended yet, counted from start until the outcome was
    // handed to the main thread or dropped there: a cancelled test's worker still ends its root first.
    static int runningThreads();

    // The result text for an outcome: "TIME_OUT" is told in words.
    static QString resultText(bool successful, const QString &errorMessage);
    // For a file text that names no local file.
    static QString noLocalBookmarkText();

signals:
    void finished(bool successful, const QString &resultText);

private:
    struct Outcome {
        bool successful = false;
        QString text;
    };
    // On the worker.
    static Outcome connect(const WorkerControl &control, const Target &target);
    // The path of a local file's text (a path or a file URL); empty for any other text.
    static QString localDatabasePath(const QString &file);

    std::shared_ptr<BackgroundLane> lane_;
    // Dies with the object: the runner hands no outcome to a test that has gone.
    std::shared_ptr<const char> alive_;
    bool started_ = false;
};
