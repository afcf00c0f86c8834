// Files other programs wrote, imported into a table of text columns on every database: every record of
// the file arrives, as Python's own CSV reader reads it, and the database's own client shows it so.
#include "DatabaseClientRows.h"
#include "ImportTableFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>

using namespace ExportTestSupport;

namespace
{

class ImportEveryRecordTest : public ImportTableFixture
{
protected:
    QString table() const override { return "ier_records"; }
    QString columns() const override
    {
        return "registry VARCHAR(20), assignment VARCHAR(20), organization_name VARCHAR(200), "
               "organization_address VARCHAR(400)";
    }
};

VORN_FOR_EVERY_DATABASE(ImportEveryRecordTest);

QString fixture(const char *name)
{
    return qEnvironmentVariable("VORN_FIXTURES_DIR") + QStringLiteral("/import/") + QString::fromLatin1(name);
}

// The file's records after its header, as Python's csv module reads them; an empty field, which these
// files never quote, is no value.
QList<QStringList> recordsOf(const QString &path)
{
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import csv, json, sys\n"
                                      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                      "    print(json.dumps(list(csv.reader(f))[1:]))\n",
                                      path});
    EXPECT_TRUE(python.waitForFinished(60000));
    QList<QStringList> records;
    for (const QJsonValue &record : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields = record.toVariant().toStringList();
        for (QString &field : fields)
            field = field.isEmpty() ? QString(DatabaseClient::null) : field;
        records.append(fields);
    }
    return records;
}

// Records whose addresses hold quoted commas, so that a line split before its quotes are known looks far
// wider than the header: the header and the records before such a line are records all the same.
TEST_P(ImportEveryRecordTest, EveryRecordOfAFileWithQuotedCommasArrives)
{
    for (const char *file : {"quoted-commas.csv", "oui-head.csv"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(run(*root_, "DELETE FROM ier_records"));
        controller_ = std::make_unique<ImportController>(root_);
        controller_->setDelegate(owner_.get());
        controller_->setImportDelegate(owner_.get());
        controller_->setThreadController(std::make_shared<ThreadController>(startedBackend()));
        importFile(fixture(file));
        QList<QStringList> expected = recordsOf(fixture(file));
        ASSERT_GT(expected.size(), 9);
        EXPECT_EQ(controller_->importOptions().skip_start_rows, 0);
        EXPECT_EQ(controller_->state(), ImportController::Completed)
            << controller_->importResultErrorLog().toStdString();
        EXPECT_EQ(controller_->rowsImported(), expected.size());
        EXPECT_TRUE(controller_->importWarnings().isEmpty())
            << controller_->importWarnings().join('\n').toStdString();
        QList<QStringList> stored = DatabaseClient::rows(
            target_, "SELECT registry, assignment, organization_name, organization_address FROM ier_records");
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored, expected);
    }
}

} // namespace
