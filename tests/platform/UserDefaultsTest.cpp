/*
 * Checks UserDefaults, a key-value store kept as a JSON file. Values must survive a reopen with
 * their kind intact, and a file that cannot be parsed is moved aside rather than overwritten. A
 * write that cannot complete leaves the previous file in place. A write replaces the file, so an
 * unchanged inode shows that nothing was written. Automatic writes follow event-loop turns and can
 * be held and released, while synchronize() writes at once.
 */
#include "platform/UserDefaults.h"
#include "FileSizeLimit.h"
#include "WaitFor.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(UserDefaults, NestedValuesSurviveAReopenAndStayReadableJson)
{
    QTemporaryDir dir;
    // The sub folder does not exist yet; the store must create it on its first write.
    const QString path = dir.filePath("sub/Vorn.json");
    const QVariantList connections{
        QVariantMap{{"name", "prod"}, {"port", 5432}, {"tags", QVariantList{"a", "b"}}},
        QVariantMap{{"name", "local"}, {"autoCommit", true}}};
    {
        UserDefaults defaults(path);
        defaults.setObject(connections, "allConnections");
        defaults.setObject("#ff8000", "editorColor");
        // The bytes 00 and ff are not valid text, so this value has to be kept as data and come
        // back byte for byte.
        defaults.setObject(QByteArray("\x00\x01\xff", 3), "archived");
        defaults.setObject(42, "count");
    }
    UserDefaults reopened(path);
    EXPECT_EQ(reopened.arrayForKey("allConnections").size(), 2);
    const QVariantMap first = reopened.arrayForKey("allConnections").first().toMap();
    EXPECT_EQ(first.value("name").toString(), "prod");
    EXPECT_EQ(first.value("port").toInt(), 5432);
    EXPECT_EQ(first.value("tags").toList().size(), 2);
    EXPECT_EQ(reopened.stringForKey("editorColor"), "#ff8000");
    EXPECT_EQ(reopened.dataForKey("archived"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reopened.integerForKey("count"), 42);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // A list of maps is stored as a plain JSON array, so the file stays readable and editable by
    // hand.
    EXPECT_TRUE(root.value("allConnections").isArray());
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vorn.json");
    // A trailing comma and the missing closing brackets make this invalid JSON.
    const QByteArray broken = "{\"allConnections\": [{\"name\": \"prod\",}";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    {
        UserDefaults defaults(path);
        // An unparsable file gives an empty store, not a partial one.
        EXPECT_FALSE(defaults.contains("allConnections"));
        defaults.setObject(42, "count");
    }
    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 42);
    // The broken original must be renamed with an .unreadable- suffix exactly once and keep its
    // bytes, while the new value goes to Vorn.json.
    const QStringList aside = QDir(dir.path()).entryList({"Vorn.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
}

TEST(UserDefaults, TypedGettersAnswerNeutralValuesForOtherKinds)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("Vorn.json"));
    defaults.setObject("text", "aString");
    defaults.setObject("12", "numericString");
    EXPECT_TRUE(defaults.arrayForKey("aString").isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey("aString").isEmpty());
    EXPECT_EQ(defaults.integerForKey("numericString"), 12);
    // The string "12" reads as the integer 12 and as true; a missing key reads as false.
    EXPECT_TRUE(defaults.boolForKey("numericString"));
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_FALSE(defaults.contains("missing"));
    defaults.removeObjectForKey("aString");
    EXPECT_FALSE(defaults.contains("aString"));
}

TEST(UserDefaults, StandardStoreLivesInTheConfigFolder)
{
    EXPECT_TRUE(UserDefaults::standard().filePath().endsWith("/.config/Vorn/Vorn.json"));
}

TEST(UserDefaults, AWriteThatDoesNotFitFailsAndKeepsTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Vorn.json");
    UserDefaults store(path);
    store.setObject(QStringLiteral("kept"), "name");
    ASSERT_TRUE(store.synchronize());
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();

    // 64 KiB of text, far more than the 4096 bytes allowed while fullDisk is alive.
    store.setObject(QString(64 * 1024, u'x'), "large");
    {
        const FileSizeLimit fullDisk(4096);
        EXPECT_FALSE(store.synchronize()) << "a short write is reported";
    }
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The failed write did not truncate or partly overwrite the old file, which fits with writes
    // replacing the whole file.
    EXPECT_EQ(after.readAll(), saved) << "the file keeps its previous content";

    store.setObject(QStringLiteral("later"), "name");
    EXPECT_TRUE(store.synchronize()) << "with room again, a write goes through";
    EXPECT_EQ(UserDefaults(path).stringForKey("name"), "later");
}

TEST(UserDefaults, HandWrittenValuesOfEveryKindSurviveTheNextWrite)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Vorn.json");
    // Only an object that the store itself wrote for data reads back as data; one that merely looks
    // like it (not base64) is the user's own and stays as written.
    const QJsonObject handWritten{{"lookalike", QJsonObject{{"$base64", "not base64!"}}},
                                  {"data", QJsonObject{{"$base64", "AAH/"}}},
                                  {"port", 5432},
                                  {"nothing", QJsonValue::Null},
                                  {"mixed", QJsonArray{1, "2", true, QJsonObject{{"k", 1.5}}}}};
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(handWritten).toJson());
    }
    {
        UserDefaults store(path);
        // The object with "$base64" holding valid base64 reads back as the three bytes; the
        // lookalike stays a map with its text.
        EXPECT_EQ(store.dataForKey("data"), QByteArray("\x00\x01\xff", 3));
        EXPECT_EQ(store.dictionaryForKey("lookalike").value("$base64").toString(), "not base64!");
        EXPECT_EQ(store.integerForKey("port"), 5432);
        store.setObject(1, "written");
        ASSERT_TRUE(store.synchronize());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject expected = handWritten;
    expected.insert("written", 1);
    // The whole file must equal the hand-written object plus the new key: the null, the mixed
    // array and the lookalike object all survive the rewrite unchanged.
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object(), expected);
}

namespace
{
// The file's identity: every write replaces the file by a new one.
ino_t inodeOf(const QString &path)
{
    struct stat status = {};
    // 0 stands for a failed stat; the test asserts that the first write gave a real inode.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}
} // namespace

TEST(UserDefaults, SettingTheStoredValueAgainWritesNothingAnotherValueOrKindDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vorn.json");
    UserDefaults defaults(path);
    defaults.setObject(true, "flag");
    defaults.setObject(qint64(7), "build");
    defaults.setObject(QVariantList{"a", 1}, "list");
    ASSERT_TRUE(defaults.synchronize());
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, ino_t(0));

    defaults.setObject(true, "flag");
    defaults.setObject(qint64(7), "build");
    defaults.setObject(QVariantList{"a", 1}, "list");
    ASSERT_TRUE(defaults.synchronize());
    // Setting values equal to the stored ones in value and kind must not replace the file.
    EXPECT_EQ(inodeOf(path), written) << "the same values wrote the file again";

    struct Case {
        const char *what;
        const char *key;
        QVariant value;
    };
    for (const Case &c : {Case{"another value", "build", qint64(8)},
                          Case{"another kind", "flag", QString("true")}, Case{"a new key", "fresh", 1}}) {
        SCOPED_TRACE(c.what);
        const ino_t before = inodeOf(path);
        defaults.setObject(c.value, c.key);
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_NE(inodeOf(path), before);
        EXPECT_EQ(UserDefaults(path).objectForKey(c.key), c.value);
    }
}

// Start-up holds the writes QSettings makes on its own at the next turn of the event loop, so that the
// many preferences it sets are written once; an explicit synchronize() is never held.
TEST(UserDefaults, HeldWritesWaitForTheReleaseButSynchronizeStillWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vorn.json");
    const auto onDisk = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    UserDefaults defaults(path);
    defaults.setObject(1, "unheld");
    // Without a hold, a plain setObject reaches the disk on its own after some event-loop turns.
    ASSERT_WAIT_FOR(onDisk().contains("unheld"));

    defaults.holdWrites();
    defaults.setObject(2, "held");
    // Five turns would have been enough for an unheld write; the held one must still be missing.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(onDisk().contains("held"));
    defaults.setObject(3, "synchronized");
    // synchronize() writes even while writes are held.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(onDisk().value("synchronized").toInt(), 3);
    defaults.setObject(4, "released");
    defaults.releaseWrites();
    // Releasing writes the pending change at once, with no event-loop turn needed.
    EXPECT_EQ(onDisk().value("released").toInt(), 4);

    defaults.setObject(5, "after");
    // After the release, automatic writes resume as before.
    ASSERT_WAIT_FOR(onDisk().contains("after"));
}
