/*
 * Checks the import of connections from the old preference file into the "allConnections" user
 * default. The conversion test hands single entries to importableConnections and compares the
 * ConnectionParameters it returns. The fixture tests write the old file with PropertyList, drive
 * the assistant's wizard page by page, and read the outcome back from the defaults key and the
 * fixture's keychain. SetUp removes the defaults key and the old file before a test, and TearDown
 * removes the file after it, so a test sees only the entries it writes itself.
 */
#include "InMemoryKeychainScope.h"
#include "WaitFor.h"

#include "connection/ConnectionHelper.h"
#include "connection/Vorn2UpgradeAssistant.h"
#include "connection/Vorn2UpgradeConnections.h"
#include "connection/Vorn2UpgradeFinish.h"
#include "connection/Vorn2UpgradeTransfer.h"
#include "kit/AssistantWindowController.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Builds one entry shaped like the old file's records. The database field is "DB_" plus the name,
// which is why the keychain account in the import test contains "DB_b-with-password". The extra
// keys are copied in last.
QVariantMap entry(const QString &name, const QString &type, const QString &server, const QString &user,
                  const QVariantMap &extra = {})
{
    QVariantMap e{{"description", name},
                  {"databasetype", type},
                  {"server", server},
                  {"username", user},
                  {"database", "DB_" + name}};
    // QVariantMap::insert replaces an existing key, so an extra key such as "server" would
    // override the base value rather than add a second one.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        e.insert(it.key(), it.value());
    return e;
}

TEST(Vorn2UpgradeConversionTest, EntriesThatCanBeTakenOver)
{
    // A dropped entry fills in only what, entry and kept; the remaining fields default to empty
    // and zero and are not checked for it.
    struct Case {
        const char *what;
        QVariantMap entry;
        bool kept;
        QString server = {}, port = {};
        quint64 label = 0, autoCommit = 0;
    };
    // The table encodes the rules. The server must split on one colon into a non-empty host and
    // port: "dbhost:1521" gives "dbhost" and "1521", while "a:1:2" is dropped. SQLite entries and
    // entries with no user are dropped. Tab colour 5 becomes label 7, 7 becomes 8, 6 stays 6 and
    // 12 gives 0. doAutoCommit 0 gives 2, 1 gives 1 and 2 gives 0, while both 7 and an absent
    // value give 2.
    const Case cases[] = {
        {"host and port", entry("A", "Oracle", "dbhost:1521", "scott"), true, "dbhost", "1521", 0, 2},
        {"no colon", entry("B", "Oracle", "dbhost", "scott"), false},
        {"empty port", entry("C", "Oracle", "dbhost:", "scott"), false},
        {"empty host", entry("D", "Oracle", ":1521", "scott"), false},
        {"two colons", entry("E", "Oracle", "a:1:2", "scott"), false},
        {"SQLite", entry("F", "SQLite", "h:1", "scott"), false},
        {"no user", entry("G", "MySQL", "h:3306", ""), false},
        {"colour 5 is black", entry("H", "MySQL", "h:3306", "u", {{"tabcolor", 5}}), true, "h", "3306", 7, 2},
        {"colour 7 is gray", entry("I", "MySQL", "h:3306", "u", {{"tabcolor", 7}}), true, "h", "3306", 8, 2},
        {"colour 6 is purple", entry("J", "MySQL", "h:3306", "u", {{"tabcolor", 6}}), true, "h", "3306", 6,
         2},
        {"unknown colour", entry("K", "MySQL", "h:3306", "u", {{"tabcolor", 12}}), true, "h", "3306", 0, 2},
        {"auto-commit ask", entry("L", "MySQL", "h:3306", "u", {{"doAutoCommit", 0}}), true, "h", "3306", 0,
         2},
        {"auto-commit on", entry("M", "MySQL", "h:3306", "u", {{"doAutoCommit", 1}}), true, "h", "3306", 0,
         1},
        {"auto-commit off", entry("N", "MySQL", "h:3306", "u", {{"doAutoCommit", 2}}), true, "h", "3306", 0,
         0},
        {"auto-commit odd", entry("O", "MySQL", "h:3306", "u", {{"doAutoCommit", 7}}), true, "h", "3306", 0,
         2},
    };
    for (const Case &c : cases) {
        // Each entry goes in alone under "connections", so a result size of 0 or 1 tells whether
        // that one entry was kept.
        const auto converted =
            Vorn2UpgradeConnections::importableConnections({{"connections", QVariantList{c.entry}}});
        // ASSERT rather than EXPECT, so a wrong count stops before converted.first() is
        // dereferenced on an empty list.
        ASSERT_EQ(converted.size(), c.kept ? 1 : 0) << c.what;
        if (!c.kept)
            continue;
        const ConnectionParameters &p = *converted.first();
        EXPECT_EQ(p.connectionName(), c.entry.value("description").toString()) << c.what;
        EXPECT_EQ(p.server(), c.server) << c.what;
        EXPECT_EQ(p.port(), c.port) << c.what;
        EXPECT_EQ(p.label(), c.label) << c.what;
        EXPECT_EQ(p.autoCommit(), c.autoCommit) << c.what;
        EXPECT_EQ(p.databaseType(), c.entry.value("databasetype").toString());
        // The converted parameters carry no password; the import test shows one reaching the
        // keychain only for the entry whose password was in the old keychain.
        EXPECT_FALSE(p.password().has_value());
    }
    // With both lists present, the result holds the "connections" entries first and the
    // "managementConnections" entries after them.
    const QVariantMap prefs{{"connections", QVariantList{entry("A", "Oracle", "h:1", "u")}},
                            {"managementConnections", QVariantList{entry("B", "MySQL", "h:2", "u")}}};
    const auto both = Vorn2UpgradeConnections::importableConnections(prefs);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1]->connectionName(), "B") << "management connections follow";
    // An empty preference map gives an empty list.
    EXPECT_TRUE(Vorn2UpgradeConnections::importableConnections({}).isEmpty());
}

class Vorn2UpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored connections would otherwise carry over from an earlier test into savedNames().
        UserDefaults::standard().removeObjectForKey("allConnections");
        QFile::remove(Vorn2UpgradeAssistant::oldPreferencesPath());
    }
    void TearDown() override { QFile::remove(Vorn2UpgradeAssistant::oldPreferencesPath()); }
    // Writes a file holding only the "connections" list, at the path the assistant reads.
    void writeOldPreferences(const QVariantList &connections)
    {
        ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"connections", connections}},
                                            Vorn2UpgradeAssistant::oldPreferencesPath()));
    }
    // Returns the "name" of every stored dictionary in stored order, so tests can check both which
    // connections were appended and where.
    QStringList savedNames() const
    {
        QStringList names;
        for (const QVariant &v : UserDefaults::standard().arrayForKey("allConnections"))
            names << v.toMap().value("name").toString();
        return names;
    }
    InMemoryKeychainScope keychain;
};

// Without the file the assistant still builds, with an empty connections page, and the summary is
// the not-importing text with its trailing newline.
TEST_F(Vorn2UpgradeTest, NoFileNothingToImport)
{
    EXPECT_FALSE(Vorn2UpgradeAssistant::readOldPreferences());
    Vorn2UpgradeAssistant assistant;
    EXPECT_EQ(assistant.connections()->numberOfRows(), 0);
    EXPECT_EQ(assistant.summary(), "Not importing any connections\n");
}

TEST_F(Vorn2UpgradeTest, ConnectionsPageChecksSortsAndSummarises)
{
    // The first two servers, "Beta" and "beta", differ only in case, which lets the server sort
    // show its tie-break by name. The types and tab colours differ, so the other columns give
    // other orders.
    writeOldPreferences({entry("zeta", "Oracle", "Beta:1", "u", {{"tabcolor", 2}}),
                         entry("Alpha", "MySQL", "beta:2", "u", {{"tabcolor", 1}}),
                         entry("mid", "PostgreSQL", "alpha:3", "u")});
    Vorn2UpgradeAssistant assistant;
    Vorn2UpgradeConnections *page = assistant.connections();
    ASSERT_EQ(page->numberOfRows(), 3);
    EXPECT_TRUE(page->selectedAllConnections()) << "everything is checked at first";
    EXPECT_EQ(assistant.summary(), "Importing 3 connections\n");

    // Reads the "name" column row by row, giving the displayed order after each sort.
    auto names = [page] {
        QStringList n;
        for (int row = 0; row < page->numberOfRows(); ++row)
            n << page->objectValue("name", row).toString();
        return n;
    };
    // Sorting by server puts "alpha" first and orders the tie between "Beta" and "beta" by name,
    // Alpha before zeta.
    page->didClickTableColumn("server");
    EXPECT_EQ(names(), (QStringList{"mid", "Alpha", "zeta"})) << "equal servers ordered by name";
    page->didClickTableColumn("label");
    EXPECT_EQ(names(), (QStringList{"mid", "Alpha", "zeta"}));
    page->didClickTableColumn("type");
    EXPECT_EQ(names(), (QStringList{"Alpha", "zeta", "mid"})) << "type is compared case-sensitively";
    // Sorting by the import column while every row is checked returns the order in which the file
    // listed the entries.
    page->didClickTableColumn("import");
    EXPECT_EQ(names(), (QStringList{"zeta", "Alpha", "mid"})) << "back to the reading order";

    // Changing one row's import value drops the count to 2 and adds the warning paragraph that
    // unselected connections cannot be imported later.
    page->setObjectValue(0, "import", 1);
    EXPECT_EQ(page->objectValue("import", 1).toInt(), 0);
    EXPECT_EQ(assistant.summary(),
              "Importing 2 connections\n\nYou have not selected every connection. It is not possible to "
              "import these connections at a later point. If you are sure you wish to import only the "
              "selected connections then Click 'Import'.");
    // With some rows unchecked, toggleAll checks them all; a second call unchecks them all.
    page->toggleAll();
    EXPECT_TRUE(page->selectedAllConnections());
    page->toggleAll();
    // left() compares only the start of the summary, so any paragraph that follows is not part of
    // the check.
    EXPECT_EQ(assistant.summary().left(29), "Not importing any connections");
    page->setObjectValue(1, "import", 2);
    // One checked row gives the singular "connection"; left(22) cuts exactly "Importing 1
    // connection".
    EXPECT_EQ(assistant.summary().left(22), "Importing 1 connection");
}

TEST_F(Vorn2UpgradeTest, PagesAndButtonsThroughTheImport)
{
    writeOldPreferences({entry("A", "Oracle", "h:1", "u")});
    Vorn2UpgradeAssistant assistant;
    AssistantWindowController *wizard = assistant.assistantWindowController();
    // Shown as a sheet with no parent window, so the buttons' enabled and visible states can be
    // read.
    wizard->runAsSheet(nullptr);
    struct Step {
        const char *page;
        bool back, cancel;
        const char *forward;
    };
    // Expected controls per page. The introduction has no Back. The transfer page's forward button
    // reads "Import", and pressing it moves to step 3, the finish page.
    const Step steps[] = {
        {"introduction", false, true, "Next"},
        {"connections", true, true, "Next"},
        {"transfer", true, true, "Import"},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(wizard->previousButton()->isEnabled(), s.back) << s.page;
        EXPECT_EQ(wizard->cancelButton()->isVisibleTo(wizard), s.cancel) << s.page;
        EXPECT_EQ(wizard->nextButton()->text(), s.forward) << s.page;
        // The finish page's index cell, step 3, stays disabled on the earlier pages, so it is
        // reached only through the transfer page.
        EXPECT_FALSE(wizard->indexCells().at(3)->isEnabled()) << "finish cannot be jumped to";
        wizard->next();
    }
    EXPECT_EQ(assistant.transfer()->options()->text(), "Importing 1 connection\n");
    // Three next() calls from step 0 land on step 3, the finish page.
    ASSERT_EQ(wizard->currentStep(), 3);
    EXPECT_FALSE(wizard->nextButton()->isEnabled()) << "not until the import has run";
    EXPECT_FALSE(wizard->previousButton()->isEnabled());
    EXPECT_FALSE(wizard->cancelButton()->isVisibleTo(wizard));
    EXPECT_FALSE(wizard->indexCells().at(0)->isEnabled()) << "no way back once the finish page shows";
    // Waits for the import to complete; only then does Next become enabled and read "Finish".
    ASSERT_WAIT_FOR(assistant.completed());
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    EXPECT_EQ(wizard->nextButton()->text(), "Finish");
    EXPECT_TRUE(assistant.finish()->finishedMessage()->isVisibleTo(wizard));
    wizard->next();
    EXPECT_FALSE(wizard->isVisible()) << "Finish closes the wizard";
}

// Answers the cancel question as the test says, never quitting.
class ScriptedAssistant : public Vorn2UpgradeAssistant
{
public:
    // The value askToCancel returns; tests set it before calling cancel().
    CancelChoice answer = CancelChoice::Continue;
    // Counts calls to askToCancel, so tests can tell whether the question was asked.
    int asked = 0;

protected:
    CancelChoice askToCancel() override
    {
        ++asked;
        return answer;
    }
    void quitVorn() override {}
};

TEST_F(Vorn2UpgradeTest, ImportAppendsInDisplayOrderWithFoundPasswordsOnly)
{
    // One existing connection stands first in the list; the import must append after it and leave
    // it in place.
    UserDefaults::standard().setObject(QVariantList{QVariantMap{{"name", "existing"}}}, "allConnections");
    // The SQLite entry is dropped by the conversion rules, so two of the three entries are
    // imported.
    writeOldPreferences({entry("b-with-password", "Oracle", "db1:1521", "scott"),
                         entry("a-without", "MySQL", "db2:3306", "root"),
                         entry("skipped", "SQLite", "", "")});
    // Only the first entry has an old password, under an account made of server, database and user
    // joined by "/".
    Keychain::shared().storePassword("nl.dalmerik.vorn", "db1:1521/DB_b-with-password/scott", "tiger");

    ScriptedAssistant assistant;
    // Sorting by name makes the display order a-without, then b-with-password, which is the order
    // expected in the saved list.
    assistant.connections()->didClickTableColumn("name");
    // Run it as the start-up does: modal, through the pages, import, Finish.
    QTimer::singleShot(0, [&assistant] {
        AssistantWindowController *wizard = assistant.assistantWindowController();
        wizard->next();
        wizard->next();
        wizard->next();
        QTimer::singleShot(0, wizard, [wizard] { wizard->next(); });
    });
    assistant.run();
    ASSERT_TRUE(assistant.completed());
    // The existing entry stays first, and the two imported ones follow in display order rather
    // than in the file's order.
    EXPECT_EQ(savedNames(), (QStringList{"existing", "a-without", "b-with-password"}));
    EXPECT_EQ(
        ConnectionHelper::passwordFromKeychainType("Oracle", "db1", "1521", "DB_b-with-password", "scott"),
        std::optional<QString>("tiger"));
    EXPECT_FALSE(ConnectionHelper::passwordFromKeychainType("MySQL", "db2", "3306", "DB_a-without", "root"))
        << "no old password: none stored, so a later connect asks";
    // Two items: the old password and the one copied for b-with-password.
    EXPECT_EQ(keychain.keychain().itemCount(), 2);
    // Finish after a completed import closes without asking the cancel question.
    EXPECT_EQ(assistant.asked, 0) << "no question once the import has run";
}

TEST_F(Vorn2UpgradeTest, CancelAsksAndDontImportLeavesTheListAlone)
{
    // The same kind of existing entry as above, to show that a cancelled import leaves it
    // untouched.
    UserDefaults::standard().setObject(QVariantList{QVariantMap{{"name", "existing"}}}, "allConnections");
    writeOldPreferences({entry("A", "Oracle", "h:1", "u")});
    ScriptedAssistant assistant;
    AssistantWindowController *wizard = assistant.assistantWindowController();
    wizard->runAsSheet(nullptr);
    // One step on, to the connections page, so cancel is asked mid-wizard.
    wizard->next();

    assistant.answer = Vorn2UpgradeAssistant::CancelChoice::Continue;
    // Answering Continue keeps the wizard open; answering DontImport closes it without writing any
    // connection.
    wizard->cancel();
    EXPECT_TRUE(wizard->isVisible());
    assistant.answer = Vorn2UpgradeAssistant::CancelChoice::DontImport;
    wizard->cancel();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(assistant.asked, 2);
    EXPECT_EQ(savedNames(), QStringList{"existing"});
}

} // namespace
