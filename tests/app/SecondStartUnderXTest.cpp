// The real program on a private X desktop, started again as a file manager does with a file: the
// later start hands its files to the running program and ends before it restores or connects anything,
// so the windows, their restoration file and the autosaved work stay with one process.
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class SecondStartUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        const QString made = home.make("demo", "Demo");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }

    // Starts the program again with the arguments and waits for that process to end; its exit code,
    // or -1 when it kept running.
    int startAgain(const QStringList &arguments)
    {
        QProcess *later = desktop.startVorn(home.path(), arguments, QProcess::SeparateChannels);
        if (!later->waitForFinished(30000))
            return -1;
        return later->exitStatus() == QProcess::NormalExit ? later->exitCode() : -1;
    }

    bool firstOwns(quint64 window) const
    {
        return desktop.visibleWindowsOf(first->processId()).contains(window);
    }

    // A connections backup of one server connection of that name.
    QString writeBackup(const QString &file, const QString &name)
    {
        QFile backup(home.filePath(file));
        EXPECT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(
            QJsonDocument(QJsonObject{{"creator", "Vorn 3"},
                                      {"connections", QJsonArray{QJsonObject{{"name", name},
                                                                             {"databaseType", "PostgreSQL"},
                                                                             {"server", "db.example"},
                                                                             {"port", "5432"},
                                                                             {"database", name},
                                                                             {"username", "me"}}}}})
                .toJson());
        return backup.fileName();
    }

    // The first program's windows titled as its questions are.
    QList<quint64> questions() const
    {
        QList<quint64> found;
        for (quint64 window : desktop.visibleWindowsOf(first->processId()))
            if (desktop.windowName(window) == "Vorn")
                found << window;
        return found;
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QProcess *first = nullptr;
};

} // namespace

TEST_F(SecondStartUnderXTest, ALaterStartHandsItsFilesToTheRunningProgramAndEnds)
{
    first = desktop.startVorn(home.path(), {home.documentPath()});
    const quint64 window = desktop.waitForWindow("demo\\.sql", startMs);
    ASSERT_NE(window, 0u) << "no document window";
    ASSERT_WAIT_FOR_MS(home.logCount("Connected with demo.db") == 1, startMs);

    // A SQL document opens in the running program.
    const QString other = home.filePath("other.sql");
    QFile document(other);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write("select 2;\n");
    document.close();
    EXPECT_EQ(startAgain({other}), 0) << "the later start ends";
    const quint64 otherWindow = desktop.waitForWindow("other\\.sql", startMs);
    ASSERT_NE(otherWindow, 0u);
    EXPECT_TRUE(firstOwns(otherWindow));
    // It has no connection: its Connect sheet asks for one, and what later starts hand over waits for the
    // answer.
    const quint64 connectSheet = desktop.waitForWindowOf(first->processId(), "Connect", 30000);
    ASSERT_NE(connectSheet, 0u);
    ASSERT_TRUE(desktop.focus(connectSheet));
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_WAIT_FOR_MS(!desktop.visibleWindowsOf(first->processId()).contains(connectSheet), 30000);

    // A start without files only brings the program forward.
    EXPECT_EQ(startAgain({}), 0);

    // A connections backup is imported by the running program: Import, then the report.
    QFile backup(home.filePath("team.vornconnections"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write(
        QJsonDocument(QJsonObject{{"creator", "Vorn 3"},
                                  {"connections", QJsonArray{QJsonObject{{"name", "Team database"},
                                                                         {"databaseType", "PostgreSQL"},
                                                                         {"server", "db.example"},
                                                                         {"port", "5432"},
                                                                         {"database", "team"},
                                                                         {"username", "me"}}}}})
            .toJson());
    backup.close();
    EXPECT_EQ(startAgain({backup.fileName()}), 0);
    for (int alert = 0; alert < 2; ++alert) {
        const quint64 box = desktop.waitForWindowOf(first->processId(), "Vorn", 30000);
        ASSERT_NE(box, 0u) << "alert " << alert;
        ASSERT_TRUE(desktop.focus(box));
        ASSERT_TRUE(desktop.key("Return"));
        ASSERT_WAIT_FOR_MS(!desktop.visibleWindowsOf(first->processId()).contains(box), 30000);
    }
    QFile preferences(home.filePath(".config/Vorn/Vorn.json"));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    EXPECT_TRUE(preferences.readAll().contains("Team database"));

    // No later start restored the windows or connected their document: one program holds them.
    EXPECT_EQ(home.logCount("Connected with demo.db"), 1) << home.logs().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A file handed over while the program asks something waits for the answer: no second question stacks on
// the first, and each backup's question and report come in turn.
TEST_F(SecondStartUnderXTest, FilesHandedOverWhileAQuestionIsOpenWaitForItsAnswer)
{
    first = desktop.startVorn(home.path(), {home.documentPath()});
    const quint64 window = desktop.waitForWindow("demo\\.sql", startMs);
    ASSERT_NE(window, 0u) << "no document window";
    ASSERT_WAIT_FOR_MS(home.logCount("Connected with demo.db") == 1, startMs);

    EXPECT_EQ(startAgain({writeBackup("one.vornconnections", "First team")}), 0);
    const quint64 question = desktop.waitForWindowOf(first->processId(), "Vorn", 30000);
    ASSERT_NE(question, 0u);
    EXPECT_EQ(startAgain({writeBackup("two.vornconnections", "Second team")}), 0);
    // The second start has handed its file over once it has ended: the program has heard of it when it
    // has handled what came before this.
    ASSERT_TRUE(desktop.handledEvents(question));
    EXPECT_EQ(questions(), QList<quint64>{question}) << "one question at a time";
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/SecondStart-question.png");

    // Each backup: its question, then its report.
    for (int alert = 0; alert < 4; ++alert) {
        VORN_WAIT_UNTIL(questions().size() == 1, 30000);
        ASSERT_EQ(questions().size(), 1) << "alert " << alert;
        const quint64 box = questions().first();
        ASSERT_TRUE(desktop.focus(box));
        ASSERT_TRUE(desktop.key("Return"));
        ASSERT_WAIT_FOR_MS(!desktop.visibleWindowsOf(first->processId()).contains(box), 30000);
    }
    QFile preferences(home.filePath(".config/Vorn/Vorn.json"));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    const QByteArray saved = preferences.readAll();
    EXPECT_TRUE(saved.contains("First team"));
    EXPECT_TRUE(saved.contains("Second team"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// The Connect sheet is a question too: a file handed over while it is open waits until it is answered
// (it would open a tab beside the sheet, and its own sheet would follow).
TEST_F(SecondStartUnderXTest, AFileHandedOverWhileTheConnectSheetIsOpenWaitsForIt)
{
    const auto write = [this](const QString &name) {
        QFile document(home.filePath(name));
        EXPECT_TRUE(document.open(QIODevice::WriteOnly));
        document.write("select 1;\n");
        return document.fileName();
    };
    first = desktop.startVorn(home.path(), {write("first.sql")});
    const quint64 sheet = desktop.waitForWindowOf(first->processId(), "Connect", startMs);
    ASSERT_NE(sheet, 0u) << "no Connect sheet";
    const quint64 window = desktop.waitForWindow("first\\.sql", startMs);
    ASSERT_NE(window, 0u);

    EXPECT_EQ(startAgain({write("other.sql")}), 0) << "the later start ends";
    ASSERT_TRUE(desktop.handledEvents(sheet));
    EXPECT_TRUE(desktop.waitForFocus(sheet, 10000)) << "the sheet has the keyboard";
    EXPECT_FALSE(desktop.windowName(window).contains("other.sql")) << "the file waits for the sheet";
    EXPECT_TRUE(desktop.visibleWindowsOf(first->processId()).contains(sheet));
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") +
                              "/tests/SecondStart-connect-sheet.png");

    ASSERT_TRUE(desktop.focus(sheet));
    ASSERT_TRUE(desktop.key("Escape"));
    EXPECT_NE(desktop.waitForWindow("other\\.sql", startMs), 0u)
        << "the file opens once the sheet is answered";
}
