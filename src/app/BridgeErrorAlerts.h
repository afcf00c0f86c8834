#pragma once

#include "bridge/QoJavaBridgeDelegate.h"

#include <QVariantMap>

#include <functional>

// The Java bridge's error reports, said to the user: an unexpected Java error warns that the program
// may become unstable and offers to mail a report (armed again for the next error); a configuration
// error that keeps the VM from working is shown and ends the program. Main thread.
class BridgeErrorAlerts : public QoJavaBridgeDelegate
{
public:
    using ExitHandler = std::function<void(int status)>;

    // info: the application's Info.plist values, named in a report.
    explicit BridgeErrorAlerts(const QVariantMap &info);

    // Replaces leaving the process (tests).
    void setExitHandler(ExitHandler handler) { exitHandler_ = std::move(handler); }

    void javaBridgeEncounteredUnexpectedError(QoJavaBridge *bridge) override;
    void javaBridgeEncounteredConfigError(QoJavaBridge *bridge, const QString &error,
                                          const QString &description) override;
    // A mail with the log, for the user to read before it goes.
    void sendCrashReport(const QString &logText);

private:
    QVariantMap info_;
    ExitHandler exitHandler_;
};
