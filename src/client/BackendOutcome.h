#pragma once

#include <QString>

// How one backend action ended: the backend's own verdict (lastActionSuccessful, lastErrorMessage),
// or a failure of the bridge itself (an unknown method, a Java exception), told apart by nothing
// more than the message: either way the action did not happen.
struct BackendOutcome {
    bool successful = true;
    QString errorMessage;

    static BackendOutcome success() { return {}; }
    static BackendOutcome failure(const QString &message) { return {false, message}; }
    explicit operator bool() const { return successful; }
    // Whether the action failed because the user stopped it.
    bool stopped() const { return !successful && isStopMessage(errorMessage); }
    // Whether a failure's message says the user stopped the action: Oracle names the stop by its code;
    // the backend says so itself for every other database.
    static bool isStopMessage(const QString &error)
    {
        return error.contains(QLatin1String("ORA-01013")) || error.trimmed() == QLatin1String("CANCELLED");
    }
};
