#pragma once

#include <QString>

// What the connection editor and a document ask about a database type. They ask while windows are built,
// often before the Java VM is up, so the fixed facts of the types the backend has dialects of are answered
// here without waiting for it; a test holds them to the backend root class's own answers. Tests may answer
// otherwise in code.
class DatabaseTypeTraits
{
public:
    virtual ~DatabaseTypeTraits() = default;

    // The type connects to a local database file instead of a server.
    virtual bool hasLocalDatabaseFileConnection(const QString &type) const;
    // The type has transactions of its own; without, the editor proposes "ask" for auto-commit.
    virtual bool hasDedicatedTransactionSupport(const QString &type) const;
};
