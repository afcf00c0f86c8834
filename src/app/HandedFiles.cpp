#include "app/HandedFiles.h"

#include "platform/Keychain.h"

#include <QGuiApplication>
#include <QWindow>

HandedFiles::HandedFiles(Take take, QObject *parent) : QObject(parent), take_(std::move(take))
{
    recheck_.setInterval(recheckMs);
    QObject::connect(&recheck_, &QTimer::timeout, this, [this] { takeWhenFree(); });
}

void HandedFiles::hand(const QStringList &files)
{
    waiting_.append(files);
    takeWhenFree();
}

bool HandedFiles::questionOpen()
{
    if (Keychain::isWaiting())
        return true;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) {
        return window->isVisible() && window->modality() == Qt::ApplicationModal;
    });
}

void HandedFiles::takeWhenFree()
{
    if (taking_)
        return;
    while (!waiting_.isEmpty() && !questionOpen()) {
        taking_ = true;
        take_(waiting_.takeFirst());
        taking_ = false;
    }
    if (waiting_.isEmpty())
        recheck_.stop();
    else if (!recheck_.isActive())
        recheck_.start();
}
