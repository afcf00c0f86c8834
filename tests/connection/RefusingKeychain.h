#pragma once

#include "platform/InMemoryKeychain.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretServiceKeychain.h"

#include <memory>
#include <utility>

// A keyring that keeps what it holds but refuses to store while told to, as a locked keyring or
// a denied write does, or (missing) as a desktop without any keyring does: the first call that meets
// no keyring tells the program so, once, and lookups find nothing. Shared while the scope lives.
class RefusingKeychainScope
{
public:
    class Store : public InMemoryKeychain
    {
    public:
        bool storePassword(const QString &service, const QString &account, const QString &password) override
        {
            if (refuses && missing)
                tellMissing();
            return !refuses && InMemoryKeychain::storePassword(service, account, password);
        }
        std::optional<QString> findPassword(const QString &service, const QString &account) override
        {
            if (!missing)
                return InMemoryKeychain::findPassword(service, account);
            tellMissing();
            return std::nullopt;
        }
        bool isMissing() const override { return told_; }
        bool refuses = false;
        bool missing = false;

    private:
        void tellMissing()
        {
            if (std::exchange(told_, true))
                return;
            NotificationCenter::defaultCenter().postNotification(
                SecretServiceKeychain::unavailableNotification, nullptr, {{"message", "No keyring runs."}});
        }
        bool told_ = false;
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
