/*
 * Tests export and import of connection backups against an in-memory keyring and a FakePrompt that
 * records every alert, question and choice and answers from preset fields. Each test starts from
 * an empty saved-connections list in UserDefaults and writes backup files into a temporary
 * directory. It then runs an export or an import and checks the saved list, the keyring contents,
 * the JSON written and the exact texts reported. Some tests swap the shared keyring, make it
 * refuse writes or cap file sizes to reach the failure paths.
 */
#include "connection/ConnectionsBackup.h"
#include "FileSizeLimit.h"

#include "InMemoryKeychainScope.h"
#include "RefusingKeychain.h"
#include "connection/ConnectionHelper.h"
#include "connection/ConnectionsBackupMerge.h"
#include "connection/ConnectionsBackupPrompt.h"
#include "connection/SavedConnections.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// One recorded alert, question or choice; style means something only for alerts and defaults to
// Warning.
struct Alert {
    QString message, informative;
    ConnectionsBackupPrompt::AlertStyle style = ConnectionsBackupPrompt::AlertStyle::Warning;
};

class FakePrompt : public ConnectionsBackupPrompt
{
public:
    // Counts calls, so a test can check that open sheets are dismissed before the import question.
    void cancelSheets() override { ++sheetsCancelled; }
    void showAlert(AlertStyle style, const QString &messageText, const QString &informativeText) override
    {
        alerts.append({messageText, informativeText, style});
    }
    // Records the question and checks the button and checkbox titles the import question must use,
    // and that the checkbox starts unticked. It then answers from replaceAll and answerImport.
    bool confirm(const QString &messageText, const QString &informativeText, const QString &defaultButton,
                 const QString &otherButton, const QString &checkboxTitle, bool *checked) override
    {
        questions.append({messageText, informativeText});
        EXPECT_EQ(defaultButton, "Import");
        EXPECT_EQ(otherButton, "Cancel");
        EXPECT_EQ(checkboxTitle, "Replace all existing connections");
        EXPECT_FALSE(*checked);
        *checked = replaceAll;
        return answerImport;
    }
    int choose(const QString &messageText, const QString &informativeText,
               const QStringList &buttons) override
    {
        choices.append({messageText, informativeText});
        EXPECT_EQ(buttons, QStringList({"Keep Saved", "Replace", "Add Beside"}));
        // Returns the SavedMatch value as the button index, so the enum order must match the
        // button order Keep Saved, Replace, Add Beside.
        return int(savedMatch);
    }

    bool answerImport = true;
    ConnectionsBackupMerge::SavedMatch savedMatch = ConnectionsBackupMerge::SavedMatch::Keep;
    QList<Alert> choices;
    bool replaceAll = false;
    int sheetsCancelled = 0;
    QList<Alert> alerts;
    QList<Alert> questions;
};

// Builds a saved connection map. SQLite entries get an empty server and user, and autocommit and
// label are stored as signed integers.
QVariantMap savedEntry(const QString &name, const QString &type, quint64 autoCommit, quint64 label)
{
    return QVariantMap{{"name", name},
                       {"databaseType", type},
                       {"server", type == "SQLite" ? "" : "host"},
                       {"port", "5432"},
                       {"database", "db"},
                       {"username", type == "SQLite" ? "" : "u"},
                       {"autocommit", qint64(autoCommit)},
                       {"label", qint64(label)}};
}

// Reads a whole file, reporting the path when it cannot be opened.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class ConnectionsBackupTest : public ::testing::Test
{
protected:
    // Clearing the key gives each test an empty saved list, whatever earlier tests left in the
    // shared defaults.
    void SetUp() override { defaults().removeObjectForKey(SavedConnections::allConnectionsKey); }

    static UserDefaults &defaults() { return UserDefaults::standard(); }
    static QVariantList saved() { return defaults().arrayForKey(SavedConnections::allConnectionsKey); }
    static void setSaved(const QVariantList &entries)
    {
        defaults().setObject(entries, SavedConnections::allConnectionsKey);
    }
    QString writeFile(const QByteArray &content)
    {
        // Each write gets a new numbered name, so files from earlier cases are not overwritten.
        const QString path = dir.filePath(QString("backup%1.vornconnections").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Wraps the entries in the top-level object an import reads, with a default creator string
    // that a test can override.
    QString writeBackup(const QJsonArray &connections, const QString &creator = "Vorn 3")
    {
        return writeFile(
            QJsonDocument(QJsonObject{{"connections", connections}, {"creator", creator}}).toJson());
    }
    static QJsonObject readJson(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Yields an empty object when the file does not hold a JSON object.
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir dir;
    int files = 0;
    // The in-memory keyring whose item count the tests check.
    InMemoryKeychainScope scope;
    FakePrompt prompt;
};

} // namespace

TEST_F(ConnectionsBackupTest, RoundTripWithoutPasswords)
{
    const QVariantList original{savedEntry("pg", "PostgreSQL", 1, 0), savedEntry("file", "SQLite", 0, 3),
                                savedEntry("my", "MySQL", 2, 7)};
    setSaved(original);
    // Only the PostgreSQL connection has a keyring item.
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "host", "5432", "db", "u", "kept secret");

    const QString path = dir.filePath("out.vornconnections");
    // false leaves the passwords out of the file.
    ConnectionsBackup::exportConnectionsBackupToURL(path, false, prompt);
    ASSERT_EQ(prompt.alerts.size(), 1);
    EXPECT_EQ(prompt.alerts[0].message, "Connections backup complete");
    EXPECT_EQ(prompt.alerts[0].informative,
              "Vorn has successfully created a connections backup. 3 connections were stored.");

    const QJsonObject root = readJson(path);
    EXPECT_EQ(root.value("creator").toString(), "Vorn 3");
    EXPECT_TRUE(root.contains("creatorVersion"));
    const QJsonArray entries = root.value("connections").toArray();
    ASSERT_EQ(entries.size(), 3);
    for (const QJsonValue &entry : entries)
        EXPECT_FALSE(entry.toObject().contains("password"));
    // autocommit 1 is written as "on". Label 0 writes no colorLabel, but the label key itself is
    // kept as 0.
    EXPECT_EQ(entries[0].toObject().value("autoCommit").toString(), "on");
    EXPECT_FALSE(entries[0].toObject().contains("colorLabel"));
    EXPECT_EQ(entries[0].toObject().value("label").toInt(-1), 0);
    // Label 7 is written as colorLabel "black".
    EXPECT_EQ(entries[2].toObject().value("colorLabel").toString(), "black");

    // Imports into an empty list with replace all ticked.
    setSaved({});
    prompt.replaceAll = true;
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    // The import dismisses open sheets once before it asks.
    EXPECT_EQ(prompt.sheetsCancelled, 1);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].message, "Import Connections Backup");
    EXPECT_EQ(
        prompt.questions[0].informative,
        "Vorn found 3 connections to import. Select import options below and click 'Import' to start the "
        "import process.");
    EXPECT_EQ(prompt.alerts.last().message, "Import connections backup complete");
    EXPECT_EQ(prompt.alerts.last().informative,
              "Vorn has successfully imported a connections backup. 2 connections were imported. 1 SQLite "
              "connection was skipped: local database files do not move with a backup.");

    // The local-file connection is skipped; the others come back unchanged.
    const QVariantList imported = saved();
    // Three were exported and the SQLite one is skipped, so two come back, equal to originals 0
    // and 2.
    ASSERT_EQ(imported.size(), 2);
    EXPECT_TRUE(
        ConnectionParameters(imported[0].toMap()).isEqualTo(ConnectionParameters(original[0].toMap())));
    EXPECT_TRUE(
        ConnectionParameters(imported[1].toMap()).isEqualTo(ConnectionParameters(original[2].toMap())));
    // The single item is the one stored before the export; a backup without passwords adds none.
    EXPECT_EQ(scope.keychain().itemCount(), 1);
}

TEST_F(ConnectionsBackupTest, RoundTripWithPasswordsInAPrivateFile)
{
    setSaved({savedEntry("pg", "PostgreSQL", 1, 0), savedEntry("my", "MySQL", 0, 2)});
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "host", "5432", "db", "u", "pässword");

    // An earlier, world-readable file at the same place must not keep its mode.
    const QString path = writeFile("old");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ConnectionsBackup::exportConnectionsBackupToURL(path, true, prompt);
    EXPECT_EQ(prompt.alerts.value(0).message, "Connections backup complete");
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // An export with passwords leaves the file readable and writable by its owner only, even over
    // the earlier mode.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const QJsonArray entries = readJson(path).value("connections").toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject().value("password").toString(), "pässword");
    // The MySQL connection has no keyring item, so its entry has no password key at all.
    EXPECT_FALSE(entries[1].toObject().contains("password")) << "no keyring item, no password";

    // Importing elsewhere stores the password in that keyring.
    Keychain::setShared(std::make_unique<InMemoryKeychain>());
    setSaved({savedEntry("theirs", "Oracle", 1, 0)});
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("PostgreSQL", "host", "5432", "db", "u"),
              std::optional<QString>("pässword"));
    // The MySQL lookup uses port 5432, because savedEntry gives every connection that port.
    EXPECT_FALSE(ConnectionHelper::passwordFromKeychainType("MySQL", "host", "5432", "db", "u"));
    EXPECT_EQ(saved().size(), 3) << "appended to the one saved there";
    // No backup entry matches "theirs", so no question about saved connections is asked.
    EXPECT_TRUE(prompt.choices.isEmpty()) << "nothing of the backup was saved there";
}

TEST_F(ConnectionsBackupTest, ImportTellsThePasswordsTheKeyringRefused)
{
    setSaved({savedEntry("pg", "PostgreSQL", 1, 0), savedEntry("my", "MySQL", 0, 2)});
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "host", "5432", "db", "u", "secret");
    ConnectionHelper::storePasswordInKeychainType("MySQL", "host", "5432", "db", "u", "other");
    const QString path = dir.filePath("with-passwords.vornconnections");
    ConnectionsBackup::exportConnectionsBackupToURL(path, true, prompt);

    // From here on, keyring writes are refused.
    RefusingKeychainScope refusing;
    refusing.keychain().refuses = true;
    setSaved({});
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    // The first alert comes from the export and the second from the import.
    ASSERT_EQ(prompt.alerts.size(), 2);
    EXPECT_EQ(prompt.alerts[1].message, "Import connections backup complete");
    EXPECT_EQ(
        prompt.alerts[1].informative,
        "Vorn has successfully imported a connections backup. 2 connections were imported. The passwords "
        "of 2 connections could not be stored in the keyring; Vorn keeps them until you quit, and after "
        "that asks for them when you connect.");
    EXPECT_EQ(saved().size(), 2) << "the connections are imported all the same";
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("PostgreSQL", "host", "5432", "db", "u"),
              std::optional<QString>("secret"));
}

// Work done is reported as information, trouble as a warning; a backup asked to hold passwords says
// when the keyring had none or not all of them (a local file has none to find).
TEST_F(ConnectionsBackupTest, ExportReportsAsInformationAndTellsOfMissingPasswords)
{
    using Style = ConnectionsBackupPrompt::AlertStyle;
    // The base report; each case expects it with an optional sentence appended.
    const QString done = "Vorn has successfully created a connections backup. 3 connections were stored.";
    const struct {
        bool includePasswords;
        QStringList stored; // the servers whose password the keyring holds
        QString informative;
    } cases[] = {
        {false, {}, done},
        {true, {"a", "b"}, done},
        {true, {}, done + " No passwords were found in the keyring, so the backup holds none."},
        {true, {"a"}, done + " 1 connection has no password in the keyring and was stored without one."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.informative.toStdString());
        // Each case starts with an empty keyring, so passwords stored for earlier cases do not
        // count.
        Keychain::setShared(std::make_unique<InMemoryKeychain>());
        // Distinct servers give a and b separate keyring items.
        QVariantMap a = savedEntry("a", "PostgreSQL", 1, 0), b = savedEntry("b", "MySQL", 1, 0);
        a.insert("server", "a");
        b.insert("server", "b");
        // The SQLite entry counts among the 3 stored but is never looked up. With only "a" stored,
        // b alone is missing, giving "1 connection has no password".
        setSaved({a, b, savedEntry("file", "SQLite", 0, 0)});
        for (const QString &server : c.stored)
            ConnectionHelper::storePasswordInKeychainType(server == "a" ? "PostgreSQL" : "MySQL", server,
                                                          "5432", "db", "u", "pw");
        prompt.alerts.clear();
        ConnectionsBackup::exportConnectionsBackupToURL(dir.filePath("out.vornconnections"),
                                                        c.includePasswords, prompt);
        ASSERT_EQ(prompt.alerts.size(), 1);
        EXPECT_EQ(prompt.alerts[0].style, Style::Information);
        EXPECT_EQ(prompt.alerts[0].informative, c.informative);
        const QJsonArray entries =
            readJson(dir.filePath("out.vornconnections")).value("connections").toArray();
        // Index 2 is the SQLite connection.
        EXPECT_FALSE(entries[2].toObject().contains("password")) << "a local file has no password";
    }

    prompt.alerts.clear();
    // A path inside a folder that does not exist makes the write fail, reported as a warning.
    ConnectionsBackup::exportConnectionsBackupToURL(dir.filePath("no folder/out.vornconnections"), false,
                                                    prompt);
    ASSERT_EQ(prompt.alerts.size(), 1);
    EXPECT_EQ(prompt.alerts[0].message, "Connections backup failed");
    EXPECT_EQ(prompt.alerts[0].style, Style::Warning);
}

TEST_F(ConnectionsBackupTest, GenerationTwoConversion)
{
    // Generation 2 splits a "host:port" server into server and port. The split port wins over a
    // port key, a third part is dropped, and without a colon the port key is used. The name comes
    // from description before name, else "Nameless connection". Generation 3 keeps the server text
    // and gives an empty port when no port key exists.
    const struct {
        const char *what;
        int generation;
        QVariantMap entry;
        QString name, server, port;
    } cases[] = {
        {"host and port",
         2,
         {{"server", "host:1521"}, {"description", "Old prod"}, {"name", "x"}},
         "Old prod",
         "host",
         "1521"},
        {"third part ignored",
         2,
         {{"server", "host:1521:ORCL"}, {"port", "1"}},
         "Nameless connection",
         "host",
         "1521"},
        {"no colon", 2, {{"server", "host"}, {"port", "3306"}, {"name", "n"}}, "n", "host", "3306"},
        {"generation 3 keeps the text",
         3,
         {{"server", "host:1521"}, {"description", "d"}, {"name", "n"}},
         "n",
         "host:1521",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ConnectionParameters p = ConnectionsBackup::convertConnectionFromBackup(c.entry, c.generation);
        EXPECT_EQ(p.connectionName(), c.name);
        EXPECT_EQ(p.server(), c.server);
        EXPECT_EQ(p.port(), c.port);
    }
}

TEST_F(ConnectionsBackupTest, AutoCommitAndColorLabelMappings)
{
    // autoCommit text wins over the autocommit number: "on" gives 1, "off" 0 and any other text 2.
    // With neither key the value is 2; otherwise the number is used. colorLabel wins over label:
    // "red" gives 1, "black" 7 and "white" 9, while an unknown name gives 0 even beside label 4. A
    // lone label is taken as it is.
    const struct {
        QVariantMap entry;
        quint64 autoCommit, label;
    } reading[] = {
        {{{"autoCommit", "on"}, {"autocommit", 0}}, 1, 0},
        {{{"autoCommit", "off"}}, 0, 0},
        {{{"autoCommit", "sometimes"}, {"autocommit", 1}}, 2, 0},
        {{}, 2, 0},
        {{{"autocommit", 0}}, 0, 0},
        {{{"colorLabel", "red"}}, 0 + 2, 1},
        {{{"colorLabel", "black"}, {"label", 1}}, 2, 7},
        {{{"colorLabel", "white"}}, 2, 9},
        {{{"colorLabel", "magenta"}, {"label", 4}}, 2, 0},
        {{{"label", 4}}, 2, 4},
    };
    for (const auto &c : reading) {
        const ConnectionParameters p = ConnectionsBackup::convertConnectionFromBackup(c.entry, 3);
        EXPECT_EQ(p.autoCommit(), c.autoCommit)
            << QJsonDocument(QJsonObject::fromVariantMap(c.entry)).toJson().data();
        EXPECT_EQ(p.label(), c.label) << QJsonDocument(QJsonObject::fromVariantMap(c.entry)).toJson().data();
    }

    // Index i is the colorLabel written for label i. Labels 0 and 10 write none, and value() gives
    // an empty string for index 10.
    const QStringList colors{"",     "red",    "orange", "yellow", "green",
                             "blue", "purple", "black",  "gray",   "white"};
    for (quint64 label = 0; label <= 10; ++label) {
        ConnectionParameters p(QVariantMap{});
        p.setLabel(label);
        // label % 4 runs autoCommit through 0 to 3; value 3 writes no autoCommit key.
        p.setAutoCommit(label % 4);
        const QVariantMap entry = ConnectionsBackup::convertConnectionToBackup(p, true);
        EXPECT_EQ(entry.value("colorLabel").toString(), colors.value(qsizetype(label))) << label;
        EXPECT_EQ(entry.contains("colorLabel"), label >= 1 && label <= 9);
        EXPECT_EQ(entry.value("autoCommit").toString(), QStringList({"off", "on", "ask", ""}).at(label % 4));
        EXPECT_EQ(entry.contains("autoCommit"), label % 4 != 3);
        EXPECT_FALSE(entry.contains("password")) << "no password set";
    }
}

TEST_F(ConnectionsBackupTest, UnusableFilesChangeNothing)
{
    const QVariantList before{savedEntry("keep", "Oracle", 1, 1)};
    const QString corruptedTitle = "Import Connections Backup Error";
    // formatError marks the cases reported as a format error; the others must get the damaged-file
    // alert.
    const struct {
        const char *what;
        QByteArray content;
        bool formatError;
    } cases[] = {
        {"not JSON", "{\"connections\": [", true},
        {"empty file", "", true},
        {"wrong creator", R"({"creator":"Other","connections":[{"name":"a"}]})", false},
        {"no creator", R"({"connections":[{"name":"a"}]})", false},
        {"empty connections", R"({"creator":"Vorn 3","connections":[]})", false},
        {"connections not an array", R"({"creator":"Vorn 3","connections":{"name":"a"}})", false},
        {"no valid entry", R"({"creator":"Vorn 3","connections":[1,"x",{"name":5},{"label":"red"}]})", false},
        {"top level array", R"([{"creator":"Vorn 3"}])", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setSaved(before);
        prompt.alerts.clear();
        ConnectionsBackup::importConnectionsBackupFromURL(writeFile(c.content), prompt);
        ASSERT_EQ(prompt.alerts.size(), 1);
        if (c.formatError) {
            EXPECT_TRUE(prompt.alerts[0].message.contains("isn’t in the correct format"));
        } else {
            EXPECT_EQ(prompt.alerts[0].message, corruptedTitle);
            EXPECT_EQ(prompt.alerts[0].informative, "Vorn cannot import the selected file: it is damaged or "
                                                    "important information is missing.");
        }
        // Every unusable file leaves the saved list exactly as it was.
        EXPECT_EQ(saved(), before);
    }
    // A missing file is reported as one that cannot be opened, and none of these files led to the
    // import question.
    ConnectionsBackup::importConnectionsBackupFromURL(dir.filePath("absent.vornconnections"), prompt);
    EXPECT_TRUE(prompt.alerts.last().message.contains("couldn’t be opened"));
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(saved(), before);
}

TEST_F(ConnectionsBackupTest, MalformedEntriesAreSkippedAndTheRestImported)
{
    // Non-objects and entries with a wrong JSON type are dropped: a numeric port, a string label,
    // a negative autocommit or a null password. The text "1" as autocommit is read as 1.
    const QJsonArray connections{
        QJsonObject{{"name", "good"}, {"databaseType", "MySQL"}, {"autocommit", "1"}, {"label", 2}},
        "not an object",
        QJsonObject{{"name", "bad port"}, {"port", 5432}},
        QJsonObject{{"name", "bad label"}, {"label", "red"}},
        QJsonObject{{"name", "negative"}, {"autocommit", -1}},
        QJsonObject{{"name", "bad password"}, {"password", QJsonValue::Null}},
        QJsonObject{{"name", "good too"}, {"server", "h"}, {"password", "pw"}},
    };
    ConnectionsBackup::importConnectionsBackupFromURL(writeBackup(connections), prompt);
    ASSERT_EQ(prompt.questions.size(), 1);
    // The count in the question already leaves out the dropped entries.
    EXPECT_TRUE(prompt.questions[0].informative.startsWith("Vorn found 2 connections"));
    const QVariantList imported = saved();
    ASSERT_EQ(imported.size(), 2);
    const ConnectionParameters first(imported[0].toMap());
    EXPECT_EQ(first.connectionName(), "good");
    EXPECT_EQ(first.autoCommit(), 1u);
    EXPECT_EQ(first.label(), 2u);
    EXPECT_EQ(ConnectionParameters(imported[1].toMap()).connectionName(), "good too");
    // Only "good too" carried a password.
    EXPECT_EQ(scope.keychain().itemCount(), 1);
}

// A connection of a type Vorn has no name for (another program's "MariaDB" for MySQL) is reported and left
// out, its password with it: kept, it would fail only at its connect, the password filed under another
// type's keyring item.
TEST_F(ConnectionsBackupTest, ConnectionsOfUnknownTypesAreReportedAndLeftOut)
{
    // Two MariaDB entries, one Postgres, a known MySQL and one without a type, which counts as
    // Oracle.
    const QJsonArray connections{
        QJsonObject{{"name", "maria"}, {"databaseType", "MariaDB"}, {"server", "h"}, {"password", "pw1"}},
        QJsonObject{{"name", "my"}, {"databaseType", "MySQL"}, {"server", "h"}, {"password", "pw2"}},
        QJsonObject{{"name", "pg"}, {"databaseType", "Postgres"}, {"server", "h"}},
        QJsonObject{{"name", "maria too"}, {"databaseType", "MariaDB"}, {"server", "k"}},
        QJsonObject{{"name", "no type"}, {"server", "h"}},
    };
    ConnectionsBackup::importConnectionsBackupFromURL(writeBackup(connections), prompt);
    QStringList names;
    for (const QVariant &entry : saved())
        names.append(ConnectionParameters(entry.toMap()).connectionName());
    EXPECT_EQ(names, QStringList({"my", "no type"})) << "an entry without a type is Oracle's";
    EXPECT_EQ(scope.keychain().itemCount(), 1);
    // The MySQL item is filed with an empty port, database and user, since the entry gives only a
    // server.
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("MySQL", "h", "", "", ""), "pw2");
    ASSERT_FALSE(prompt.alerts.isEmpty());
    // Three are skipped, and each distinct unknown type is listed once, in the order it first
    // appears.
    EXPECT_EQ(
        prompt.alerts.last().informative,
        "Vorn has successfully imported a connections backup. 2 connections were imported. 3 connections "
        "were skipped: Vorn does not know their database types (“MariaDB”, “Postgres”).");

    // With one skipped entry the text switches to the singular; the keyring still holds only pw2.
    ConnectionsBackup::importConnectionsBackupFromURL(writeBackup({connections.at(0)}), prompt);
    EXPECT_EQ(
        prompt.alerts.last().informative,
        "Vorn has successfully imported a connections backup. 0 connections were imported. 1 connection "
        "was skipped: Vorn does not know its database type “MariaDB”.");
    EXPECT_EQ(scope.keychain().itemCount(), 1);
}

TEST_F(ConnectionsBackupTest, AppendReplaceAndCancel)
{
    // One saved Oracle connection. Backup entries a and b have no type, so they count as Oracle
    // too.
    setSaved({savedEntry("existing", "Oracle", 1, 0)});
    const QString path = writeBackup({QJsonObject{{"name", "a"}}, QJsonObject{{"name", "b"}}});

    // The first import appends a and b without a question, as neither matches a saved connection.
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    EXPECT_TRUE(prompt.choices.isEmpty());
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    EXPECT_EQ(prompt.choices.size(), 1) << "the second time, both are saved already";
    // After the first import there are 3, and keeping adds nothing.
    EXPECT_EQ(saved().size(), 3) << "kept: the same file twice changes nothing";
    prompt.savedMatch = ConnectionsBackupMerge::SavedMatch::Add;
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    EXPECT_EQ(saved().size(), 5) << "added beside the saved ones";
    // Index 3 is the first added copy, named with " Copy".
    EXPECT_EQ(ConnectionParameters(saved()[3].toMap()).connectionName(), "a Copy");

    // Answering Cancel changes nothing.
    prompt.answerImport = false;
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    EXPECT_EQ(saved().size(), 5);

    // Replacing server connections with a file of local-file connections only leaves an empty list.
    prompt.answerImport = true;
    prompt.replaceAll = true;
    // Replace all with a backup holding only a SQLite entry; an older creator string is accepted
    // too.
    ConnectionsBackup::importConnectionsBackupFromURL(
        writeBackup({QJsonObject{{"name", "f"}, {"databaseType", "SQLite"}}}, "Vorn 2"), prompt);
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(prompt.alerts.last().informative,
              "Vorn has successfully imported a connections backup. 0 connections were imported. 1 SQLite "
              "connection was skipped: local database files do not move with a backup.");
}

TEST_F(ConnectionsBackupTest, ReplacingKeepsTheLocalFileConnectionsABackupCannotBring)
{
    // The saved list mixes server connections with two SQLite ones.
    setSaved({savedEntry("old oracle", "Oracle", 1, 0), savedEntry("file one", "SQLite", 0, 3),
              savedEntry("old pg", "PostgreSQL", 1, 0), savedEntry("file two", "SQLite", 1, 0)});
    // Two importable entries, one SQLite entry to skip and two damaged ones.
    const QString path = writeBackup({
        QJsonObject{{"name", "new my"}, {"databaseType", "MySQL"}},
        QJsonObject{{"name", "their file"}, {"databaseType", "SQLite"}},
        "not an object",
        QJsonObject{{"name", "bad label"}, {"label", "red"}},
        QJsonObject{{"name", "new pg"}, {"databaseType", "PostgreSQL"}},
    });
    prompt.replaceAll = true;
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);

    QStringList names;
    for (const QVariant &entry : saved())
        names.append(ConnectionParameters(entry.toMap()).connectionName());
    // Replacing drops the saved server connections but keeps the saved SQLite ones first, in their
    // order, followed by the imported ones.
    EXPECT_EQ(names, QStringList({"file one", "file two", "new my", "new pg"}));
    EXPECT_EQ(ConnectionParameters(saved()[0].toMap()).label(), 3u) << "kept as it was";
    EXPECT_EQ(prompt.alerts.last().message, "Import connections backup complete");
    EXPECT_EQ(prompt.alerts.last().informative,
              "Vorn has successfully imported a connections backup. 2 connections were imported. 1 SQLite "
              "connection was skipped: local database files do not move with a backup. 2 entries were "
              "skipped because they are damaged or incomplete. The 2 saved SQLite connections were kept.");

    // Appending keeps everything and says nothing of kept connections.
    prompt.replaceAll = false;
    prompt.savedMatch = ConnectionsBackupMerge::SavedMatch::Add;
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    // Appending with Add gives the 4 saved plus the 2 imported, 6 in all.
    EXPECT_EQ(saved().size(), 6);
    EXPECT_FALSE(prompt.alerts.last().informative.contains("were kept"));
}

TEST_F(ConnectionsBackupTest, ImportThatCannotBeSavedKeepsTheSavedListAndSaysSo)
{
    const QVariantList before{savedEntry("existing", "Oracle", 1, 0)};
    setSaved(before);
    // Synchronizing writes the store file, so its bytes can be compared after a failed save.
    defaults().synchronize();
    const QString storePath = defaults().filePath();
    const QByteArray storedBefore = fileContent(storePath);
    ASSERT_FALSE(storedBefore.isEmpty());
    const QString path =
        writeBackup({QJsonObject{{"name", "a"}, {"password", "pw"}}, QJsonObject{{"name", "b"}}});

    for (const bool replaceAll : {false, true}) {
        SCOPED_TRACE(replaceAll ? "replace all" : "append");
        prompt.replaceAll = replaceAll;
        prompt.alerts.clear();
        {
            // While full exists, saving the longer list fails, as the alerts below show.
            const FileSizeLimit full(storedBefore.size());
            ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
        }
        ASSERT_EQ(prompt.alerts.size(), 1);
        EXPECT_EQ(prompt.alerts[0].message, "Import connections backup failed");
        EXPECT_EQ(prompt.alerts[0].informative,
                  QString("Vorn could not save the imported connections to “%1”. Your saved connections "
                          "are unchanged.")
                      .arg(storePath));
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(fileContent(storePath).toStdString(), storedBefore.toStdString());
        // The password of entry a is not stored anywhere after the failed save.
        EXPECT_EQ(scope.keychain().itemCount(), 0) << "no password of a failed import is kept";
    }

    // With room again, the same import goes through.
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    EXPECT_EQ(prompt.alerts.last().message, "Import connections backup complete");
    EXPECT_EQ(saved().size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(fileContent(storePath))
                  .object()
                  .value(SavedConnections::allConnectionsKey)
                  .toArray()
                  .size(),
              2);
    // Only entry a carries a password.
    EXPECT_EQ(scope.keychain().itemCount(), 1);
}

TEST_F(ConnectionsBackupTest, AFailedWriteIsReportedNotCompleted)
{
    setSaved({savedEntry("pg", "PostgreSQL", 1, 0)});
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // A path in a missing folder and a path that is a folder both fail, and the alert names the
    // path.
    for (const QString &path : {dir.filePath("missing/out.vornconnections"), dir.filePath("folder")}) {
        prompt.alerts.clear();
        ConnectionsBackup::exportConnectionsBackupToURL(path, true, prompt);
        ASSERT_EQ(prompt.alerts.size(), 1) << path.toStdString();
        EXPECT_EQ(prompt.alerts[0].message, "Connections backup failed");
        EXPECT_TRUE(prompt.alerts[0].informative.contains(path));
    }
}

// A backup made elsewhere, with other passwords for connections saved here, takes over nothing the user
// did not choose: the saved connections' keyring items keep their passwords unless replaced.
TEST_F(ConnectionsBackupTest, AHostileBackupReplacesNoSavedPasswordUnlessChosen)
{
    using SavedMatch = ConnectionsBackupMerge::SavedMatch;
    // prod and shop differ in type and port, so each has its own keyring item.
    QVariantMap prod = savedEntry("prod", "PostgreSQL", 1, 0), shop = savedEntry("shop", "MySQL", 1, 0);
    shop.insert("port", "3306");
    // Backup copies get label 5 and a password, so a replaced connection shows both.
    const auto backupEntry = [](QVariantMap entry, const QString &password) {
        entry.insert("label", 5);
        entry.insert("password", password);
        return QJsonObject::fromVariantMap(entry);
    };
    // fresh matches nothing saved and is imported with its password in every case.
    QVariantMap fresh = savedEntry("fresh", "PostgreSQL", 1, 0);
    fresh.insert("server", "elsewhere");
    const QString path = writeBackup(
        {backupEntry(prod, "theirs"), backupEntry(shop, "theirs too"), backupEntry(fresh, "new one")});
    const auto password = [](const QVariantMap &entry) {
        const ConnectionParameters c(entry);
        return ConnectionHelper::passwordFromKeychainType(c.databaseType(), c.server(), c.port(),
                                                          c.database(), c.userName())
            .value_or("<none>");
    };

    // Replace and replace all take the backup's label and passwords. Keep and add leave prod's
    // label at 0 and the saved passwords as they are, and add inserts the copies after the saved
    // ones and before fresh.
    const struct {
        const char *what;
        SavedMatch choice;
        bool replaceAll;
        QStringList names;
        QString prodPassword, shopPassword;
        quint64 prodLabel;
    } cases[] = {
        {"keep", SavedMatch::Keep, false, {"prod", "shop", "fresh"}, "mine", "mine too", 0},
        {"replace", SavedMatch::Replace, false, {"prod", "shop", "fresh"}, "theirs", "theirs too", 5},
        {"add",
         SavedMatch::Add,
         false,
         {"prod", "shop", "prod Copy", "shop Copy", "fresh"},
         "mine",
         "mine too",
         0},
        {"replace all", SavedMatch::Keep, true, {"prod", "shop", "fresh"}, "theirs", "theirs too", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh keyring and the two saved connections.
        Keychain::setShared(std::make_unique<InMemoryKeychain>());
        setSaved({prod, shop});
        ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "host", "5432", "db", "u", "mine");
        ConnectionHelper::storePasswordInKeychainType("MySQL", "host", "3306", "db", "u", "mine too");
        prompt.choices.clear();
        prompt.savedMatch = c.choice;
        prompt.replaceAll = c.replaceAll;
        ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);

        if (c.replaceAll) {
            EXPECT_TRUE(prompt.choices.isEmpty()) << "replacing all was the choice";
        } else {
            ASSERT_EQ(prompt.choices.size(), 1);
            EXPECT_EQ(prompt.choices[0].message, "Some of these connections are saved already");
            // The question names the matched connections, quoted and in order.
            EXPECT_TRUE(prompt.choices[0].informative.contains("“prod”, “shop”"))
                << prompt.choices[0].informative.toStdString();
        }
        QStringList names;
        for (const QVariant &entry : saved())
            names.append(ConnectionParameters(entry.toMap()).connectionName());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(ConnectionParameters(saved()[0].toMap()).label(), c.prodLabel);
        EXPECT_EQ(password(prod), c.prodPassword);
        EXPECT_EQ(password(shop), c.shopPassword);
        EXPECT_EQ(password(fresh), "new one");
        EXPECT_EQ(prompt.alerts.last().message, "Import connections backup complete");
    }
    // After the last case, replace all, all three count as imported.
    EXPECT_EQ(prompt.alerts.last().informative,
              "Vorn has successfully imported a connections backup. 3 connections were imported.");
    prompt.replaceAll = false;
    prompt.savedMatch = SavedMatch::Keep;
    // A fresh keyring without the saved passwords; keeping reports the two entries left out.
    Keychain::setShared(std::make_unique<InMemoryKeychain>());
    setSaved({prod, shop});
    ConnectionsBackup::importConnectionsBackupFromURL(path, prompt);
    EXPECT_EQ(
        prompt.alerts.last().informative,
        "Vorn has successfully imported a connections backup. 1 connections were imported. 2 connections "
        "are saved already and were left out; the saved ones and their passwords are unchanged.");
}

// Twins within one backup are both added, told apart by name; the first one's password is kept.
TEST_F(ConnectionsBackupTest, TwinsInABackupAreToldApartAndTheFirstPasswordStays)
{
    const QVariantMap twin = savedEntry("twin", "PostgreSQL", 1, 0);
    QVariantMap first = twin, second = twin;
    first.insert("password", "first");
    second.insert("password", "second");
    // The name "twin Copy" is taken already, so the copies must skip it.
    setSaved({savedEntry("twin Copy", "Oracle", 1, 0)});
    ConnectionsBackup::importConnectionsBackupFromURL(
        writeBackup({QJsonObject::fromVariantMap(first), QJsonObject::fromVariantMap(second),
                     QJsonObject::fromVariantMap(second)}),
        prompt);
    QStringList names;
    for (const QVariant &entry : saved())
        names.append(ConnectionParameters(entry.toMap()).connectionName());
    // The first twin keeps its name. The next two become "twin Copy 2" and "twin Copy 3", because
    // "twin Copy" is taken.
    EXPECT_EQ(names, QStringList({"twin Copy", "twin", "twin Copy 2", "twin Copy 3"}));
    // Twins within a backup are not saved connections, so no question is asked.
    EXPECT_TRUE(prompt.choices.isEmpty());
    // All three entries share one keyring item, and the first entry's password is the one kept.
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("PostgreSQL", "host", "5432", "db", "u"),
              std::optional<QString>("first"));
    EXPECT_TRUE(
        prompt.alerts.last().informative.endsWith("2 connections were renamed, as their names were taken."))
        << prompt.alerts.last().informative.toStdString();
}
