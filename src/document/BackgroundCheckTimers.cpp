#include "document/BackgroundCheckTimers.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

BackgroundCheckTimers::Cancel BackgroundCheckTimers::after(double seconds, std::function<void()> fire)
{
    // Let go of from inside its own timeout: deleted once the event loop is back.
    std::shared_ptr<QTimer> timer(new QTimer, [](QTimer *done) {
        done->stop();
        done->deleteLater();
    });
    timer->setSingleShot(true);
    timer->setInterval(int(seconds * 1000));
    QObject::connect(timer.get(), &QTimer::timeout, QCoreApplication::instance(),
                     [weak = std::weak_ptr<QTimer>(timer), fire = std::move(fire)] {
                         if (!weak.expired())
                             fire();
                     });
    // The shared checker outlives the application, and the process's end may destroy it on another
    // thread: a pending call ends with the application, on the thread its timer runs on.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, timer.get(), &QTimer::stop);
    timer->start();
    // The pending call lives as long as the answer; calling it stops the timer.
    return [timer]() mutable { timer->stop(); };
}
