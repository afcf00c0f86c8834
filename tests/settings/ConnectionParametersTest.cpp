/*
 * Checks the connection settings type in each form it takes: the key-value dictionary with its
 * fallbacks and number parsing, the sequential stream archive, the lowercase search string,
 * field-by-field equality and the per-file bookmarks kept in user defaults. Most tests start from
 * one sample connection and change one field, so a failure points at the single rule that broke.
 */
#include "settings/ConnectionParameters.h"

#include "platform/UserDefaults.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Fills every field but the password, so the password stays unset unless a test sets it;
// auto-commit 1 and label 0 are the values that later cases override or compare against.
ConnectionParameters sample()
{
    ConnectionParameters p;
    p.setConnectionName("Prod");
    p.setDatabaseType("Oracle");
    p.setServer("db1");
    p.setPort("1521");
    p.setDatabase("SALES");
    p.setUserName("Scott");
    p.setAutoCommit(1);
    p.setLabel(0);
    return p;
}

// One dictionary input and the fields expected after reading it. Name, type, server and port are
// compared as text, and auto-commit and label as unsigned numbers.
struct DictionaryCase {
    const char *what;
    QVariantMap dictionary;
    QString name, type, server, port;
    quint64 autoCommit, label;
};

} // namespace

TEST(ConnectionParameters, DictionaryFallbacksAndNumericStrings)
{
    // The expected values show the fallbacks. A missing name reads as "Nameless connection", a
    // missing type as the default type, missing server and port as empty text, auto-commit as 2
    // and label as 0. Of the two type keys the camel-case one wins. Doubles, strings with a
    // leading space and strings with leading digits are read as numbers, so "3abc" gives 3. A
    // string with no digits, such as "x", gives 0.
    const DictionaryCase cases[] = {
        {"empty", {}, "Nameless connection", "Oracle", "", "", 2, 0},
        {"older type key", {{"databasetype", "MySQL"}}, "Nameless connection", "MySQL", "", "", 2, 0},
        {"newer type key wins",
         {{"databasetype", "MySQL"}, {"databaseType", "PostgreSQL"}},
         "Nameless connection",
         "PostgreSQL",
         "",
         "",
         2,
         0},
        {"numbers", {{"name", "a"}, {"autocommit", 0}, {"label", 5}}, "a", "Oracle", "", "", 0, 5},
        {"numbers read back as double",
         {{"autocommit", 1.0}, {"label", 9.0}},
         "Nameless connection",
         "Oracle",
         "",
         "",
         1,
         9},
        {"numeric strings",
         {{"autocommit", "1"}, {"label", " 7"}},
         "Nameless connection",
         "Oracle",
         "",
         "",
         1,
         7},
        {"leading digits count",
         {{"label", "3abc"}, {"autocommit", "x"}},
         "Nameless connection",
         "Oracle",
         "",
         "",
         0,
         3},
        {"text fields",
         {{"server", "h"}, {"port", "5432"}, {"databaseType", "SQL Server"}},
         "Nameless connection",
         "SQL Server",
         "h",
         "5432",
         2,
         0},
    };
    for (const DictionaryCase &c : cases) {
        SCOPED_TRACE(c.what);
        const ConnectionParameters p(c.dictionary);
        EXPECT_EQ(p.connectionName(), c.name);
        EXPECT_EQ(p.databaseType(), c.type);
        EXPECT_EQ(p.server(), c.server);
        EXPECT_EQ(p.port(), c.port);
        // Database and user name are missing from most inputs, yet they must come back as empty
        // text, not null.
        EXPECT_FALSE(p.database().isNull());
        EXPECT_FALSE(p.userName().isNull());
        EXPECT_EQ(p.autoCommit(), c.autoCommit);
        EXPECT_EQ(p.label(), c.label);
        // A dictionary never carries a password, so reading one leaves the password unset.
        EXPECT_FALSE(p.password().has_value());
    }
}

TEST(ConnectionParameters, DictionaryFormHasEightKeysAndNoPassword)
{
    ConnectionParameters p = sample();
    p.setPassword("tiger");
    const QVariantMap dictionary = p.dictionary();
    // The keys come back sorted, as a QVariantMap keeps them, and the password set just before is
    // not among them.
    EXPECT_EQ(dictionary.keys(), (QStringList{"autocommit", "database", "databaseType", "label", "name",
                                              "port", "server", "username"}));
    const ConnectionParameters back(dictionary);
    EXPECT_FALSE(back.password().has_value());
    ConnectionParameters expected = p;
    // The round trip loses only the password, so equality holds once the expected copy drops it
    // too.
    expected.setPassword(std::nullopt);
    EXPECT_TRUE(back.isEqualTo(expected));
}

TEST(ConnectionParameters, SequentialArchiveKeepsPasswordAndDropsName)
{
    ConnectionParameters p = sample();
    // An empty password, unlike an unset one, must survive the archive.
    p.setPassword("");
    p.setLabel(4);
    QByteArray data;
    {
        // The writing stream lives in its own scope, so it is gone before the same bytes are read
        // back.
        QDataStream out(&data, QIODevice::WriteOnly);
        p.encodeWithCoder(out);
    }
    QDataStream in(data);
    const ConnectionParameters back(in);
    ASSERT_EQ(in.status(), QDataStream::Ok);
    // The archive does not hold the connection name, so the name reads back null.
    EXPECT_TRUE(back.connectionName().isNull());
    EXPECT_EQ(back.password(), std::optional<QString>(""));
    EXPECT_EQ(back.server(), "db1");
    EXPECT_EQ(back.autoCommit(), 1u);
    EXPECT_EQ(back.label(), 4u);

    // With only half the bytes, reading must fail on the stream and leave the server null rather
    // than half read.
    QDataStream truncated(data.left(data.size() / 2));
    const ConnectionParameters broken(truncated);
    EXPECT_NE(truncated.status(), QDataStream::Ok);
    EXPECT_TRUE(broken.server().isNull());
}

TEST(ConnectionParameters, SearchStringWithAndWithoutLabel)
{
    // The search text is the fields in lowercase joined by spaces. Labels 3 and 9 add a colour
    // word at the end, while labels 0 and 10 add nothing.
    const struct {
        quint64 label;
        const char *expected;
    } cases[] = {{0, "db1 sales scott oracle prod"},
                 {3, "db1 sales scott oracle prod yellow"},
                 {9, "db1 sales scott oracle prod white"},
                 {10, "db1 sales scott oracle prod"}};
    for (const auto &c : cases) {
        ConnectionParameters p = sample();
        p.setLabel(c.label);
        EXPECT_EQ(p.searchString(), c.expected) << c.label;
    }
}

TEST(ConnectionParameters, Equality)
{
    // Builds a sample and applies one change, so each case differs from sample() in one field
    // only.
    const auto changed = [](auto change) {
        ConnectionParameters p = sample();
        change(p);
        return p;
    };
    const struct {
        const char *what;
        ConnectionParameters a, b;
        bool equal;
    } cases[] = {
        {"same values, no passwords", sample(), sample(), true},
        {"label differs", sample(), changed([](ConnectionParameters &p) { p.setLabel(2); }), false},
        {"auto-commit differs", sample(), changed([](ConnectionParameters &p) { p.setAutoCommit(2); }),
         false},
        {"unset vs empty password", sample(), changed([](ConnectionParameters &p) { p.setPassword(""); }),
         false},
        {"same passwords", changed([](ConnectionParameters &p) { p.setPassword("x"); }),
         changed([](ConnectionParameters &p) { p.setPassword("x"); }), true},
        {"case of the server", sample(), changed([](ConnectionParameters &p) { p.setServer("DB1"); }), false},
        {"two group headers", ConnectionParameters(), ConnectionParameters(), false},
    };
    // Each pair is checked both ways round, so the comparison must be symmetric. The server is
    // compared with case, and two default-constructed parameters are unequal even to each other.
    for (const auto &c : cases) {
        EXPECT_EQ(c.a.isEqualTo(c.b), c.equal) << c.what;
        EXPECT_EQ(c.b.isEqualTo(c.a), c.equal) << c.what;
    }
}

TEST(ConnectionParameters, BookmarksAreKeptPerFile)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.json"));
    // Nothing is stored yet for this file URL, so the lookup gives a null string.
    EXPECT_TRUE(ConnectionParameters::bookmarkForFile("file:///a.db", &defaults).isNull());
    ConnectionParameters::storeBookmark("/a.db", "file:///a.db", &defaults);
    ConnectionParameters::storeBookmark("/b.db", "file:///b.db", &defaults);
    // A second bookmark for the same file URL replaces the first rather than adding to it.
    ConnectionParameters::storeBookmark("/a2.db", "file:///a.db", &defaults);

    // A new defaults object on the same file shows that the bookmarks were kept in that file, not
    // only in memory.
    UserDefaults reopened(dir.filePath("defaults.json"));
    EXPECT_EQ(ConnectionParameters::bookmarkForFile("file:///a.db", &reopened), "/a2.db");
    EXPECT_EQ(ConnectionParameters::bookmarkForFile("file:///b.db", &reopened), "/b.db");
    EXPECT_TRUE(ConnectionParameters::bookmarkForFile("file:///c.db", &reopened).isNull());
}
