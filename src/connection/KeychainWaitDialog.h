#pragma once

#include "platform/KeychainWait.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWindow>

// A slow keyring call as an application-modal progress line over the front window: what Vorn waits
// for, how long at most, and Cancel (or Escape) to stop waiting, after which the caller goes on
// without the keyring (a connect asks for the password). When it ends, the keyboard goes back to the
// window the user was in, also where the desktop's own keyring prompt took it meanwhile. Main thread.
class KeychainWaitDialog : public KeychainWait
{
public:
    KeychainWaitDialog();
    ~KeychainWaitDialog() override;

    void show(int boundSeconds, const std::function<void()> &stop) override;
    void hide() override;

    // The dialog while it shows, for tests.
    QProgressDialog *dialog() const { return dialog_; }

private:
    void returnTheKeyboard(bool dialogHadIt);
    static QWindow *frontOf(QWindow *window);

    QPointer<QProgressDialog> dialog_;
    // The window of ours that last held the keyboard, other than the wait itself.
    QPointer<QWindow> lastActive_;
    QPointer<QWindow> returnTo_;
    QObject focusWatch_;
};
