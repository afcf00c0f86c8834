#pragma once

// Widget tests whose outcome depends on a real window manager (window placement, maximised windows,
// which window gets the keyboard): the test starts a private X desktop and runs itself again there as
// a program of that display. The run on the display shows its widgets on that desktop, presses keys
// with xdotool and reports through its exit code; its failures show in the test's output.
#include "XvfbDesktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <optional>

namespace DesktopChild
{

// Whether this run is the one on the private display.
inline bool isChild()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs the current test again on the desktop; whether it passed there.
inline bool runCurrentTestOn(const XvfbDesktop &desktop, int timeoutMs = 120000)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name());
    QProcess child;
    child.setProcessEnvironment(desktop.environment());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + name});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(2000);
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// xdotool on the display this program runs on; its output, trimmed, or nothing when it failed.
inline std::optional<QString> xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// Presses key chords ("ctrl+y Return") into whatever has the keyboard.
inline bool key(const QString &chords)
{
    return xdotool(QStringList{"key", "--clearmodifiers", "--delay", "30"} + chords.split(u' ')).has_value();
}

// The X window that has the keyboard, or 0.
inline quint64 focusedWindow()
{
    return xdotool({"getwindowfocus"}).value_or(QString()).toULongLong();
}

} // namespace DesktopChild
