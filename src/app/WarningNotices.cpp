/*
 * Turns two notifications from the default notification center into warning boxes that do not
 * block the windows, shown on the main thread. Each observer callback builds a Notice from a
 * translated title and the posted "message", then posts it to the main thread. There arrived
 * either shows it at once or, until release, queues it with one notice per title. show keeps at
 * most one box per title in shown_ and puts it on the concerned window. When that window is a
 * sheet, it watches the sheet's hiding and moves the box to the sheet's parent window.
 */
#include "app/WarningNotices.h"

#include "app/VornDocumentController.h"
#include "app/WelcomeScreenController.h"
#include "platform/MainThread.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UnreadableFile.h"
#include "tabs/TabbedWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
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
    // The queue is taken out and emptied in one step, and the notices that waited show in the
    // order they arrived.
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
            // The main thread may run the posted call after this object is gone; the QPointer is
            // then null and the notice is dropped.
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
    // While holding, a later notice whose title is already queued is dropped, so the first message
    // of that kind is the one shown.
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
    QWidget *window = concernedWindow();
    auto *box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Vorn"), notice.title, QMessageBox::Ok, window);
    // A notice on a sheet outlives it: the sheet may go as soon as it closes.
    if (window && window->parentWidget())
        window->installEventFilter(this);
    box->setInformativeText(notice.message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The QPointer turns null when WA_DeleteOnClose deletes the closed box, so the same title can
    // show again once the user has closed it.
    shown_.insert(notice.title, box);
    box->show();
    box->raise();
    // A window manager puts a window that does not take the keyboard below the one that has it: the
    // release notes or a restored window activated a moment before would cover the notice.
    box->activateWindow();
}

bool WarningNotices::eventFilter(QObject *watched, QEvent *event)
{
    auto *sheet = qobject_cast<QWidget *>(watched);
    // Only a widget with a parent counts as a sheet, the same test show used when it installed the
    // filter.
    if (event->type() == QEvent::Hide && sheet && sheet->parentWidget()) {
        for (const QPointer<QMessageBox> &box : std::as_const(shown_)) {
            if (!box || box->parentWidget() != sheet)
                continue;
            // setParent hides the box, so it is shown and raised again on the parent's window; its
            // window flags are kept.
            box->setParent(sheet->parentWidget()->window(), box->windowFlags());
            box->show();
            box->raise();
        }
        // The filter is removed after the first hide; a later notice on a sheet installs it again.
        sheet->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

QWidget *WarningNotices::inFrontOf(QWidget *window)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == window)
        return window;
    if (modal->windowModality() == Qt::ApplicationModal)
        return modal;
    for (QWidget *owner = modal->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner->window() == window)
            return modal;
    }
    return window;
}

QWidget *WarningNotices::concernedWindow()
{
    if (VornDocumentController *documents = VornDocumentController::sharedDocumentController()) {
        const QList<TabbedWindowController *> backToFront = documents->windowControllersBackToFront();
        // The list runs back to front, so the reverse walk takes the front-most window that is
        // loaded and visible.
        for (auto it = backToFront.crbegin(); it != backToFront.crend(); ++it) {
            if ((*it)->isWindowLoaded() && (*it)->window()->isVisible())
                return inFrontOf((*it)->window());
        }
        if (WelcomeScreenController *welcome = documents->welcomeScreenController();
            welcome && welcome->window()->isVisible())
            return inFrontOf(welcome->window());
    }
    // With no document or welcome window this may be null, and the box then opens as a window of
    // its own.
    return QApplication::activeWindow();
}
