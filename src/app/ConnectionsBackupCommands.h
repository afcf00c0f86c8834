#pragma once

#include <QString>

#include <functional>

// The connections backup commands: a save dialog that writes every saved connection to a backup
// file (passwords only when asked), an open dialog that reads one back, and the import of a file
// given to open. Each import is followed by `imported`, so a list of connections can show what came
// in. Main thread.
class ConnectionsBackupCommands
{
public:
    explicit ConnectionsBackupCommands(std::function<void()> imported);

    static bool isBackupFile(const QString &path);

    void createBackup();
    void importBackup();
    void importBackupFile(const QString &path);

private:
    std::function<void()> imported_;
};
