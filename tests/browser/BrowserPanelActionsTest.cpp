// The browser panel's connection and transfer actions over the fake backend and a bare connection (no
// browser controller): when each may run, and that each reaches the document.
#include "BrowserTestSupport.h"

#include "browser/BrowserPanelActions.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace
{
class BrowserPanelActionsTest : public ::testing::Test
{
protected:
    // The connection reports to the fixture's document, and the recycle bin preference starts
    // switched on, so in the first check only the root's support decides canOpenRecycleBin.
    void SetUp() override
    {
        connection_.setDelegate(&f.document);
        UserDefaults::standard().setObject(true, PreferenceKey::recycleBinSupport);
    }
    void TearDown() override
    {
        // Removing the key keeps the preference from carrying into later tests, since the standard
        // defaults outlive the fixture.
        UserDefaults::standard().removeObjectForKey(PreferenceKey::recycleBinSupport);
    }

    QString checks() const
    {
        // One letter per action in the order connect, disconnect, import, export, recycle bin,
        // with '-' for each that may not run; e.g. "cd-er" means all but import.
        return QStringLiteral("%1%2%3%4%5")
            .arg(actions_.canConnect() ? "c" : "-", actions_.canDisconnect() ? "d" : "-",
                 actions_.canImport() ? "i" : "-", actions_.canExport() ? "e" : "-",
                 actions_.canOpenRecycleBin() ? "r" : "-");
    }

    BrowserFixture f;
    ConnectedController connection_{f.root};
    // The lambda reads this flag at each check, so flipping it mid-test changes canImport without
    // rebuilding the actions.
    bool management_ = false;
    // The document comes through a getter, so a getter that returns null can stand for a panel
    // with no document.
    BrowserPanelActions actions_{connection_, [this] { return &f.document; }, [this] { return management_; }};
};
} // namespace

TEST_F(BrowserPanelActionsTest, EachActionMayRunByTheConnectionAndTheRoot)
{
    // A fresh fixture's root is connected and free but lacks recycle bin support, so every action
    // but the recycle bin may run.
    EXPECT_EQ(checks(), "cdie-");
    f.root->recycleBinSupported = true;
    EXPECT_EQ(checks(), "cdier");
    UserDefaults::standard().setObject(false, PreferenceKey::recycleBinSupport);
    EXPECT_EQ(checks(), "cdie-") << "the recycle bin switched off in the preferences";
    UserDefaults::standard().setObject(true, PreferenceKey::recycleBinSupport);
    management_ = true;
    EXPECT_EQ(checks(), "cd-er") << "nothing is imported into a management view";
    management_ = false;
    // While another holder has the root reserved nothing may run, not even connect; once
    // disconnected, only connect remains.
    f.root->reservedByOther = true;
    EXPECT_EQ(checks(), "-----");
    f.root->reservedByOther = false;
    f.root->connected = false;
    EXPECT_EQ(checks(), "c----");
}

TEST_F(BrowserPanelActionsTest, EachActionReachesTheDocument)
{
    actions_.connect();
    actions_.disconnect();
    EXPECT_EQ(f.document.events, (QStringList{"browserWantsToConnect", "browserWantsToDisconnect"}));
    // With no document, connect and openRecycleBin must return quietly; the event count staying at
    // 2 shows nothing reached the fixture's document.
    BrowserPanelActions withoutDocument(
        connection_, [] { return nullptr; }, [] { return false; });
    withoutDocument.connect();
    withoutDocument.openRecycleBin();
    EXPECT_EQ(f.document.events.size(), 2);
}
