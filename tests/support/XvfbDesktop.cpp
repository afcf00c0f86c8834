#include "XvfbDesktop.h"

#include "WaitFor.h"
#include "WindowPing.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace
{

constexpr int startTimeoutMs = 10000;

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

XvfbDesktop::XvfbDesktop(Options options)
{
    if (const QStringList missing = missingTools(); !missing.isEmpty()) {
        error_ = "missing programs (scripts/install-deps installs them): " + missing.join(", ");
        return;
    }
    // A display number that another test's server has just given up can lose its socket to that server's
    // clean-up after ours took it, and then nothing opens it. A second server takes a display anew.
    for (int server = 0; server < 2; ++server) {
        error_.clear();
        if (startServer(options.screen) && (!options.windowManager || startWindowManager()) && startKeyring())
            return;
        endAll();
    }
}

XvfbDesktop::~XvfbDesktop()
{
    endAll();
}

bool XvfbDesktop::startServer(QSize screenSize)
{
    // Xvfb picks a free display itself and writes its number to the given descriptor: its output.
    const QString screen = QString("%1x%2x24").arg(screenSize.width()).arg(screenSize.height());
    QProcess *server = start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"},
                             QProcessEnvironment::systemEnvironment());
    VORN_WAIT_UNTIL(server->canReadLine() || server->state() == QProcess::NotRunning, startTimeoutMs);
    const QString number = QString::fromLatin1(server->readLine()).trimmed();
    if (!QRegularExpression("^\\d+$").match(number).hasMatch()) {
        error_ = "Xvfb did not start: " + QString::fromLocal8Bit(server->readAllStandardError());
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool XvfbDesktop::startWindowManager()
{
    // Under a heavy load openbox now and then ends before it takes a fresh display; a second one does.
    QString failures;
    for (int attempt = 0; attempt < 3 && !windowManager_; ++attempt) {
        QProcess *openbox = start("openbox", {"--sm-disable"}, environment(), QProcess::MergedChannels);
        windowManager_ = waitForWindowManager(*openbox);
        if (!windowManager_) {
            failures += QString("\n  attempt %1: %2; %3")
                            .arg(attempt + 1)
                            .arg(openbox->state() == QProcess::NotRunning ? "ended" : "still running")
                            .arg(QString::fromLocal8Bit(openbox->readAll()).trimmed());
            end(*openbox);
        }
    }
    if (!windowManager_)
        error_ = "openbox did not take the display " + display_ + failures;
    return windowManager_;
}

// A user's desktop has a session bus with an unlocked keyring on it. Without a bus of the desktop's own,
// D-Bus launches one for the display, and a keyring started there asks, at a moment of its choosing, for a
// password to make its first keyring: its prompt took the keys a test typed. A test that sets its own bus
// (none at all, say) keeps it.
bool XvfbDesktop::startKeyring()
{
    if (QProcessEnvironment::systemEnvironment().contains("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    keyringHome_ = std::make_unique<QTemporaryDir>();
    QProcess *bus = start("dbus-daemon", {"--session", "--nofork", "--print-address=1"},
                          QProcessEnvironment::systemEnvironment());
    VORN_WAIT_UNTIL(bus->canReadLine() || bus->state() == QProcess::NotRunning, startTimeoutMs);
    sessionBus_ = QString::fromLatin1(bus->readLine()).trimmed();
    if (sessionBus_.isEmpty()) {
        error_ = "dbus-daemon did not start: " + QString::fromLocal8Bit(bus->readAllStandardError());
        return false;
    }
    QProcessEnvironment keyringEnvironment = environment(keyringHome_->path());
    const QString runtime = keyringHome_->path() + "/run";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    keyringEnvironment.insert("XDG_RUNTIME_DIR", runtime);
    // --unlock reads the password of the login keyring it makes from its input.
    QProcess *keyring = start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"},
                              keyringEnvironment);
    keyring->write("vorn-test\n");
    keyring->closeWriteChannel();
    const auto serving = [this] {
        const std::optional<QString> reply =
            run("dbus-send",
                {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
        return reply && reply->contains("boolean true");
    };
    VORN_WAIT_UNTIL(serving() || keyring->state() == QProcess::NotRunning, 2 * startTimeoutMs);
    if (!serving()) {
        error_ = "the keyring did not start: " + QString::fromLocal8Bit(keyring->readAllStandardError());
        return false;
    }
    return true;
}

void XvfbDesktop::endAll()
{
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it)
        end(**it);
    processes_.clear();
    display_.clear();
    sessionBus_.clear();
}

QStringList XvfbDesktop::missingTools()
{
    QStringList missing;
    for (const char *tool : {"Xvfb", "openbox", "xcompmgr", "xdotool", "xprop", "xwininfo", "import",
                             "dbus-daemon", "dbus-send", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing;
}

QProcessEnvironment XvfbDesktop::environment(const QString &home) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("WAYLAND_DISPLAY");
    if (!sessionBus_.isEmpty() && !environment.contains("DBUS_SESSION_BUS_ADDRESS"))
        environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus_);
    if (!home.isEmpty()) {
        for (const char *folder : {".config", ".local/share", ".cache", "Documents"})
            QDir(home).mkpath(folder);
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("XDG_DATA_HOME", home + "/.local/share");
        environment.insert("XDG_CACHE_HOME", home + "/.cache");
    }
    return environment;
}

QProcess *XvfbDesktop::start(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment, QProcess::ProcessChannelMode channels)
{
    auto process = std::make_unique<QProcess>();
    // A test that dies on the way (a crash, a time-out) takes what it started with it: a server or a
    // program left behind would hold the test runner's output open and keep it waiting.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channels);
    if (channels == QProcess::ForwardedErrorChannel)
        process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(startTimeoutMs);
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

std::optional<QString> XvfbDesktop::run(const QString &program, const QStringList &arguments,
                                        int timeoutMs) const
{
    if (display_.isEmpty())
        return std::nullopt;
    // A window that goes away while a tool walks the window tree ends the tool with an X error
    // (BadWindow): a race with the program, not an answer, so the tool asks again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs)) {
            end(process);
            return std::nullopt;
        }
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        if (!process.readAllStandardError().contains("X Error of failed request"))
            return std::nullopt;
    }
    return std::nullopt;
}

bool XvfbDesktop::waitForWindowManager(const QProcess &windowManager) const
{
    const auto managed = [this] {
        const std::optional<QString> check = run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        return check && check->contains("window id");
    };
    VORN_WAIT_UNTIL(managed() || windowManager.state() == QProcess::NotRunning, 3 * startTimeoutMs);
    return managed();
}

bool XvfbDesktop::startCompositor()
{
    return start("xcompmgr", {}, environment())->state() == QProcess::Running;
}

QProcess *XvfbDesktop::startVorn(const QString &home, const QStringList &arguments,
                                 QProcess::ProcessChannelMode channels)
{
    return start(qEnvironmentVariable("VORN_BUILD_DIR") + "/bin/vorn", arguments, environment(home),
                 channels);
}

QString XvfbDesktop::describeScreen() const
{
    QStringList lines{"display " + display_};
    for (const auto &process : processes_)
        lines << QString("%1: %2").arg(process->program(),
                                       process->state() == QProcess::Running ? "running" : "ended");
    const std::optional<QString> tree = run("xwininfo", {"-root", "-tree"});
    if (!tree)
        return (lines << "the display does not answer xwininfo").join('\n');
    static const QRegularExpression named(R"re(^\s*(0x[0-9a-f]+) "([^"]*)")re");
    for (const QString &line : tree->split('\n')) {
        const QRegularExpressionMatch window = named.match(line);
        if (!window.hasMatch())
            continue;
        const QString state = run("xwininfo", {"-id", window.captured(1)})
                                  .value_or(QString())
                                  .section("Map State: ", 1, 1)
                                  .section('\n', 0, 0);
        lines << line.trimmed() + " [" + (state.isEmpty() ? "gone" : state) + "]";
    }
    return lines.join('\n');
}

std::optional<QString> XvfbDesktop::xdotool(const QStringList &arguments, int timeoutMs) const
{
    return run("xdotool", arguments, timeoutMs);
}

quint64 XvfbDesktop::waitForWindow(const QString &titlePattern, int timeoutMs) const
{
    const QStringList search{"search", "--onlyvisible", "--name", titlePattern};
    quint64 window = 0;
    VORN_WAIT_UNTIL((window = xdotool(search).value_or(QString()).section('\n', 0, 0).toULongLong()) != 0,
                    timeoutMs);
    return window;
}

quint64 XvfbDesktop::waitForWindowOf(qint64 pid, const QString &title, int timeoutMs) const
{
    quint64 found = 0;
    const auto find = [&] {
        for (quint64 window : visibleWindowsOf(pid))
            if (windowName(window) == title)
                found = window;
        return found != 0;
    };
    VORN_WAIT_UNTIL(find(), timeoutMs);
    return found;
}

QList<quint64> XvfbDesktop::visibleWindowsOf(qint64 pid) const
{
    QList<quint64> windows;
    // No window found is an exit code of 1, the same as a failure: both are no windows.
    const std::optional<QString> found = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
    for (const QString &line : found.value_or(QString()).split('\n', Qt::SkipEmptyParts))
        windows << line.toULongLong();
    return windows;
}

QString XvfbDesktop::windowName(quint64 window) const
{
    return xdotool({"getwindowname", QString::number(window)}).value_or(QString());
}

QRect XvfbDesktop::windowGeometry(quint64 window) const
{
    const std::optional<QString> info = run("xwininfo", {"-id", QString::number(window)});
    if (!info)
        return {};
    auto field = [&](const QString &name) {
        const QRegularExpression pattern(QRegularExpression::escape(name) + ":\\s*(-?\\d+)");
        return pattern.match(*info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

quint64 XvfbDesktop::focusedWindow() const
{
    return xdotool({"getwindowfocus"}).value_or(QString()).toULongLong();
}

bool XvfbDesktop::focus(quint64 window) const
{
    // A window just found by its name may not be mapped and managed yet, and then refuses activation:
    // ask again until it has the keyboard.
    const QString how = windowManager_ ? "windowactivate" : "windowfocus";
    const auto activated = [&] {
        if (!xdotool({how, QString::number(window)}))
            return false;
        VORN_WAIT_UNTIL(focusedWindow() == window, 2000);
        return focusedWindow() == window;
    };
    VORN_WAIT_UNTIL(activated(), startTimeoutMs);
    // The desktop's keyboard can reach the window before its program has taken the window as its
    // active one, and keys pressed meanwhile go nowhere; a ping answered after the focus change means
    // the program has seen that change.
    return focusedWindow() == window && handledEvents(window);
}

bool XvfbDesktop::key(const QString &chords) const
{
    return xdotool(QStringList{"key", "--clearmodifiers", "--delay", "30"} + chords.split(' ')).has_value();
}

bool XvfbDesktop::type(const QString &text) const
{
    return xdotool({"type", "--delay", "15", text}, 60000).has_value();
}

bool XvfbDesktop::waitForFocus(quint64 window, int timeoutMs) const
{
    VORN_WAIT_UNTIL(focusedWindow() == window, timeoutMs);
    return focusedWindow() == window && handledEvents(window);
}

quint64 XvfbDesktop::waitForFocusLeaving(quint64 window, int timeoutMs) const
{
    const auto elsewhere = [&] {
        const quint64 focused = focusedWindow();
        return focused != window && focused != 0;
    };
    VORN_WAIT_UNTIL(elsewhere(), timeoutMs);
    const quint64 focused = focusedWindow();
    return focused != window && focused != 0 && handledEvents(focused) ? focused : 0;
}

bool XvfbDesktop::handledEvents(quint64 window) const
{
    if (!ping_)
        ping_ = std::make_unique<WindowPing>(display_);
    return ping_->answered(window, startTimeoutMs);
}

bool XvfbDesktop::drag(quint64 window, const QPoint &from, const QPoint &to, const QString &heldKey) const
{
    const auto handled = [&](bool sent) { return sent && handledEvents(window); };
    const auto moveTo = [&](const QPoint &point) {
        return handled(
            xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())}).has_value());
    };
    if (!heldKey.isEmpty() && !handled(xdotool({"keydown", heldKey}).has_value()))
        return false;
    bool handledSoFar = moveTo(from) && handled(xdotool({"mousedown", "1"}).has_value());
    constexpr int steps = 12;
    for (int step = 1; handledSoFar && step <= steps; ++step)
        handledSoFar = moveTo(from + (to - from) * step / steps);
    // The button and the key are let go even after a failure, so nothing stays held for the next test.
    const bool dropped = handled(xdotool({"mouseup", "1"}).has_value()) && handledSoFar;
    return (heldKey.isEmpty() || xdotool({"keyup", heldKey}).has_value()) && dropped;
}

QImage XvfbDesktop::screenshot() const
{
    if (display_.isEmpty())
        return {};
    QProcess import;
    import.setProcessEnvironment(environment());
    import.start("import", {"-window", "root", "png:-"});
    if (!import.waitForFinished(20000) || import.exitCode() != 0) {
        end(import);
        return {};
    }
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}
