#pragma once

#include "platform/KeychainWait.h"

#include <QString>

#include <memory>
#include <optional>

// Generic passwords kept by service and account strings, answered to the caller. Used from the main
// thread only. The shared keychain is the desktop's Secret Service, whose calls run on the session bus
// while the main thread goes on with its events, for a bounded time that the user sees and may cut
// short (the KeychainWait); tests swap in an InMemoryKeychain.
class Keychain
{
public:
    virtual ~Keychain() = default;

    // The stored password, or nullopt when there is no item or the keyring cannot be used.
    virtual std::optional<QString> findPassword(const QString &service, const QString &account) = 0;
    // Adds the item, or replaces the password of the existing one. False when nothing was stored.
    virtual bool storePassword(const QString &service, const QString &account, const QString &password) = 0;
    // True once a call found no keyring at all; the user has been told then, once for the run.
    virtual bool isMissing() const { return false; }

    static Keychain &shared();
    // Replaces the shared keychain and answers the previous one.
    static std::unique_ptr<Keychain> setShared(std::unique_ptr<Keychain> keychain);
    // How a slow keyring call shows; null while none is installed. Answers the previous one.
    static std::unique_ptr<KeychainWait> setWait(std::unique_ptr<KeychainWait> wait);
    static KeychainWait *wait();
    // Whether a call waits for the keyring's answer now, running the main thread's events meanwhile.
    static bool isWaiting();

protected:
    // A call waits for the keyring's answer while one lives.
    class Waiting
    {
    public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;
    };
};
