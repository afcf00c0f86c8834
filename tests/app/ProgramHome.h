#pragma once

#include "SqliteConnection.h"
#include "settings/DocumentHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A private home for the real program under test: a SQLite database, a saved SQL document connected
// to it, preferences that keep the first-run windows away, and what the program leaves there to read
// back (logs, autosaved copies).
class ProgramHome
{
public:
    // The SQL text of a saved document, without the settings stored with it.
    static QString savedSql(const QString &path)
    {
        QFile file(path);
        QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        ConnectionParametersPtr parameters;
        std::optional<QVariantMap> arguments, options;
        DocumentHelper::obtainStoredSettingsFromSql(text, parameters, arguments, options);
        return text;
    }

    // The environment the program runs in offscreen with the home folder given as its home: its
    // preferences, data and caches all go there.
    static QProcessEnvironment offscreenEnvironment(const QString &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("XDG_DATA_HOME", home + "/.local/share");
        environment.insert("XDG_CACHE_HOME", home + "/.cache");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    // How the saved connection commits, as it is stored with the connection.
    enum class AutoCommit : quint64 { On = 1, Ask = 2 };

    // Makes "<stem>.db", filled by the statements through sqlite3, and "<stem>.sql" connected to it
    // under the connection name, with the extra preferences (JSON members, comma-separated). Answers
    // what went wrong, empty when all is in place.
    QString make(const QString &stem, const QString &connectionName, const QString &statements = {},
                 const QString &extraPreferences = {}, AutoCommit autoCommit = AutoCommit::On)
    {
        if (!home_.isValid())
            return "no temporary home";
        database_ = home_.filePath(stem + ".db");
        const ConnectionParametersPtr parameters = sqliteConnection(database_, connectionName);
        if (!parameters)
            return "the database file cannot be made";
        parameters->setAutoCommit(quint64(autoCommit));
        if (!statements.isEmpty() && sqlite(statements).isNull())
            return "sqlite3 refused the statements (is it installed?)";
        QString sql = "select 1;\n";
        if (!DocumentHelper::createStorageSettingsForSQL(sql, parameters.get(), {}, {}))
            return "the document's settings cannot be stored";
        documentPath_ = home_.filePath(stem + ".sql");
        if (!write(documentPath_, sql.toUtf8()))
            return "the document cannot be written";
        QDir(home_.path()).mkpath(".config/Vorn");
        const QString preferences = QStringLiteral(R"({"last_auto_releasenotes": 999999%1%2})")
                                        .arg(extraPreferences.isEmpty() ? "" : ", ", extraPreferences);
        if (!write(home_.filePath(".config/Vorn/Vorn.json"), preferences.toUtf8()))
            return "the preferences cannot be written";
        return {};
    }

    QString path() const { return home_.path(); }
    QString filePath(const QString &name) const { return home_.filePath(name); }
    QString database() const { return database_; }
    QString documentPath() const { return documentPath_; }
    QString dataFolder() const { return home_.filePath(".local/share/Vorn"); }

    // What sqlite3 printed for the statements on the database, trimmed; null when it failed.
    QString sqlite(const QString &statements) const
    {
        QProcess process;
        process.start("sqlite3", {database_, statements});
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return QString();
        const QString printed = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return printed.isNull() ? QStringLiteral("") : printed;
    }

    bool logsHold(const QString &text) const
    {
        return anyFileHolds(dataFolder() + "/Logs", "document-*.log", text);
    }
    // How often the document logs hold the text, all together.
    int logCount(const QString &text) const { return logs().count(text); }
    // What all the document logs hold, one after the other.
    QString logs() const
    {
        QString text;
        QDirIterator files(dataFolder() + "/Logs", {"document-*.log"}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    bool autosaveHolds(const QString &text) const
    {
        return anyFileHolds(dataFolder() + "/Autosave", "*.sql", text);
    }

private:
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static bool anyFileHolds(const QString &folder, const QString &pattern, const QString &text)
    {
        QDirIterator files(folder, {pattern}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text))
                return true;
        }
        return false;
    }

    QTemporaryDir home_;
    QString database_;
    QString documentPath_;
};
