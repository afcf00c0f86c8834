#include "connection/KeychainWaitDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

KeychainWaitDialog::~KeychainWaitDialog()
{
    hide();
}

void KeychainWaitDialog::show(int boundSeconds, const std::function<void()> &stop)
{
    hide();
    dialog_ = new QProgressDialog(QApplication::activeWindow());
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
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
    dialog->close();
}
