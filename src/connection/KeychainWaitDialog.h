#pragma once

#include "platform/KeychainWait.h"

#include <QPointer>
#include <QProgressDialog>

// A slow keyring call as an application-modal progress line over the front window: what Vorn waits
// for, how long at most, and Cancel (or Escape) to stop waiting, after which the caller goes on
// without the keyring (a connect asks for the password). Main thread.
class KeychainWaitDialog : public KeychainWait
{
public:
    ~KeychainWaitDialog() override;

    void show(int boundSeconds, const std::function<void()> &stop) override;
    void hide() override;

    // The dialog while it shows, for tests.
    QProgressDialog *dialog() const { return dialog_; }

private:
    QPointer<QProgressDialog> dialog_;
};
