/*
 * Exports the saved connections to a JSON backup file and imports such a file back into the saved
 * list. Export gathers every saved connection and can add its keyring password. Each connection
 * becomes a map with readable names for autocommit and color label, and the file is written
 * atomically. Import reads and checks the file and takes its generation from the creator string.
 * It asks through the prompt whether to import and what to do with connections saved already,
 * drops unknown types and local SQLite files, merges with ConnectionsBackupMerge, saves the list
 * and then stores passwords in the keyring; each path that reaches a result ends in an alert.
 */
#include "connection/ConnectionsBackup.h"

#include "connection/ConnectionHelper.h"
#include "connection/ConnectionsBackupMerge.h"
#include "connection/ConnectionsBackupPrompt.h"
#include "connection/SavedConnections.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace
{

Q_LOGGING_CATEGORY(backupLog, "vorn.connections")

const QStringList autoCommitNames{"off", "on", "ask"};
// A label's stored value is its position here plus one, so 1 is red and 9 is white; label 0 has no
// name and is written as no colorLabel key.
const QStringList colorLabelNames{"red",    "orange", "yellow", "green", "blue",
                                  "purple", "black",  "gray",   "white"};
// When one of these keys is present its value must be a JSON string, so "port": 5432 as a number
// makes the entry malformed; both spellings of the type key are checked.
const QStringList textKeys{"name",     "databaseType", "databasetype", "server",     "port",    "database",
                           "username", "description",  "autoCommit",   "colorLabel", "password"};
// When one of these keys is present it must hold a non-negative whole number, either as a JSON
// number or as a string of digits.
const QStringList numberKeys{"autocommit", "label"};

// Every string in this file is translated in the "connection" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

// What readContents found: generation is 2 or 3 for a usable backup and 0 otherwise, and entries
// holds each valid object as a variant map.
struct BackupContents {
    int generation = 0;
    QList<QVariantMap> entries;
    // Entries left out because they are not connections the import can read.
    int malformed = 0;
};

// Local database files stay on the machine that has them: a backup never brings such a connection,
// so replacing the saved list leaves them in place.
bool backupCanBring(const ConnectionParameters &connection)
{
    return connection.databaseType() != QLatin1String("SQLite");
}

// Accepts whole doubles from 0 up to 2^53, the range in which a double holds every integer, and
// digit strings with an optional plus and surrounding whitespace such as " +42 ". Negative
// numbers, fractions like 1.5, booleans and null fail.
bool isNonNegativeInteger(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number >= 0 && number <= 9007199254740992.0 && std::floor(number) == number;
    }
    static const QRegularExpression digits(QStringLiteral("^\\s*\\+?\\d+\\s*$"));
    return value.isString() && digits.match(value.toString()).hasMatch();
}

// An entry the import can use: an object whose known keys hold values of their kind.
bool isValidEntry(const QJsonValue &value)
{
    // Strings, arrays or numbers inside the connections array count as malformed.
    if (!value.isObject())
        return false;
    const QJsonObject entry = value.toObject();
    // An absent key passes; only a key present with the wrong kind of value rejects the entry.
    for (const QString &key : textKeys) {
        if (entry.contains(key) && !entry.value(key).isString())
            return false;
    }
    for (const QString &key : numberKeys) {
        if (entry.contains(key) && !isNonNegativeInteger(entry.value(key)))
            return false;
    }
    return true;
}

// The file's generation and usable entries; generation 0 when the file is not a backup.
BackupContents readContents(const QJsonObject &root)
{
    BackupContents contents;
    const QString creator = root.value("creator").toString();
    // Only the two exact creator strings give a generation. Any other creator, or none at all,
    // gives 0.
    const int generation = creator == QLatin1String("Vorn 3")   ? 3
                           : creator == QLatin1String("Vorn 2") ? 2
                                                                : 0;
    // A missing or non-array "connections" value reads as an empty array, which leaves no entries.
    const QJsonArray connections = root.value("connections").toArray();
    for (const QJsonValue &value : connections) {
        if (isValidEntry(value)) {
            contents.entries.append(value.toObject().toVariantMap());
        } else {
            ++contents.malformed;
            qCWarning(backupLog) << "Skipping a malformed connection in the backup";
        }
    }
    // A known creator with no usable entries still counts as no backup, so the import stops at the
    // damaged-file alert instead of offering to import nothing.
    if (generation != 0 && !contents.entries.isEmpty())
        contents.generation = generation;
    return contents;
}

// Reads and parses the file; tells the user and answers nothing when it cannot.
std::optional<QJsonObject> readBackupFile(const QString &path, ConnectionsBackupPrompt &prompt)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompt.showAlert(ConnectionsBackupPrompt::AlertStyle::Warning,
                         tr("The file “%1” couldn’t be opened.").arg(QFileInfo(path).fileName()),
                         file.errorString());
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // The second alert text gives the parser's message and the byte offset where parsing stopped.
    if (error.error != QJsonParseError::NoError) {
        prompt.showAlert(ConnectionsBackupPrompt::AlertStyle::Warning,
                         tr("The file “%1” couldn’t be opened because it isn’t in the correct format.")
                             .arg(QFileInfo(path).fileName()),
                         tr("%1 at offset %2.").arg(error.errorString()).arg(error.offset));
        return std::nullopt;
    }
    // A top-level array parses without error, but object() is then empty, so readContents gives
    // generation 0.
    return document.object();
}

bool writeBackupFile(const QString &path, const QByteArray &json, bool privateFile, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Plain-text passwords are for the owner's eyes only.
    if (privateFile && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = file.errorString();
        return false;
    }
    // A short write counts as a failure just as a failed commit does.
    if (file.write(json) != json.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// One sentence of a report, in the singular or the plural form as the count asks.
QString counted(qsizetype count, const char *one, const char *many)
{
    // The leading space lets each sentence be appended straight onto a report. A count of 3 with
    // the plural text gives " 3 connections were renamed, …", while a count of 1 uses the singular
    // text, which carries no number.
    return u' ' + (count == 1 ? tr(one) : tr(many).arg(count));
}

// The types a connection can be of; another program's name for one of them ("MariaDB") is none.
bool knownType(const ConnectionParameters &connection)
{
    // The match is an exact string comparison against the known type names.
    return ConnectionParameters::databaseTypes().contains(connection.databaseType());
}

// The connections left out for their unknown types, and those types.
QString unknownTypesReport(const QStringList &types)
{
    if (types.isEmpty())
        return {};
    // Each distinct type is named once, but the count covers every skipped connection: types X, X
    // and Y give "3 connections were skipped … (“X”, “Y”)".
    QStringList quoted;
    for (const QString &type : types) {
        const QString name = tr("“%1”").arg(type);
        if (!quoted.contains(name))
            quoted.append(name);
    }
    return u' ' +
           (types.size() == 1
                ? tr("1 connection was skipped: Vorn does not know its database type %1.").arg(quoted.first())
                : tr("%1 connections were skipped: Vorn does not know their database types (%2).")
                      .arg(types.size())
                      .arg(quoted.join(QStringLiteral(", "))));
}

// What the import did, for its closing alert: what came in, what was left out and why, what became of
// the saved connections the backup matched, and which saved connections a replacing import kept.
QString importReport(const ConnectionsBackupMerge::Result &merged, qsizetype localSkipped,
                     const QStringList &unknownTypes, int malformed)
{
    QString report = tr("Vorn has successfully imported a connections backup. %1 connections were imported.")
                         .arg(merged.imported);
    report += unknownTypesReport(unknownTypes);
    // A count of none says nothing.
    const struct {
        qsizetype count;
        const char *one;
        const char *many;
    } sentences[] = {
        {localSkipped, "1 SQLite connection was skipped: local database files do not move with a backup.",
         "%1 SQLite connections were skipped: local database files do not move with a backup."},
        {malformed, "1 entry was skipped because it is damaged or incomplete.",
         "%1 entries were skipped because they are damaged or incomplete."},
        {merged.keptSaved,
         "1 connection is saved already and was left out; the saved one and its password are unchanged.",
         "%1 connections are saved already and were left out; the saved ones and their passwords are "
         "unchanged."},
        {merged.replaced, "1 saved connection was replaced by the backup's.",
         "%1 saved connections were replaced by the backup's."},
        {merged.addedBeside,
         "1 connection was added beside the saved one it matches and uses its stored password.",
         "%1 connections were added beside the saved ones they match and use their stored passwords."},
        {merged.renamed, "1 connection was renamed, as its name was taken.",
         "%1 connections were renamed, as their names were taken."},
        {merged.localKept, "The saved SQLite connection was kept.",
         "The %1 saved SQLite connections were kept."},
    };
    for (const auto &sentence : sentences) {
        if (sentence.count > 0)
            report += counted(sentence.count, sentence.one, sentence.many);
    }
    return report;
}

// Asks what becomes of the backup's connections that are saved already; keeping them is the default.
ConnectionsBackupMerge::SavedMatch askAboutSavedConnections(const QStringList &matched,
                                                            ConnectionsBackupPrompt &prompt)
{
    using SavedMatch = ConnectionsBackupMerge::SavedMatch;
    // When nothing matches, the user is not asked.
    if (matched.isEmpty())
        return SavedMatch::Keep;
    QStringList quoted;
    for (const QString &name : matched)
        quoted.append(tr("“%1”").arg(name));
    const int answer = prompt.choose(
        tr("Some of these connections are saved already"),
        tr("The backup holds connections with the same type, server, port, database and user as these saved "
           "connections: %1. Each such pair shares one password in the keyring. Keep the saved connections "
           "and their passwords, replace them with the backup's, or add the backup's beside them, using the "
           "saved passwords?")
            .arg(quoted.join(QStringLiteral(", "))),
        {tr("Keep Saved"), tr("Replace"), tr("Add Beside")});
    // Button 0 keeps, 1 replaces and 2 adds beside; any other answer falls back to keeping.
    return answer == 1 ? SavedMatch::Replace : answer == 2 ? SavedMatch::Add : SavedMatch::Keep;
}

// What a backup asked to include passwords holds of them, when that is not every password asked for.
QString passwordsReport(qsizetype withoutPassword, qsizetype asked)
{
    // Every asked-for password found: the report gets nothing more.
    if (withoutPassword == 0)
        return {};
    // When none of the passwords asked for were found, one sentence replaces the count.
    if (withoutPassword == asked)
        return u' ' + tr("No passwords were found in the keyring, so the backup holds none.");
    return counted(withoutPassword, "1 connection has no password in the keyring and was stored without one.",
                   "%1 connections have no password in the keyring and were stored without one.");
}

} // namespace

QVariantMap ConnectionsBackup::convertConnectionToBackup(const ConnectionParameters &connection,
                                                         bool includePassword)
{
    QVariantMap entry = connection.dictionary();
    // Autocommit values 0, 1 and 2 become "off", "on" and "ask". Larger values get no autoCommit
    // key and keep whatever dictionary() holds for them.
    if (connection.autoCommit() < quint64(autoCommitNames.size()))
        entry.insert("autoCommit", autoCommitNames.at(qsizetype(connection.autoCommit())));
    // Labels 1 to 9 are written by name; 0 and anything above 9 get no colorLabel key.
    if (connection.label() >= 1 && connection.label() <= quint64(colorLabelNames.size()))
        entry.insert("colorLabel", colorLabelNames.at(qsizetype(connection.label() - 1)));
    // The password is written only when the caller asks for passwords and the connection has one.
    if (includePassword && connection.password())
        entry.insert("password", *connection.password());
    return entry;
}

ConnectionParameters ConnectionsBackup::convertConnectionFromBackup(const QVariantMap &entry,
                                                                    int inputVersion)
{
    QVariantMap adjusted = entry;
    // Generation 2 files carry the port inside the server field and the name in "description".
    // "host:5432" becomes server "host" and port "5432", and a description overrides any name.
    if (inputVersion == 2) {
        const QString server = entry.value("server").toString();
        if (server.contains(':')) {
            adjusted.insert("server", server.section(':', 0, 0));
            adjusted.insert("port", server.section(':', 1, 1));
        }
        if (entry.contains("description"))
            adjusted.insert("name", entry.value("description"));
    }
    // The readable names below are applied after construction, so they override the numeric
    // "autocommit" and "label" values the map may also hold.
    ConnectionParameters connection(adjusted);
    if (entry.contains("autoCommit")) {
        const QString choice = entry.value("autoCommit").toString();
        // "on" gives 1 and "off" gives 0. Anything else, including "ask" or an unknown word, gives
        // 2.
        connection.setAutoCommit(choice == QLatin1String("on") ? 1 : choice == QLatin1String("off") ? 0 : 2);
    }
    if (entry.contains("colorLabel"))
        connection.setLabel(quint64(colorLabelNames.indexOf(entry.value("colorLabel").toString()) + 1));
    if (entry.contains("password"))
        connection.setPassword(entry.value("password").toString());
    return connection;
}

void ConnectionsBackup::exportConnectionsBackupToURL(const QString &path, bool includePasswords,
                                                     ConnectionsBackupPrompt &prompt)
{
    QJsonArray entries;
    // Only connections actually looked up in the keyring are counted, so passwordsReport can tell
    // "none found" from "some missing".
    qsizetype passwordsAsked = 0;
    qsizetype withoutPassword = 0;
    for (const ConnectionParametersPtr &connection : SavedConnections::allConnections()) {
        // A local database file has no password to bring along.
        if (includePasswords && backupCanBring(*connection)) {
            connection->setPassword(ConnectionHelper::passwordFromKeychainType(
                connection->databaseType(), connection->server(), connection->port(), connection->database(),
                connection->userName()));
            ++passwordsAsked;
            if (!connection->password())
                ++withoutPassword;
        }
        // SQLite connections are written too; only the keyring lookup is skipped for them.
        entries.append(QJsonObject::fromVariantMap(convertConnectionToBackup(*connection, includePasswords)));
    }
    // This creator string is one that readContents maps to generation 3.
    const QJsonObject root{{"connections", entries},
                           {"creator", "Vorn 3"},
                           {"creatorVersion", QCoreApplication::applicationVersion()}};

    QString error;
    // The file is made owner-only exactly when passwords were asked for.
    if (!writeBackupFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact), includePasswords,
                         &error)) {
        qCWarning(backupLog).noquote() << "Writing the connections backup" << path << "failed:" << error;
        prompt.showAlert(ConnectionsBackupPrompt::AlertStyle::Warning, tr("Connections backup failed"),
                         tr("Vorn could not write the connections backup to “%1”: %2").arg(path, error));
        return;
    }
    prompt.showAlert(ConnectionsBackupPrompt::AlertStyle::Information, tr("Connections backup complete"),
                     tr("Vorn has successfully created a connections backup. %1 connections were stored.")
                             .arg(entries.size()) +
                         passwordsReport(withoutPassword, passwordsAsked));
}

void ConnectionsBackup::importConnectionsBackupFromURL(const QString &path, ConnectionsBackupPrompt &prompt)
{
    // Open sheets are dismissed first so that the alerts and questions below are not stacked
    // behind them.
    prompt.cancelSheets();
    const std::optional<QJsonObject> root = readBackupFile(path, prompt);
    if (!root)
        return;
    const BackupContents contents = readContents(*root);
    if (contents.generation == 0) {
        prompt.showAlert(ConnectionsBackupPrompt::AlertStyle::Warning, tr("Import Connections Backup Error"),
                         tr("Vorn cannot import the selected file: it is damaged or important information is "
                            "missing."));
        return;
    }

    // confirm fills replaceAll from its checkbox.
    bool replaceAll = false;
    const bool import = prompt.confirm(
        tr("Import Connections Backup"),
        tr("Vorn found %1 connections to import. Select import options below and click 'Import' "
           "to start the import process.")
            .arg(contents.entries.size()),
        tr("Import"), tr("Cancel"), tr("Replace all existing connections"), &replaceAll);
    if (!import)
        return;

    QList<ConnectionParameters> incoming;
    qsizetype localSkipped = 0;
    // Kept, a connection of an unknown type would fail only at its connect, its password filed under
    // another type's keyring item.
    QStringList unknownTypes;
    // The type check comes first, so a connection of an unknown type is reported as such and never
    // counted among the skipped SQLite ones.
    for (const QVariantMap &entry : contents.entries) {
        const ConnectionParameters connection = convertConnectionFromBackup(entry, contents.generation);
        if (!knownType(connection)) {
            qCWarning(backupLog).noquote()
                << "Skipping a connection of unknown database type" << connection.databaseType();
            unknownTypes.append(connection.databaseType());
            continue;
        }
        if (!backupCanBring(connection)) {
            qCInfo(backupLog) << "Skipping SQLite connection";
            ++localSkipped;
            continue;
        }
        incoming.append(connection);
    }

    UserDefaults &defaults = UserDefaults::standard();
    // The stored list is read before merging and kept so it can be written back if saving fails.
    const QVariantList previous = SavedConnections::storedList(&defaults);
    const ConnectionsBackupMerge::SavedMatch choice =
        replaceAll
            ? ConnectionsBackupMerge::SavedMatch::Replace
            : askAboutSavedConnections(ConnectionsBackupMerge::matchedNames(previous, incoming), prompt);
    const ConnectionsBackupMerge::Result merged =
        ConnectionsBackupMerge::merge(previous, incoming, replaceAll, choice);
    // The list is saved before any keyring write, so a failed save leaves no imported password in
    // the keyring.
    defaults.setObject(merged.connections, SavedConnections::allConnectionsKey);
    if (!defaults.synchronize()) {
        // The file keeps the list the user had; so does the store, and nothing of the backup is kept.
        defaults.setObject(previous, SavedConnections::allConnectionsKey);
        defaults.synchronize();
        qCWarning(backupLog).noquote() << "Saving the imported connections to" << defaults.filePath()
                                       << "failed; the previous list was kept";
        prompt.showAlert(ConnectionsBackupPrompt::AlertStyle::Warning, tr("Import connections backup failed"),
                         tr("Vorn could not save the imported connections to “%1”. Your saved connections "
                            "are unchanged.")
                             .arg(defaults.filePath()));
        return;
    }
    int unstoredPasswords = 0;
    // The keyring is written only after the list is saved. A failed store is counted and does not
    // stop the remaining ones.
    for (const ConnectionParameters &connection : merged.passwords) {
        if (!ConnectionHelper::storePasswordInKeychainType(connection.databaseType(), connection.server(),
                                                           connection.port(), connection.database(),
                                                           connection.userName(), *connection.password()))
            ++unstoredPasswords;
    }

    QString report = importReport(merged, localSkipped, unknownTypes, contents.malformed);
    // Keyring failures are reported after the import counts, and only when there was at least one.
    if (unstoredPasswords > 0) {
        report += QLatin1Char(' ') + tr("The passwords of %1 connections could not be stored in the keyring; "
                                        "Vorn keeps them until you quit, and after that asks for them when "
                                        "you connect.")
                                         .arg(unstoredPasswords);
    }
    prompt.showAlert(ConnectionsBackupPrompt::AlertStyle::Information,
                     tr("Import connections backup complete"), report);
}
