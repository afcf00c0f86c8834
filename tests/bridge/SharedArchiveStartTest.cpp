// The VM starts and the backend works whatever became of the build's class-data-sharing archive:
// missing, older than a jar, dumped for another class path, cut short or not an archive at all. Only a
// sound one maps the backend's classes. Each start needs a process of its own (one VM per process):
// the test runs itself again per case, with a bundle that holds that case's archive beside the build's
// jars, and reads which classes the VM mapped from the class-loading log the child had it write.
#include "bridge/QoJavaBridge.h"
#include "bridge/SharedClassArchive.h"
#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace
{
const char *childBundleVariable = "VORN_ARCHIVE_START_BUNDLE";
const char *childOtherClassPathVariable = "VORN_ARCHIVE_START_OTHER_CLASS_PATH";
const QString libraryFolder = QStringLiteral("lib");
// Classes of the backend and of the SQLite driver, which a sound archive holds: a start-up connects, and
// the user's first table and statement read their rows (as editable ones, and plainly).
const char *const mappedWhenSound[] = {
    "nl.dalmerik.vorn.VornRoot",           "nl.dalmerik.vorn.VornBrowser",
    "org.sqlite.SQLiteConnection",         "nl.dalmerik.vorn.rows.EncodedRows",
    "nl.dalmerik.vorn.values.ValueReader", "nl.dalmerik.vorn.editing.RowEditor"};

Bundle buildTree()
{
    return Bundle(qEnvironmentVariable("VORN_BUILD_DIR"));
}

QString buildArchive()
{
    return buildTree().pathForResource(QStringLiteral("java/") + QLatin1String(SharedClassArchive::fileName));
}

// The build's configuration with the jars where the build keeps them (the archive holds their paths),
// the archive looked for in the bundle's own folder and the class loading logged to a file there. The
// other class path lists the product jar last instead of first.
QVariantMap childConfiguration(const QString &bundlePath, bool otherClassPath)
{
    const Bundle build = buildTree();
    QVariantMap info = build.infoDictionary();
    QVariantMap bridge = info.value("QoJavaBridge").toMap();
    const QString buildLibraries = build.bundlePath() + '/' + bridge.value("LibraryPath").toString();
    QVariantList libraries;
    for (const QVariant &entry : bridge.value("Libraries").toList())
        libraries << (QDir::isAbsolutePath(entry.toString()) ? entry.toString()
                                                             : buildLibraries + '/' + entry.toString());
    if (otherClassPath)
        libraries.append(libraries.takeFirst());
    bridge.insert("Libraries", libraries);
    bridge.insert("LibraryPath", libraryFolder);
    bridge.insert("JavaOptions", bridge.value("JavaOptions").toString() +
                                     " -Xlog:class+load=info:file=" + bundlePath + "/classes.log");
    info.insert("QoJavaBridge", bridge);
    return info;
}

struct Case {
    const char *name;
    // Puts the case's archive at the path given; the jars are the build's.
    std::function<bool(const QString &archive)> prepare;
    bool otherClassPath;
    bool mapsBackendClasses;
};

bool copyOfTheBuildsArchive(const QString &archive)
{
    return QFile::copy(buildArchive(), archive);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const Case cases[] = {
    {"missing", [](const QString &) { return true; }, false, false},
    {"sound", copyOfTheBuildsArchive, false, true},
    {"older than a jar of the class path",
     [](const QString &archive) {
         QFile copy(archive);
         return copyOfTheBuildsArchive(archive) && copy.open(QIODevice::ReadWrite) &&
                copy.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)),
                                 QFileDevice::FileModificationTime);
     },
     false, false},
    // Young enough to be offered, so the VM itself refuses it.
    {"dumped for another class path", copyOfTheBuildsArchive, true, false},
    {"cut short",
     [](const QString &archive) {
         QFile build(buildArchive());
         return build.open(QIODevice::ReadOnly) && writeBytes(archive, build.read(64 * 1024));
     },
     false, false},
    {"not an archive",
     [](const QString &archive) {
         QByteArray noise(256 * 1024, '\0');
         QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()),
                                               noise.size() / int(sizeof(quint32)));
         return writeBytes(archive, noise);
     },
     false, false},
};

// Runs this test binary's child test with the bundle; whether it passed, its output in the log.
bool startChild(const QString &bundlePath, bool otherClassPath, QString *output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childBundleVariable, bundlePath);
    environment.insert(childOtherClassPathVariable, otherClassPath ? "1" : "0");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SharedArchiveStartChild.StartsTheVmAndUsesTheBackend"});
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    *output = QString::fromLocal8Bit(child.readAll());
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
} // namespace

// The child: the shared bridge from the bundle the parent prepared.
TEST(SharedArchiveStartChild, StartsTheVmAndUsesTheBackend)
{
    const QString bundlePath = qEnvironmentVariable(childBundleVariable);
    if (bundlePath.isEmpty())
        GTEST_SKIP() << "runs as a child of SharedArchiveStart only";
    QoJavaBridge::setSharedConfiguration(
        childConfiguration(bundlePath, qEnvironmentVariable(childOtherClassPathVariable) == "1"), bundlePath);
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    ASSERT_TRUE(bridge->hasVirtualMachine());
    const QoJavaObjectPtr root = bridge->instanceOfObject("nl/dalmerik/vorn/VornRoot");
    ASSERT_TRUE(root);
    for (const char *name : mappedWhenSound)
        EXPECT_NE(
            bridge->findClassReference(QString::fromLatin1(name).replace('.', '/'), bridge->environment()),
            nullptr)
            << name;
}

TEST(SharedArchiveStart, TheVmStartsWhateverBecameOfTheArchiveAndMapsOnlyASoundOne)
{
    ASSERT_TRUE(QFile::exists(buildArchive())) << "the build dumps the archive";
    for (const Case &archiveCase : cases) {
        SCOPED_TRACE(archiveCase.name);
        QTemporaryDir bundle;
        ASSERT_TRUE(bundle.isValid());
        ASSERT_TRUE(QDir(bundle.path()).mkpath(libraryFolder));
        ASSERT_TRUE(archiveCase.prepare(bundle.filePath(libraryFolder + '/' + SharedClassArchive::fileName)));
        QString output;
        EXPECT_TRUE(startChild(bundle.path(), archiveCase.otherClassPath, &output)) << output.toStdString();
        QFile log(bundle.filePath("classes.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray classes = log.readAll();
        for (const char *name : mappedWhenSound) {
            ASSERT_TRUE(classes.contains(QByteArray(name) + " source:"))
                << name << " in the class-loading log";
            EXPECT_EQ(classes.contains(QByteArray(name) + " source: shared objects file"),
                      archiveCase.mapsBackendClasses)
                << name;
        }
    }
}
