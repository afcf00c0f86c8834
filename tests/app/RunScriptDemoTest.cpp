// The header that scripts/run writes in front of its demo document reads back as Vorn's own, also
// for a database path with characters the header escapes.
#include "settings/ConnectionParameters.h"
#include "settings/DocumentHelper.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{

QString scriptHeader(const QString &databasePath)
{
    const QString script = qEnvironmentVariable("VORN_SOURCE_DIR") + "/scripts/run";
    QProcess bash;
    // Only the demo_document_header function is cut out of scripts/run with sed and sourced, so
    // nothing else in the script runs; the script and the database path go in as $0 and $1,
    // keeping the path out of the command text.
    bash.start("bash", {"-c",
                        "source <(sed -n '/^demo_document_header()/,/^}/p' \"$0\") && "
                        "demo_document_header \"$1\"",
                        script, databasePath});
    // EXPECT rather than ASSERT because the helper returns a QString: on a timeout or failing exit
    // it records the failure and still returns whatever output there was.
    EXPECT_TRUE(bash.waitForFinished(10000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    return QString::fromUtf8(bash.readAllStandardOutput());
}

TEST(RunScriptDemoTest, DemoDocumentHeaderReadsBackWithItsSqliteConnection)
{
    const QStringList paths{"/home/me/.local/share/Vorn/Demo/demo.db",
                            "/tmp/odd \"name\" #1 -- a*/b {c}\\d.db"};
    for (const QString &path : paths) {
        QString sql = scriptHeader(path) + "SELECT 1;\n";
        ConnectionParametersPtr parameters;
        std::optional<QVariantMap> arguments;
        std::optional<QVariantMap> options;
        // The header must be taken out of sql in place, since only the statement written after it
        // is expected to remain.
        ASSERT_TRUE(DocumentHelper::obtainStoredSettingsFromSql(sql, parameters, arguments, options))
            << path.toStdString();
        ASSERT_NE(parameters, nullptr);
        EXPECT_EQ(parameters->databaseType(), "SQLite");
        EXPECT_EQ(parameters->database(), path);
        EXPECT_EQ(parameters->autoCommit(), 1u);
        EXPECT_EQ(sql, "SELECT 1;\n");
    }
}

} // namespace
