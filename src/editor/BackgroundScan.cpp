/*
 * Puts off the parser's pending scan on a single-shot timer: each waitForPause restarts the
 * countdown, so typing keeps pushing it back. Each slice parses steps until parseOn answers false
 * or the slice's time is up, then rearms at zero delay while a parse is pending.
 */
#include "editor/BackgroundScan.h"

#include "sql/SQLParser.h"

#include <QElapsedTimer>
#include <QTimer>

namespace
{
constexpr int pauseMilliseconds = 30;
constexpr qint64 sliceMilliseconds = 4;
constexpr qint64 stepLength = 8192; // characters, a fraction of a millisecond
} // namespace

BackgroundScan::BackgroundScan(SQLParser &parser, QObject *parent) : QObject(parent), parser_(parser)
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("background scan slice"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &BackgroundScan::scanNextSlice);
}

void BackgroundScan::waitForPause()
{
    timer_->start(pauseMilliseconds);
}

void BackgroundScan::scanNextSlice()
{
    QElapsedTimer clock;
    clock.start();
    // The clock is read only after a step, so a slice may run past its limit by up to one step.
    while (parser_.parseOn(stepLength) && clock.elapsed() < sliceMilliseconds) {
    }
    if (parser_.parsePending())
        timer_->start(0);
}
