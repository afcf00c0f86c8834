#pragma once

// Waiting for a condition while the event loop runs. Qt Test's own retrying macros cannot be used
// under GoogleTest: when they give up they only return, so the test passes. These check the condition
// once more with GoogleTest after the wait, so a condition that never holds fails the test.
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#define VORN_WAIT_UNTIL(condition, timeoutMs)                                                                \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition); }, int(timeoutMs));       \
    } while (false)

// Waits with the event loop held, so what other threads post stays queued until the next wait: shows
// the order in which the main thread then sees their news. Checks nothing itself.
#define VORN_WAIT_HOLDING_EVENTS_UNTIL(condition, timeoutMs)                                                 \
    do {                                                                                                     \
        QDeadlineTimer vornDeadline_(timeoutMs);                                                             \
        while (!(condition) && !vornDeadline_.hasExpired())                                                  \
            QThread::usleep(100);                                                                            \
    } while (false)

// Non-fatal: the test goes on after a failure.
#define WAIT_FOR(condition)                                                                                  \
    do {                                                                                                     \
        VORN_WAIT_UNTIL(condition, 5000);                                                                    \
        EXPECT_TRUE(condition) << #condition;                                                                \
    } while (false)

// Fatal: the test function returns after a failure.
#define ASSERT_WAIT_FOR_MS(condition, timeoutMs)                                                             \
    do {                                                                                                     \
        VORN_WAIT_UNTIL(condition, timeoutMs);                                                               \
        ASSERT_TRUE(condition) << #condition;                                                                \
    } while (false)
#define ASSERT_WAIT_FOR(condition) ASSERT_WAIT_FOR_MS(condition, 5000)

#define ASSERT_WAIT_FOR_EQ_MS(actual, expected, timeoutMs)                                                   \
    do {                                                                                                     \
        VORN_WAIT_UNTIL((actual) == (expected), timeoutMs);                                                  \
        ASSERT_TRUE((actual) == (expected)) << #actual " == " #expected;                                     \
    } while (false)
#define ASSERT_WAIT_FOR_EQ(actual, expected) ASSERT_WAIT_FOR_EQ_MS(actual, expected, 5000)

// Shows that something does not happen without waiting for a time: returns once the event loop has
// handled what was queued when it was called (a zero-timer fires only after the events before it).
// Fatal: the test function returns when the loop never gets round to it.
#define VORN_WAIT_EVENTS_HANDLED()                                                                           \
    do {                                                                                                     \
        QTimer vornRoundTrip_;                                                                               \
        vornRoundTrip_.setSingleShot(true);                                                                  \
        bool vornHandled_ = false;                                                                           \
        QObject::connect(&vornRoundTrip_, &QTimer::timeout, [&vornHandled_] { vornHandled_ = true; });       \
        vornRoundTrip_.start(0);                                                                             \
        ASSERT_WAIT_FOR(vornHandled_);                                                                       \
    } while (false)
