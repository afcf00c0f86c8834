#pragma once

#include <QString>

// The typed client of the backend's driver preparation ("nl/dalmerik/vorn/session/DriverPreparation"):
// readies a database type's driver before its first connect. Calls Java, so it runs on a thread attached
// to the VM, and waits for a VM that is still starting.
class DriverPreparationClient
{
public:
    static constexpr const char *className = "nl/dalmerik/vorn/session/DriverPreparation";

    // Loads the type's driver and does its first connect's work that needs no server. Whatever fails is
    // left for the connect, which reports it; nothing without a VM.
    static void prepare(const QString &databaseType);
};
