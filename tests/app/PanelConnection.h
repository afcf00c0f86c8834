#pragma once

#include "ProgramHome.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

// A document of a saved server connection whose password is in no keyring, in the real program on the
// desktop: opening it asks for its connection, which the user gives with keys.
namespace PanelConnection
{

// The title of the document's window says the tab is connected: neither "Not connected" nor
// "Connecting…", after the mark of unsaved edits. While it connects there is nothing to run on yet.
inline bool titleSaysConnected(QString title)
{
    if (title.startsWith(u'*'))
        title.remove(0, 1);
    return !title.startsWith("Not connected") && !title.startsWith("Connecting…");
}

// "<stem>.sql" in the home, holding the SQL and connected to the server through a saved connection of
// that name and database type, the only one of the preferences (which keep the first-run windows away);
// its path, empty when it could not be written.
inline QString makeDocument(const ProgramHome &home, const QString &stem, const QString &connectionName,
                            const QString &databaseType, const TestServer &server, quint64 autoCommit,
                            QString sql)
{
    const QVariantMap saved{{"name", connectionName},      {"databaseType", databaseType},
                            {"server", server.host},       {"port", server.port},
                            {"database", server.database}, {"username", server.user},
                            {"autocommit", autoCommit},    {"label", qint64(0)}};
    QDir(home.path()).mkpath(".config/Vorn");
    QFile preferences(home.filePath(".config/Vorn/Vorn.json"));
    const QByteArray members =
        QJsonDocument(QJsonObject{{"last_auto_releasenotes", 999999},
                                  {"allConnections", QJsonArray{QJsonObject::fromVariantMap(saved)}},
                                  {"lastSelectedConnection", 0}})
            .toJson();
    if (!preferences.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        preferences.write(members) != members.size())
        return {};
    const ConnectionParameters parameters(saved);
    if (!DocumentHelper::createStorageSettingsForSQL(sql, &parameters, {}, {}))
        return {};
    const QString path = home.filePath(stem + ".sql");
    QFile document(path);
    if (!document.open(QIODevice::WriteOnly) || document.write(sql.toUtf8()) != sql.toUtf8().size())
        return {};
    return path;
}

// The keyboard is in a window of another program: a prompt of the desktop's, such as its offer to make a
// keyring.
inline bool foreignWindowFocused(const XvfbDesktop &desktop, const QProcess &vorn)
{
    const quint64 focused = desktop.focusedWindow();
    return focused != 0 && !desktop.visibleWindowsOf(vorn.processId()).contains(focused);
}

// The saved connection chosen in the panel the document's window asks with, and the password typed, all
// with keys; where the desktop offers to make a keyring first, the user declines. Fatal when the window's
// title never says it is connected.
inline void connect(const XvfbDesktop &desktop, const QProcess &vorn, quint64 window, const QString &password)
{
    constexpr int connectMs = 90000;
    const quint64 panel = desktop.waitForWindowOf(vorn.processId(), "Connect", 30000);
    ASSERT_NE(panel, 0u) << "no connection panel";
    ASSERT_TRUE(desktop.focus(panel));
    ASSERT_TRUE(desktop.key("Down Return")); // from the search field into the list, and connect
    ASSERT_TRUE(desktop.type(password));
    ASSERT_TRUE(desktop.key("Return"));
    const auto foreignPrompt = [&] { return foreignWindowFocused(desktop, vorn); };
    const auto connected = [&] { return titleSaysConnected(desktop.windowName(window)); };
    VORN_WAIT_UNTIL(connected() || foreignPrompt(), connectMs);
    if (foreignPrompt()) {
        ASSERT_TRUE(desktop.key("Escape"));
    }
    VORN_WAIT_UNTIL(connected(), connectMs);
    ASSERT_TRUE(connected()) << desktop.windowName(window).toStdString();
}

} // namespace PanelConnection
