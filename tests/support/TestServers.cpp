/*
 * Reads each test database server's connection facts from environment variables under a prefix,
 * e.g. VORN_PG_HOST; without both host and port the server counts as not started.
 */
#include "TestServers.h"

namespace
{
std::optional<TestServer> fromEnvironment(const char *prefix)
{
    auto value = [prefix](const char *key) {
        return qEnvironmentVariable((QString(prefix) + key).toLatin1().constData());
    };
    TestServer server{value("HOST"), value("PORT"),     value("DATABASE"),
                      value("USER"), value("PASSWORD"), value("URL")};
    if (server.host.isEmpty() || server.port.isEmpty())
        return std::nullopt;
    return server;
}
} // namespace

namespace TestServers
{
std::optional<TestServer> postgres()
{
    return fromEnvironment("VORN_PG_");
}
std::optional<TestServer> mariadb()
{
    return fromEnvironment("VORN_MY_");
}
bool required()
{
    // Only exactly "true" counts as CI.
    return qEnvironmentVariable("CI") == "true";
}
} // namespace TestServers
