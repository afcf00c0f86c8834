#include "connection/KeychainWaitDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

#include <utility>

KeychainWaitDialog::KeychainWaitDialog()
{
    lastActive_ = QGuiApplication::focusWindow();
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &focusWatch_, [this](QWindow *window) {
        if (window && (!dialog_ || window != dialog_->windowHandle()))
            lastActive_ = window;
    });
}

KeychainWaitDialog::~KeychainWaitDialog()
{
    hide();
}

void KeychainWaitDialog::show(int boundSeconds, const std::function<void()> &stop)
{
    hide();
    // A prompt of the desktop's may hold the keyboard already: the wait still belongs over the window
    // the user was in.
    returnTo_ = lastActive_;
    QWidget *front = QApplication::activeWindow();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!front && returnTo_ && window->windowHandle() == returnTo_)
            front = window;
    }
    dialog_ = new QProgressDialog(front);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // The keyring may be asking the user something in a prompt of the desktop's right now (its password,
    // whether to make a keyring): the wait never takes the keyboard from it.
    dialog_->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setWindowTitle(QCoreApplication::applicationName());
    dialog_->setLabelText(
        QCoreApplication::translate("connection", "Waiting for the keyring to answer…\n"
                                                  "Vorn stops waiting after %1 seconds and goes on without "
                                                  "it: a connect then asks for the password.")
            .arg(boundSeconds));
    dialog_->setCancelButtonText(QCoreApplication::translate("connection", "Cancel"));
    // No steps to count: the line shows that it goes on.
    dialog_->setRange(0, 0);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Cancel, Escape and the window's close button all stop the wait.
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [stop] { stop(); });
    QObject::connect(dialog_, &QDialog::rejected, dialog_, [stop] { stop(); });
    dialog_->show();
}

void KeychainWaitDialog::hide()
{
    if (!dialog_)
        return;
    QProgressDialog *dialog = dialog_;
    dialog_ = nullptr;
    // Closing cancels and rejects the dialog: by now nobody is to hear of that.
    QObject::disconnect(dialog, &QProgressDialog::canceled, dialog, nullptr);
    QObject::disconnect(dialog, &QDialog::rejected, dialog, nullptr);
    const bool hadKeyboard = dialog->isActiveWindow();
    dialog->close();
    returnTheKeyboard(hadKeyboard);
}

// Where the wait or a prompt of the desktop's held the keyboard, closing them leaves it to whatever
// the window manager picks, now and then nothing: it goes back to the user's window. A window the
// user moved to meanwhile keeps it.
void KeychainWaitDialog::returnTheKeyboard(bool dialogHadIt)
{
    QWindow *window = std::exchange(returnTo_, nullptr);
    // The user's window may have closed meanwhile, as the connection panel does once it connects: the
    // window it stood over takes the keyboard.
    while (window && !window->isVisible())
        window = window->transientParent();
    if (!window)
        return;
    if (dialogHadIt || !QGuiApplication::focusWindow())
        frontOf(window)->requestActivate();
}

// A modal window over the window (the Connect panel of a tab restored meanwhile) takes the keyboard
// instead: the window behind it takes no input.
QWindow *KeychainWaitDialog::frontOf(QWindow *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    QWindow *front = modal && modal->isVisible() ? modal->windowHandle() : nullptr;
    for (QWindow *under = front ? front->transientParent() : nullptr; under;
         under = under->transientParent()) {
        if (under == window)
            return front;
    }
    return window;
}
