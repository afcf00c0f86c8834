#pragma once

// What the document tests' own backend roots (tests/document/java) answer besides a root's own
// methods: how the last connect was asked for, and the transaction age they fake.
#include "bridge/QoJavaBridge.h"
#include "client/JavaCall.h"
#include "client/VornRootClient.h"

#include <QString>

class DocumentTestRootClient
{
public:
    explicit DocumentTestRootClient(const VornRootClient &root) : root_(root.object()) {}

    // "<client name>|<flags>" of the last startNewConnection.
    QString lastConnect() const { return JavaCall::send(root_, "lastConnect").toString(); }
    // The seconds the open transaction claims to be old; -1 for its real age.
    void setFakeDirtySeconds(int seconds) const { JavaCall::send(root_, "setFakeDirtySeconds:", {seconds}); }
    // The seconds the reminder claims to have counted over the real transaction; -1 for its real count.
    void setFakeReminderSeconds(int seconds) const
    {
        JavaCall::send(root_, "setFakeReminderSeconds:", {seconds});
    }
    // How often the transaction's age was reset.
    int resetCount() const { return JavaCall::send(root_, "resetCount").toInt(); }

private:
    QoJavaObjectPtr root_;
};

// The roots of HeldMakingTestRoot, whose making the test holds at their constructor.
class HeldMakingRoots
{
public:
    static constexpr const char *className = "nl/dalmerik/vorn/HeldMakingTestRoot";

    // Roots made from now on wait at their constructor until letGoOn.
    static void hold() { call("holdMaking"); }
    static void letGoOn() { call("letMakingGoOn"); }
    // Constructors waiting now.
    static int held() { return call("heldCount").toInt(); }
    // Roots of the class de-initialised so far.
    static int ended() { return call("endedCount").toInt(); }

private:
    static QVariant call(const char *selector)
    {
        return JavaCall::sendStatic(QoJavaBridge::javaBridge()->classForName(className), selector);
    }
};
