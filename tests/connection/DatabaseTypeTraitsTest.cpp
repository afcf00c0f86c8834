// The facts of a database type are answered without the Java VM, as windows are built before it is up, and
// are the backend root class's own answers once it is: for every type it has a dialect of and for others.
#include "connection/DatabaseTypeTraits.h"

#include "BackendTestSupport.h"
#include "client/VornRootClient.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace
{
// Whether the Java VM's library is loaded into this process: answering must not start the VM.
bool javaVmLoaded()
{
    void *loaded = dlopen("libjvm.so", RTLD_NOW | RTLD_NOLOAD);
    if (loaded)
        dlclose(loaded);
    return loaded != nullptr;
}

const struct {
    const char *type;
    bool localFile;
    bool dedicatedTransactions;
} types[] = {
    {"SQLite", true, true},      {"PostgreSQL", false, true}, {"MySQL", false, false},
    {"SQL Server", false, true}, {"Oracle", false, true},     {"DB2", false, false},
    {"sqlite", false, false},    {"", false, false},
};

TEST(DatabaseTypeTraitsTest, AnswersComeBeforeTheBackendAndAreItsOwn)
{
    const DatabaseTypeTraits traits;
    for (const auto &t : types) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(traits.hasLocalDatabaseFileConnection(t.type), t.localFile);
        EXPECT_EQ(traits.hasDedicatedTransactionSupport(t.type), t.dedicatedTransactions);
    }
    EXPECT_FALSE(javaVmLoaded());
    ASSERT_NE(startedBackend(), nullptr);
    ASSERT_TRUE(javaVmLoaded());
    for (const auto &t : types) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(VornRootClient::databaseTypeHasLocalDatabaseFileConnection(t.type),
                  traits.hasLocalDatabaseFileConnection(t.type));
        EXPECT_EQ(VornRootClient::databaseTypeHasDedicatedTransactionSupport(t.type),
                  traits.hasDedicatedTransactionSupport(t.type));
    }
}
} // namespace
