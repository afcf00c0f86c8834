/*
 * Holds the process's shared keychain and wait display in function-local statics, creating the
 * Secret Service keychain on first use. It also counts the calls now waiting, through scoped
 * Waiting objects.
 */
#include "platform/Keychain.h"

#include "platform/SecretServiceKeychain.h"

namespace
{

std::unique_ptr<Keychain> &sharedSlot()
{
    static std::unique_ptr<Keychain> keychain;
    return keychain;
}

std::unique_ptr<KeychainWait> &waitSlot()
{
    static std::unique_ptr<KeychainWait> wait;
    return wait;
}

// Main thread only, as every keyring call.
int waitingCalls = 0;

} // namespace

Keychain &Keychain::shared()
{
    std::unique_ptr<Keychain> &slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<SecretServiceKeychain>();
    return *slot;
}

std::unique_ptr<Keychain> Keychain::setShared(std::unique_ptr<Keychain> keychain)
{
    // The old keychain is moved out before the new one goes in, so the caller owns it; after
    // setShared(nullptr), the next shared() creates a fresh Secret Service keychain.
    std::unique_ptr<Keychain> previous = std::move(sharedSlot());
    sharedSlot() = std::move(keychain);
    return previous;
}

std::unique_ptr<KeychainWait> Keychain::setWait(std::unique_ptr<KeychainWait> wait)
{
    std::unique_ptr<KeychainWait> previous = std::move(waitSlot());
    waitSlot() = std::move(wait);
    return previous;
}

KeychainWait *Keychain::wait()
{
    return waitSlot().get();
}

bool Keychain::isWaiting()
{
    return waitingCalls > 0;
}

Keychain::Waiting::Waiting()
{
    ++waitingCalls;
}

Keychain::Waiting::~Waiting()
{
    --waitingCalls;
}
