#pragma once

#include <functional>

// What the user sees while the keyring is slow to answer, and how they stop waiting for it. The
// interface installs one (Keychain::setWait); without one, a keyring call waits out its bound unseen.
class KeychainWait
{
public:
    virtual ~KeychainWait() = default;
    // Shows the wait, told how long it lasts at most; stop is called when the user stops waiting.
    virtual void show(int boundSeconds, const std::function<void()> &stop) = 0;
    // The keyring answered, or the wait ended: stop is not called any more.
    virtual void hide() = 0;
};
