// Reading the connection's metadata anew over the fake backend and a bare connection (no browser
// controller): the owner hears of the start only once the reload is sure to run, and of the end
// whatever its outcome.
#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "browser/ConnectionInfoReload.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

namespace
{
class ConnectionInfoReloadTest : public ::testing::Test
{
protected:
    void SetUp() override { f.attach(connection_); }

    BrowserFixture f;
    ConnectedController connection_{f.root};
    QStringList heard_;
    ConnectionInfoReload reload_{connection_, [this] { heard_ << "starting"; },
                                 [this] { heard_ << "ended"; }};
};
} // namespace

TEST_F(ConnectionInfoReloadTest, TheStartIsToldOnceReservedAndTheEndWhateverTheOutcome)
{
    EXPECT_TRUE(reload_.canReload());
    f.document.refuseReservations = true;
    reload_.reload();
    EXPECT_TRUE(heard_.isEmpty());
    f.document.refuseReservations = false;

    reload_.reload();
    EXPECT_EQ(heard_, QStringList{"starting"});
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(heard_.size() == 2);
    EXPECT_EQ(f.root->metadataReloads, 1);
    EXPECT_EQ(f.status->connectionStatusText(), "Successfully reloaded connection info");

    f.root->reloadError = "connection reset";
    reload_.reload();
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(heard_.size() == 4);
    EXPECT_EQ(heard_.last(), "ended");
    ASSERT_WAIT_FOR(!f.alerts().isEmpty());
    EXPECT_EQ(f.alerts().last(), "Database error: Couldn't reload connection info\nconnection reset");

    f.root->reservedByOther = true;
    EXPECT_FALSE(reload_.canReload());
    f.root->reservedByOther = false;
}
