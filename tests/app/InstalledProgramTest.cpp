// `cmake --install` into a prefix of the test's own: the program and what it reads, the desktop
// entry, the file type of connections backups and the icon, checked with the desktop's own tools;
// then the installed program is started and connects a saved document, so it found its Info.plist
// and backend beside it.
#include "ProgramHome.h"
#include "SqliteConnection.h"
#include "WaitFor.h"
#include "platform/Bundle.h"
#include "settings/DocumentHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Holds one finished run: exitCode stays -1 for a run that timed out, crashed or never started,
// and output holds standard output and error merged.
struct Finished {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end; standard output and error together.
Finished run(const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // The channels are merged so a test can read warnings and errors together, as the
    // desktop-file-validate check does when it requires empty output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A `cmake --install` can take a while, so the limit is five minutes; past it the run reports
    // -1 and the error instead of its output.
    if (!process.waitForFinished(300000))
        return {-1, "did not finish: " + process.errorString()};
    // A crash is reported as -1 rather than whatever exitCode() holds, so any check for 0 fails on
    // it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QString readText(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty string, so the contains() checks below fail
    // instead of the test stopping.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of a key of the entry's [Desktop Entry] group.
QString entryValue(const QString &entry, const QString &key)
{
    // The first line of the whole file that starts with "key=" wins, whatever group it is in. For
    // example, "Exec=/p/bin/vorn %F" with key "Exec" gives mid(5), which is "/p/bin/vorn %F".
    for (const QString &line : entry.split('\n')) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    // An absent key gives an empty string.
    return {};
}

class InstalledProgramTest : public ::testing::Test
{
protected:
    // The install runs once for the whole suite into a temporary prefix that lives until
    // TearDownTestSuite. Its outcome is kept so that each test's SetUp fails with the install's
    // output.
    static void SetUpTestSuite()
    {
        prefix = new QTemporaryDir;
        const Finished install =
            run("cmake", {"--install", qEnvironmentVariable("VORN_BUILD_DIR"), "--prefix", prefix->path()});
        installed = install.exitCode == 0;
        installOutput = install.output;
    }
    static void TearDownTestSuite() { delete prefix; }
    void SetUp() override { ASSERT_TRUE(installed) << installOutput.toStdString(); }

    static QString at(const QString &path) { return prefix->filePath(path); }

    static inline QTemporaryDir *prefix = nullptr;
    static inline bool installed = false;
    static inline QString installOutput;
};

TEST_F(InstalledProgramTest, PlacesTheProgramWhatItReadsAndTheIconInEveryThemeSize)
{
    EXPECT_TRUE(QFileInfo(at("bin/vorn")).isExecutable());
    for (const char *path : {"share/vorn/Info.plist", "share/vorn/java/vorn-backend.jar"})
        EXPECT_TRUE(QFileInfo(at(path)).isFile()) << path;
    EXPECT_TRUE(QFileInfo(at("share/vorn/resources")).isDir());
    // The icon is checked at every hicolor size. A missing file loads as a null image whose size
    // matches none of them, and the failure names the path.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString icon = at(QString("share/icons/hicolor/%1x%1/apps/vorn.png").arg(size));
        EXPECT_EQ(QImage(icon).size(), QSize(size, size)) << icon.toStdString();
    }
}

TEST_F(InstalledProgramTest, DesktopEntryIsValidAndOpensSqlDocumentsAndConnectionsBackups)
{
    const QString entryPath = at("share/applications/vorn.desktop");
    const Finished validate = run("desktop-file-validate", {entryPath});
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    // Because the channels are merged, empty output also rules out hints printed next to a zero
    // exit code.
    EXPECT_EQ(validate.output, "") << "no warnings or hints either";

    const QString entry = readText(entryPath);
    // File managers start it by its installed path, whether or not <prefix>/bin is on their PATH.
    EXPECT_EQ(entryValue(entry, "Exec"), at("bin/vorn") + " %F");
    EXPECT_EQ(entryValue(entry, "Icon"), "vorn");
    // MimeType is separated by semicolons and ends with one. For example,
    // "text/x-sql;application/x-vorn-connections;" splits into two types once the empty last piece
    // is skipped.
    const QStringList types = entryValue(entry, "MimeType").split(';', Qt::SkipEmptyParts);
    // The desktop's own type of .sql files is among them.
    const QMimeType sql = QMimeDatabase().mimeTypeForFile("Demo.sql", QMimeDatabase::MatchExtension);
    EXPECT_TRUE(types.contains(sql.name())) << sql.name().toStdString();
    EXPECT_TRUE(types.contains("application/x-vorn-connections"));

    // The desktop's index of which program opens what names the entry.
    const QString handlers = readText(at("share/applications/mimeinfo.cache"));
    EXPECT_TRUE(handlers.contains("application/x-vorn-connections=vorn.desktop;")) << handlers.toStdString();
}

// This test has no fixture because it needs its own install into a prefix with a space. For
// example, the prefix ".../My Programs" is expected as "\".../My Programs/bin/vorn\" %F".
TEST(InstalledDesktopEntryTest, APrefixWithASpaceIsQuotedInTheEntrysCommand)
{
    QTemporaryDir parent;
    const QString prefix = parent.filePath("My Programs");
    const Finished install =
        run("cmake", {"--install", qEnvironmentVariable("VORN_BUILD_DIR"), "--prefix", prefix});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    const QString entryPath = prefix + "/share/applications/vorn.desktop";
    const Finished validate = run("desktop-file-validate", {entryPath});
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    EXPECT_EQ(entryValue(readText(entryPath), "Exec"), "\"" + prefix + "/bin/vorn\" %F");
}

TEST_F(InstalledProgramTest, ConnectionsBackupTypeIsWellFormedAndKnownToTheMimeDatabase)
{
    const QString package = at("share/mime/packages/vorn.xml");
    const Finished lint = run("xmllint", {"--noout", package});
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
    const QString xml = readText(package);
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-vorn-connections\">"));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.vornconnections\"/>"));

    // The database built from it at install time maps the extension to the type.
    const QString globs = readText(at("share/mime/globs2"));
    // Lines in globs2 are weight:type:glob, so the check matches the type and glob whatever the
    // weight.
    EXPECT_TRUE(globs.contains("application/x-vorn-connections:*.vornconnections")) << globs.toStdString();
    EXPECT_TRUE(QFileInfo(at("share/mime/application/x-vorn-connections.xml")).isFile());
}

TEST_F(InstalledProgramTest, InstalledProgramReadsItsInfoPlistAndStartsItsBackendFromThePrefix)
{
    QTemporaryDir home;
    // One environment serves both the --version run and the document run, so the program's logs
    // land under this temporary home.
    const QProcessEnvironment environment = ProgramHome::offscreenEnvironment(home.path());

    // The version comes from the installed Info.plist.
    const QString shortVersion =
        Bundle(at("")).infoDictionary().value("CFBundleShortVersionString").toString();
    ASSERT_FALSE(shortVersion.isEmpty());
    const Finished version = run(at("bin/vorn"), {"--version"}, environment);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.contains("Vorn " + shortVersion + "\n")) << version.output.toStdString();

    const ConnectionParametersPtr parameters = sqliteConnection(home.filePath("shop.db"), "Shop");
    ASSERT_NE(parameters, nullptr);
    QString sql = "select 1;\n";
    // sql is handed over by reference, and what is written to shop.sql is whatever it holds
    // afterwards.
    ASSERT_TRUE(DocumentHelper::createStorageSettingsForSQL(sql, parameters.get(), {}, {}));
    QFile document(home.filePath("shop.sql"));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write(sql.toUtf8());
    document.close();

    QProcess vorn;
    vorn.setProcessEnvironment(environment);
    // Standard error is forwarded to the test's own output, which shows the program's complaints
    // in the test log.
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vorn.start(at("bin/vorn"), {document.fileName()});
    ASSERT_TRUE(vorn.waitForStarted(10000));
    // Every call reads all document-*.log files afresh, so the wait below sees lines written since
    // the last call.
    const auto logs = [&] {
        QString text;
        QDirIterator files(home.filePath(".local/share/Vorn/Logs"), {"document-*.log"}, QDir::Files);
        while (files.hasNext())
            text += readText(files.next());
        return text;
    };
    // The wait only polls, for up to 90 seconds; the EXPECT after it is what fails, and it prints
    // the logs.
    VORN_WAIT_UNTIL(logs().contains("Connected with shop.db"), 90000);
    EXPECT_TRUE(logs().contains("Connected with shop.db")) << logs().toStdString();
    // The program is expected to end with code 0 when terminated.
    vorn.terminate();
    ASSERT_TRUE(vorn.waitForFinished(30000));
    EXPECT_EQ(vorn.exitCode(), 0);
}

} // namespace
