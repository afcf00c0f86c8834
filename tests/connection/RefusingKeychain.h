#pragma once

#include "platform/InMemoryKeychain.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretServiceKeychain.h"

#include <memory>

// A keyring that keeps what it holds but refuses to store while told to, as a locked keyring or
// a denied write does, or (missing) as a desktop without any keyring does. Shared while the scope lives.
class RefusingKeychainScope
{
public:
    class Store : public InMemoryKeychain
    {
    public:
        bool storePassword(const QString &service, const QString &account, const QString &password) override
        {
            // No keyring at all: the desktop's keychain tells the program so as it refuses.
            if (refuses && missing)
                NotificationCenter::defaultCenter().postNotification(
                    SecretServiceKeychain::unavailableNotification, nullptr,
                    {{"message", "No keyring runs."}});
            return !refuses && InMemoryKeychain::storePassword(service, account, password);
        }
        bool refuses = false;
        bool missing = false;
    };

    RefusingKeychainScope()
    {
        auto store = std::make_unique<Store>();
        store_ = store.get();
        previous_ = Keychain::setShared(std::move(store));
    }
    ~RefusingKeychainScope() { Keychain::setShared(std::move(previous_)); }
    RefusingKeychainScope(const RefusingKeychainScope &) = delete;
    RefusingKeychainScope &operator=(const RefusingKeychainScope &) = delete;

    Store &keychain() { return *store_; }

private:
    Store *store_ = nullptr;
    std::unique_ptr<Keychain> previous_;
};
