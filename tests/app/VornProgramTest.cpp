// The real program, started as a user starts it: offscreen, with a saved SQL document whose header
// points at a SQLite file. The document connects in its tab and the program quits on request.
#include "ProgramHome.h"
#include "SqliteConnection.h"
#include "settings/DocumentHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

QString documentLogs(const QString &home)
{
    QString text;
    QDirIterator logs(home + "/.local/share/Vorn/Logs", {"document-*.log"}, QDir::Files);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}

// "<folder>/<stem>.sql", a saved document connected to the new SQLite file "<folder>/<stem>.db"; empty
// when it cannot be written.
QString savedDocument(const QString &folder, const QString &stem)
{
    if (!QDir().mkpath(folder))
        return {};
    const ConnectionParametersPtr parameters = sqliteConnection(folder + "/" + stem + ".db", stem);
    QString sql = "select 1;\n";
    if (!parameters || !DocumentHelper::createStorageSettingsForSQL(sql, parameters.get(), {}, {}))
        return {};
    const QString documentPath = folder + "/" + stem + ".sql";
    QFile document(documentPath);
    if (!document.open(QIODevice::WriteOnly) || document.write(sql.toUtf8()) != sql.toUtf8().size())
        return {};
    return documentPath;
}

struct Ended {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
};

Ended runToItsEnd(const QString &home, const QStringList &arguments)
{
    QProcess vorn;
    vorn.setProcessEnvironment(ProgramHome::offscreenEnvironment(home));
    vorn.setProcessChannelMode(QProcess::MergedChannels);
    vorn.start(qEnvironmentVariable("VORN_BUILD_DIR") + "/bin/vorn", arguments);
    if (!vorn.waitForFinished(60000)) {
        vorn.kill();
        vorn.waitForFinished(5000);
        return {};
    }
    return {vorn.exitStatus(), vorn.exitCode(), QString::fromUtf8(vorn.readAll())};
}

TEST(VornProgramTest, SavedDocumentOpensConnectedToSqliteQuitsCleanlyAndComesBackAtTheNextStart)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString documentPath = savedDocument(home.path(), "demo");
    ASSERT_FALSE(documentPath.isEmpty());

    const QProcessEnvironment environment = ProgramHome::offscreenEnvironment(home.path());
    const auto connectedSessions = [&] { return documentLogs(home.path()).count("Connected with demo.db"); };
    for (const QStringList &arguments : {QStringList{documentPath}, QStringList{}}) {
        // The second start is given nothing: it restores the tab of the first, which reconnects.
        const qsizetype before = connectedSessions();
        QProcess vorn;
        vorn.setProcessEnvironment(environment);
        vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vorn.start(qEnvironmentVariable("VORN_BUILD_DIR") + "/bin/vorn", arguments);
        ASSERT_TRUE(vorn.waitForStarted(10000));

        const bool connected = QTest::qWaitFor([&] { return connectedSessions() > before; }, 90000);
        EXPECT_TRUE(connected) << documentLogs(home.path()).toStdString();
        EXPECT_EQ(vorn.state(), QProcess::Running);

        vorn.terminate();
        ASSERT_TRUE(vorn.waitForFinished(30000)) << "no clean quit";
        EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vorn.exitCode(), 0);
    }
}

// The database's file is named to Java as the user named it, whatever the letters of its folder, also
// at a start with the document, where the VM comes up before anything else.
TEST(VornProgramTest, ADocumentInAFolderNamedInAnyLettersConnectsAtAStartWithIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString documentPath = savedDocument(home.filePath("Données ✓ 文書"), "données");
    ASSERT_FALSE(documentPath.isEmpty());
    QProcess vorn;
    vorn.setProcessEnvironment(ProgramHome::offscreenEnvironment(home.path()));
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vorn.start(qEnvironmentVariable("VORN_BUILD_DIR") + "/bin/vorn", {documentPath});
    ASSERT_TRUE(vorn.waitForStarted(10000));
    const auto told = [&] {
        const QString logs = documentLogs(home.path());
        return logs.contains("Connected with données.db") || logs.contains("Not connected");
    };
    EXPECT_TRUE(QTest::qWaitFor(told, 90000));
    EXPECT_TRUE(documentLogs(home.path()).contains("Connected with données.db"))
        << documentLogs(home.path()).toStdString();
    vorn.terminate();
    ASSERT_TRUE(vorn.waitForFinished(30000)) << "no clean quit";
    EXPECT_EQ(vorn.exitCode(), 0);
}

// A start with an option ends as the command line says, without starting anything of the program's.
TEST(VornProgramTest, AStartWithAnOptionEndsAsItsCommandLineSays)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const struct {
        QStringList arguments;
        int code;
        const char *printed;
    } starts[] = {
        {{"--version"}, 0, "Vorn 3"},
        {{"--help"}, 0, "SQL documents or connections backups to open."},
        {{"--no-such-option", "x.sql"}, 1, "no-such-option"},
    };
    for (const auto &start : starts) {
        const Ended ended = runToItsEnd(home.path(), start.arguments);
        EXPECT_EQ(ended.status, QProcess::NormalExit) << start.arguments.join(' ').toStdString();
        EXPECT_EQ(ended.code, start.code) << start.arguments.join(' ').toStdString();
        EXPECT_TRUE(ended.output.contains(start.printed)) << ended.output.toStdString();
    }
    // It restored and wrote nothing.
    EXPECT_FALSE(QFile::exists(home.filePath(".local/share/Vorn/WindowRestoration.json")));
}

} // namespace
