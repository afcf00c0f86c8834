#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>

// Warnings posted from any thread while the program runs — no keyring to keep passwords in, a file
// of the program that did not read and was kept aside — each shown as a notice on the main thread
// that does not block the windows. Observes from construction to destruction.
class WarningNotices : public QObject
{
    Q_OBJECT
public:
    WarningNotices();
    ~WarningNotices() override;

private:
    NotificationCenter::ObserverId observe(const QString &notification, const char *context,
                                           const char *title);

    NotificationCenter::ObserverId keychainObserver_ = 0;
    NotificationCenter::ObserverId unreadableFileObserver_ = 0;
};
