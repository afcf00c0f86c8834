// The backend in a VM with a small heap, against the real servers: a result too large for the memory the
// backend has fails its statement, and the connection it came from is either usable afterwards or known
// to be lost, never left half-read while the document still counts it connected.
#include "BackendTestSupport.h"
#include "SessionRoots.h"
#include "TestServers.h"
#include "bridge/QoJavaBridge.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

namespace
{

// The build tree's VM with its heap cut to the size given: large results run out of it quickly.
QoJavaBridge *backendWithHeap(const QString &maxHeap)
{
    static QoJavaBridge *bridge = [&] {
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QVariantMap info = build.infoDictionary();
        QVariantMap settings = info.value("QoJavaBridge").toMap();
        QStringList options = settings.value("JavaOptions").toString().split(' ');
        for (QString &option : options)
            if (option.startsWith("-Xmx") || option.startsWith("-Xms"))
                option = option.left(4) + maxHeap;
        settings.insert("JavaOptions", options.join(' '));
        info.insert("QoJavaBridge", settings);
        QoJavaBridge::setSharedConfiguration(info, build.bundlePath());
        return QoJavaBridge::javaBridge();
    }();
    return bridge;
}

class BackendMemoryTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(backendWithHeap("32m"), nullptr);
        DatabaseTest::SetUp();
    }

    // A document's root, with a row limit that lets a result grow past the heap.
    VornRootClientPtr connectedRoot(int flags)
    {
        VornRootClientPtr root = VornRootClient::create();
        if (!root)
            return nullptr;
        root->initRoot({QDir::tempPath(), "dd-MM-yyyy HH:mm:ss.S", true, true, true, 1000000});
        const BackendOutcome outcome =
            root->startNewConnection({target_.server, target_.port, target_.database, target_.user,
                                      target_.password, target_.type, "Vorn test", 10, flags});
        EXPECT_TRUE(outcome.successful) << outcome.errorMessage.toStdString();
        return outcome.successful ? root : nullptr;
    }
};

// Several times the heap: ten thousand rows of ten kilobytes.
QString hugeResult(const QString &type)
{
    if (type == "PostgreSQL")
        return "SELECT g, repeat('x', 10000) FROM generate_series(1, 10000) g";
    if (type == "MySQL")
        return "SELECT seq, REPEAT('x', 10000) FROM seq_1_to_10000";
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
           "SELECT i, printf('%.*c', 10000, 'x') FROM n";
}

// The driver may be left in the middle of the server's answer (MariaDB's reads the rest of a streamed
// result into memory before the next statement): every later statement then failed while the
// connection still counted as connected.
TEST_P(BackendMemoryTest, AResultLargerThanTheHeapLeavesTheConnectionUsableOrLost)
{
    const struct {
        const char *mode;
        int flags;
    } cases[] = {{"manual commit", 0}, {"auto-commit", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        const VornRootClientPtr root = connectedRoot(c.flags);
        ASSERT_TRUE(root);
        const std::shared_ptr<SqlConnectionClient> sql = root->sqlConnection();
        if (sql->executeQuery(hugeResult(GetParam()), {})) {
            // Rows cross as the grid takes them, a portion at a time.
            const VornResultsetPtr rows = root->resultset();
            while (rows && root->lastOutcome() && !rows->fullyLoaded())
                rows->preload();
        }
        const BackendOutcome failure = root->lastOutcome();
        EXPECT_FALSE(failure.successful);
        EXPECT_TRUE(failure.errorMessage.startsWith("The result does not fit in the memory"))
            << failure.errorMessage.toStdString();
        if (GetParam() == "MySQL") {
            EXPECT_FALSE(root->hasConnection())
                << "MariaDB's driver stopped in the middle of the result: the rest of it is still on its way";
        }

        sql->executeQuery("SELECT 1", {});
        const BackendOutcome next = root->lastOutcome();
        if (root->hasConnection()) {
            EXPECT_TRUE(root->isConnected());
            EXPECT_TRUE(next.successful) << "recovered: " << next.errorMessage.toStdString();
        } else {
            EXPECT_TRUE(failure.errorMessage.contains("Reconnect")) << failure.errorMessage.toStdString();
        }
        endSessionRoots({root});

        // What the failed result held is let go: the backend goes on working.
        const VornRootClientPtr other = connectedRoot(1);
        ASSERT_TRUE(other);
        EXPECT_TRUE(other->sqlConnection()->executeQuery(hugeResult(GetParam()) + " LIMIT 10", {}));
        EXPECT_TRUE(other->lastOutcome().successful) << other->lastOutcome().errorMessage.toStdString();
        endSessionRoots({other});
    }
}

VORN_FOR_EVERY_DATABASE(BackendMemoryTest);

} // namespace
