// A saved document readies its database's driver as soon as it has read its connection: beside its
// root's making and before its window shows, making no connection of its own. Runs in a process of its
// own, whose VM has loaded no driver before the first test: the SQLite driver's native library shows
// in the process's mappings once it is readied.
#include "BackendTestSupport.h"
#include "DocumentTestRootClient.h"
#include "DocumentTestSupport.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"
#include "status/StatusManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

bool sqliteDriverLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libsqlitejdbc");
}

class VornDocumentDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        ASSERT_TRUE(folder.isValid());
        target = sqliteTarget(folder, "shop.db");
    }

    // The file of a document saved with a connection to the SQLite file.
    QByteArray savedDocument() const
    {
        VornDocument saved;
        saved.session().setConnectionParameters(parametersFor(target));
        saved.setSqlContents(QStringLiteral("select 1;\n"));
        const QByteArray data = saved.dataOfType();
        saved.close();
        return data;
    }

    // A document whose root's making waits until HeldMakingRoots::letGoOn, read from the saved file.
    std::unique_ptr<VornDocument> openedWithHeldRoot()
    {
        const QByteArray data = savedDocument();
        HeldMakingRoots::hold();
        heldBefore = HeldMakingRoots::held();
        endedBefore = HeldMakingRoots::ended();
        auto opened =
            std::make_unique<VornDocument>(QString::fromLatin1(HeldMakingRoots::className), nullptr);
        WAIT_FOR(HeldMakingRoots::held() == heldBefore + 1);
        QString error;
        EXPECT_TRUE(opened->readFromData(data, &error)) << error.toStdString();
        return opened;
    }

    QTemporaryDir folder;
    DatabaseTarget target;
    int heldBefore = 0;
    int endedBefore = 0;
};

TEST_F(VornDocumentDriverTest, TheDriverIsReadiedWhileTheRootIsMadeAndTheConnectGoesOnAsBefore)
{
    ASSERT_FALSE(sqliteDriverLibraryLoaded()) << "nothing in this process has connected yet";
    const std::unique_ptr<VornDocument> opened = openedWithHeldRoot();
    DocumentSession &session = opened->session();
    ASSERT_WAIT_FOR_MS(sqliteDriverLibraryLoaded(), 30000);
    EXPECT_EQ(HeldMakingRoots::held(), heldBefore + 1) << "the root is still being made";
    EXPECT_FALSE(session.connecting()) << "the connect begins as the window shows, not before";
    EXPECT_FALSE(session.vornRoot->hasConnection());

    opened->showWindows();
    EXPECT_TRUE(session.connecting());
    HeldMakingRoots::letGoOn();
    ASSERT_WAIT_FOR_MS(!session.connecting(), 30000);
    ASSERT_WAIT_FOR_EQ(session.threadController->numberOfRegisteredThreads(true), 0);
    EXPECT_TRUE(session.connected.load());
    ASSERT_WAIT_FOR(session.statusManager->connectionStatusText() == "Connected with shop.db");
    opened->close();
}

// Closed before its root was made and its driver readied, the document leaves no connection and no
// worker behind, and its root ends once.
TEST_F(VornDocumentDriverTest, ADocumentClosedWhileItsDriverIsReadiedEndsCleanly)
{
    std::unique_ptr<VornDocument> opened = openedWithHeldRoot();
    const std::shared_ptr<DocumentSession> session = opened->session().shared_from_this();
    opened->showWindows();
    opened->close();
    HeldMakingRoots::letGoOn();
    ASSERT_WAIT_FOR_MS(session->threadController->numberOfRegisteredThreads(true) == 0, 30000);
    WAIT_FOR(HeldMakingRoots::ended() == endedBefore + 1);
    EXPECT_EQ(HeldMakingRoots::ended(), endedBefore + 1) << "the root ends once";
    EXPECT_FALSE(session->connecting());
    EXPECT_FALSE(session->vornRoot->hasConnection());
}

} // namespace
