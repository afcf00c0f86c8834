#include "app/WarningNotices.h"

#include "platform/MainThread.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UnreadableFile.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

WarningNotices::WarningNotices()
    : keychainObserver_(observe(SecretServiceKeychain::unavailableNotification, "Keychain",
                                QT_TRANSLATE_NOOP("Keychain", "Passwords cannot be saved"))),
      unreadableFileObserver_(observe(unreadableFileKeptNotification, "files",
                                      QT_TRANSLATE_NOOP("files", "A file of Vorn could not be read")))
{
}

WarningNotices::~WarningNotices()
{
    NotificationCenter::defaultCenter().removeObserver(keychainObserver_);
    NotificationCenter::defaultCenter().removeObserver(unreadableFileObserver_);
}

NotificationCenter::ObserverId WarningNotices::observe(const QString &notification, const char *context,
                                                       const char *title)
{
    return NotificationCenter::defaultCenter().addObserver(
        notification, nullptr, [this, context, title](const Notification &posted) {
            const QString message = posted.userInfo.value("message").toString();
            QPointer<WarningNotices> self(this);
            MainThread::post([self, context, title, message] {
                if (!self)
                    return;
                auto *notice = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vorn"),
                                               QCoreApplication::translate(context, title));
                notice->setInformativeText(message);
                notice->setAttribute(Qt::WA_DeleteOnClose);
                notice->open();
            });
        });
}
