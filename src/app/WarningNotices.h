#pragma once

#include "platform/NotificationCenter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

// Warnings posted from any thread while the program runs — no keyring to keep passwords in, a file
// of the program that did not read and was kept aside — each shown as a notice on the main thread
// that does not block the windows. A notice stands on top of the window it concerns: the front
// document window, else the welcome screen, or the sheet open on it (the connection panel where a
// password was just typed), which would otherwise cover the notice and block it. While start-up puts
// up its windows the notices wait, so that none ends up behind them; one notice of a kind shows at a
// time. Observes from construction to destruction.
class WarningNotices : public QObject
{
    Q_OBJECT
public:
    WarningNotices();
    ~WarningNotices() override;

    // Start-up has put up its windows: the notices that waited show now, and later ones at once.
    void release();
    // The notice of that title while it shows; null otherwise.
    QMessageBox *shownNotice(const QString &title) const { return shown_.value(title); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Notice {
        QString title;
        QString message;
    };

    NotificationCenter::ObserverId observe(const QString &notification, const char *context,
                                           const char *title);
    void arrived(const Notice &notice);
    void show(const Notice &notice);
    static QWidget *concernedWindow();
    // The window, or the sheet open on it that would cover a notice and block its buttons.
    static QWidget *inFrontOf(QWidget *window);

    NotificationCenter::ObserverId keychainObserver_ = 0;
    NotificationCenter::ObserverId unreadableFileObserver_ = 0;
    bool holding_ = true;
    QList<Notice> waiting_;
    QHash<QString, QPointer<QMessageBox>> shown_;
};
