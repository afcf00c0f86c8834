// Runs against a real Secret Service (GNOME Keyring on a private session bus).
#include "connection/ConnectionsBackup.h"

#include "SecretServiceReader.h"
#include "connection/ConnectionHelper.h"
#include "connection/ConnectionsBackupPrompt.h"
#include "connection/SavedConnections.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Answers Import with the defaults, and then the given choice for the connections saved already.
class DefaultsPrompt : public ConnectionsBackupPrompt
{
public:
    // Nothing is shown, so there are no sheets to cancel.
    void cancelSheets() override {}
    void showAlert(AlertStyle, const QString &, const QString &informativeText) override
    {
        // Only the informative text of each alert is kept, in order.
        reports.append(informativeText);
    }
    bool confirm(const QString &, const QString &, const QString &, const QString &, const QString &,
                 bool *) override
    {
        // Answers Import and leaves the checkbox flag untouched, so the import never replaces all
        // connections.
        return true;
    }
    int choose(const QString &, const QString &, const QStringList &) override
    {
        ++choices;
        // choices counts how often the user is asked about connections saved already; choice is
        // the button index returned each time.
        return choice;
    }

    int choice = 0;
    int choices = 0;
    QStringList reports;
};

// One saved connection. All of them share server, database and user, and differ only in name,
// type, port and password.
struct Saved {
    QString name, type, port, password;

    QVariantMap entry() const
    {
        return {{"name", name}, {"databaseType", type}, {"server", "db.example"},
                {"port", port}, {"database", "sales"},  {"username", "jürgen"}};
    }
    QString service() const
    {
        // service and account build the keyring lookup from the same parts ConnectionHelper stores
        // under, so the items written at setup can be read back directly.
        return ConnectionHelper::urlForDatabaseType(type, "db.example", port, "sales", "jürgen");
    }
    QString account() const { return ConnectionHelper::accountForUserName("jürgen", "db.example", "sales"); }
};

} // namespace

TEST(ConnectionsBackupKeyring, AHostileBackupLeavesTheSavedKeyringItemsAsTheyWere)
{
    // Without a session bus there is no Secret Service to talk to.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run through with-secret-service.sh";
    const Saved saved[] = {{"prod", "PostgreSQL", "5432", "mine"}, {"shop", "MySQL", "3306", "mine too"}};
    QVariantList list;
    for (const Saved &s : saved) {
        list.append(s.entry());
        ASSERT_TRUE(ConnectionHelper::storePasswordInKeychainType(s.type, "db.example", s.port, "sales",
                                                                  "jürgen", s.password));
    }
    // Registers both connections as saved, so the backup written below matches them.
    UserDefaults::standard().setObject(list, SavedConnections::allConnectionsKey);
    // The items as first stored, with their modification times, to compare against after each
    // import.
    std::optional<SecretServiceReader::Item> before[2];
    for (int i = 0; i < 2; ++i) {
        before[i] = SecretServiceReader::item(saved[i].service(), saved[i].account());
        ASSERT_TRUE(before[i]);
        ASSERT_EQ(before[i]->secret, saved[i].password);
    }

    // A backup written elsewhere: the same connections under the same names, other passwords.
    QJsonArray entries;
    for (const Saved &s : saved) {
        QJsonObject entry = QJsonObject::fromVariantMap(s.entry());
        // The same connection fields as the saved ones, with a different password for each entry.
        entry.insert("password", "stolen " + s.name);
        entries.append(entry);
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("from elsewhere.vornconnections"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"creator", "Vorn 3"}, {"connections", entries}}).toJson());
    file.close();

    // Choice 0 keeps the saved connections and 2 adds copies beside them; neither may touch the
    // saved keyring items.
    for (const int choice : {0, 2}) { // keep, then add beside
        SCOPED_TRACE(choice);
        DefaultsPrompt prompt;
        prompt.choice = choice;
        ConnectionsBackup::importConnectionsBackupFromURL(file.fileName(), prompt);
        // Both entries match saved connections, yet only one question is asked per import.
        EXPECT_EQ(prompt.choices, 1);
        for (int i = 0; i < 2; ++i) {
            // Exactly one item per service and account means no second item was made for the
            // copies.
            EXPECT_EQ(SecretServiceReader::items(saved[i].service(), saved[i].account()).size(), 1);
            const std::optional<SecretServiceReader::Item> after =
                SecretServiceReader::item(saved[i].service(), saved[i].account());
            ASSERT_TRUE(after);
            EXPECT_EQ(after->secret, saved[i].password);
            // An unchanged modification time shows the item was not rewritten, not even with its
            // own secret.
            EXPECT_EQ(after->modified, before[i]->modified);
        }
    }
    QStringList names;
    for (const ConnectionParametersPtr &connection : SavedConnections::allConnections())
        names.append(connection->connectionName());
    // The keep round adds nothing; the add round appends each entry under its name followed by "
    // Copy".
    EXPECT_EQ(names, QStringList({"prod", "shop", "prod Copy", "shop Copy"}));

    // Replacing is the user's choice, and it writes the backup's passwords.
    DefaultsPrompt replacing;
    replacing.choice = 1;
    // Choice 1, replace, is the only choice that overwrites the saved password with the backup's.
    ConnectionsBackup::importConnectionsBackupFromURL(file.fileName(), replacing);
    EXPECT_EQ(SecretServiceReader::item(saved[0].service(), saved[0].account())->secret, "stolen prod");
}
