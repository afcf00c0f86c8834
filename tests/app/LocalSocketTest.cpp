#include "app/LocalSocket.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

struct Pair {
    LocalSocket listening;
    LocalSocket caller;
    LocalSocket answerer;
};

Pair connectedPair(const QString &path)
{
    Pair pair;
    QString error;
    pair.listening = LocalSocket::listen(path, &error);
    EXPECT_TRUE(pair.listening.isValid()) << error.toStdString();
    pair.caller = LocalSocket::connectTo(path);
    pair.answerer = pair.listening.accept();
    return pair;
}

} // namespace

// A socket left by a program that is gone is replaced; the new one is the user's alone, and nothing of
// the making is left beside it.
TEST(LocalSocket, ListensInPlaceOfALeftSocketForTheUserAlone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("vorn.socket");
    {
        QString error;
        ASSERT_TRUE(LocalSocket::listen(path, &error).isValid()) << error.toStdString();
    }
    EXPECT_FALSE(LocalSocket::connectTo(path).isValid()) << "no one listens at a left socket";

    const Pair pair = connectedPair(path);
    EXPECT_TRUE(pair.caller.isValid());
    EXPECT_TRUE(pair.answerer.isValid());
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 077, 0u) << "group and others reach the socket";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{"vorn.socket"});
}

// A line arrives whole however it is cut; a peer that ends before its line, or before taking what is
// written to it, is a failure the caller hears of rather than a signal that ends the process.
TEST(LocalSocket, ReadsWholeLinesAndHearsOfAPeerThatEnded)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("vorn.socket");
    const QDeadlineTimer soon(5000);
    {
        const Pair pair = connectedPair(path);
        const QByteArray longLine = QByteArray(20000, 'x') + "\n";
        ASSERT_TRUE(pair.caller.writeAll(longLine + "next", soon));
        EXPECT_EQ(pair.answerer.readLine(soon), longLine);
    }
    {
        Pair pair = connectedPair(path);
        ASSERT_TRUE(pair.caller.writeAll("no end of line", soon));
        pair.caller = LocalSocket();
        EXPECT_EQ(pair.answerer.readLine(soon), std::nullopt);
        EXPECT_FALSE(pair.answerer.writeAll(QByteArray(1 << 20, 'y'), soon));
    }
    {
        const Pair pair = connectedPair(path);
        EXPECT_EQ(pair.answerer.readLine(QDeadlineTimer(50)), std::nullopt) << "nothing came in time";
    }
}
