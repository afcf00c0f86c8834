#include "app/WarningNotices.h"

#include "app/VornDocumentController.h"
#include "app/WelcomeScreenController.h"
#include "platform/MainThread.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UnreadableFile.h"
#include "tabs/TabbedWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

WarningNotices::WarningNotices()
    : keychainObserver_(observe(SecretServiceKeychain::unavailableNotification, "Keychain",
                                QT_TRANSLATE_NOOP("Keychain", "Passwords cannot be saved"))),
      unreadableFileObserver_(observe(unreadableFileKeptNotification, "files",
                                      QT_TRANSLATE_NOOP("files", "One of Vorn's files could not be read")))
{
}

WarningNotices::~WarningNotices()
{
    NotificationCenter::defaultCenter().removeObserver(keychainObserver_);
    NotificationCenter::defaultCenter().removeObserver(unreadableFileObserver_);
}

void WarningNotices::release()
{
    holding_ = false;
    for (const Notice &notice : std::exchange(waiting_, {}))
        show(notice);
}

NotificationCenter::ObserverId WarningNotices::observe(const QString &notification, const char *context,
                                                       const char *title)
{
    return NotificationCenter::defaultCenter().addObserver(
        notification, nullptr, [this, context, title](const Notification &posted) {
            const Notice notice{QCoreApplication::translate(context, title),
                                posted.userInfo.value("message").toString()};
            QPointer<WarningNotices> self(this);
            MainThread::post([self, notice] {
                if (self)
                    self->arrived(notice);
            });
        });
}

void WarningNotices::arrived(const Notice &notice)
{
    if (!holding_) {
        show(notice);
        return;
    }
    for (const Notice &waiting : waiting_) {
        if (waiting.title == notice.title)
            return;
    }
    waiting_ << notice;
}

void WarningNotices::show(const Notice &notice)
{
    // The same warning again while the user still reads it adds nothing.
    if (shown_.value(notice.title))
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vorn"), notice.title, QMessageBox::Ok,
                                concernedWindow());
    box->setInformativeText(notice.message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    shown_.insert(notice.title, box);
    box->show();
    box->raise();
    // A window manager puts a window that does not take the keyboard below the one that has it: the
    // release notes or a restored window activated a moment before would cover the notice.
    box->activateWindow();
}

QWidget *WarningNotices::concernedWindow()
{
    if (VornDocumentController *documents = VornDocumentController::sharedDocumentController()) {
        const QList<TabbedWindowController *> backToFront = documents->windowControllersBackToFront();
        for (auto it = backToFront.crbegin(); it != backToFront.crend(); ++it) {
            if ((*it)->isWindowLoaded() && (*it)->window()->isVisible())
                return (*it)->window();
        }
        if (WelcomeScreenController *welcome = documents->welcomeScreenController();
            welcome && welcome->window()->isVisible())
            return welcome->window();
    }
    return QApplication::activeWindow();
}
