#pragma once

#include "app/LocalSocket.h"

#include <QLockFile>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <memory>

// One running program per data folder, as the desktop expects of an application in a user's session:
// the first start holds the folder's lock and, with it, the restored windows, the autosaved documents
// and the preferences; a later start hands its files to that program over a local socket in the user's
// runtime folder (named after the data folder, so that programs with another home never meet) and
// ends before it restores or writes anything. Main thread.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Start {
        // This process holds the folder: it runs the program and hears of later starts.
        First,
        // The running program took the files: this process ends.
        HandedOver,
        // Another process holds the folder but did not take the files in time.
        Unanswered,
    };

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the data folder at once when no program holds it, before the application object exists;
    // claimOrHandOver then only starts to listen. False leaves everything to claimOrHandOver.
    bool claimAtOnce();
    // Claims the data folder, or hands the (absolute) files to the program that holds it.
    Start claimOrHandOver(const QStringList &files);
    // How long a later start waits for the running program to take its files.
    static constexpr int handOverMs = 10000;

signals:
    // Files a later start handed over, in its order; none for a start without files.
    void filesHandedOver(const QStringList &files);

private:
    void listen();
    bool handOver(const QStringList &files, int timeoutMs);
    void receive();

    QString socketPath_;
    QLockFile lock_;
    LocalSocket listening_;
    // Destroyed before the socket it watches is closed.
    std::unique_ptr<QSocketNotifier> listeningNotifier_;
};
