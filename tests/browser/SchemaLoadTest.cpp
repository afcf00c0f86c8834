// Moving the browser to another schema over the fake backend and a bare connection (no browser
// controller): a cached schema at once, an uncached one read on a worker with its metadata in full, a
// failed read alerted, and a busy root refusing the move.
#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "browser/SchemaLoad.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

namespace
{
class SchemaLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.browser->addObjects("HR", "TABLE", {"EMP"});
        f.browser->addObjects("SALES", "TABLE", {"INVOICES"}, false);
        f.browser->addObjects("OPS", "TABLE", {"JOBS"}, false);
        f.attach(connection_);
    }

    BrowserFixture f;
    ConnectedController connection_{f.root};
    QStringList ended_;
    SchemaLoad load_{connection_, [this](const QString &schema, bool loaded) {
                         ended_ << schema + (loaded ? " loaded" : " failed");
                     }};
};
} // namespace

TEST_F(SchemaLoadTest, OnlyAnUncachedSchemaIsReadOnAWorker)
{
    EXPECT_TRUE(load_.mayChangeTo("HR"));
    EXPECT_TRUE(f.document.reservations.isEmpty());

    EXPECT_TRUE(load_.mayChangeTo("SALES"));
    EXPECT_EQ(f.document.reservations, QStringList{"Loading schema SALES"});
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(ended_ == QStringList{"SALES loaded"});
    EXPECT_TRUE(f.browser->hasCachedTypesOfSchema("SALES"));
    EXPECT_TRUE(f.root->fullyLoadedForSchema("SALES"));
    EXPECT_EQ(f.status->connectionStatusText(), "Loaded schema SALES");

    f.browser->failSchemaLoad("OPS", "permission denied");
    EXPECT_TRUE(load_.mayChangeTo("OPS"));
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(ended_.size() == 2);
    EXPECT_EQ(ended_.last(), "OPS failed");
    EXPECT_FALSE(f.root->fullyLoadedForSchema("OPS"));
    ASSERT_WAIT_FOR(!f.alerts().isEmpty());
    EXPECT_EQ(f.alerts().last(), "Couldn't load schema: The database returned: permission denied");

    f.root->reservedByOther = true;
    EXPECT_FALSE(load_.mayChangeTo("HR")) << "even a cached schema waits for a busy root";
    f.root->reservedByOther = false;
    f.document.refuseReservations = true;
    EXPECT_FALSE(load_.mayChangeTo("OPS"));
}
