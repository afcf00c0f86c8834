// The import's file reader runs a few portions ahead of the writer on a helper thread of the run's
// task: a bridge failure of the writer ends the run as the runner's task failure, with the reader
// stopped and joined, never the application with it.
#include "FakeVornRootClient.h"

#include "bridge/QoJavaBridgeException.h"
#include "transfer/FileImport.h"
#include "transfer/ImportController.h"
#include "transfer/XLSXUnpackCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace
{

// Takes every table and fails in the bridge at the first rows it is given.
class FailingWriter : public FakeVornImporterClient
{
public:
    bool prepareImport(const QString &, const QString &, const QList<ImportColumnTarget> &) override
    {
        return true;
    }
    void setStopOnError(bool) override {}
    qint64 largestValue() override { return std::numeric_limits<int>::max(); }
    int addRows(ImportRowPacker &) override
    {
        ++addRowsCalls;
        throw QoJavaBridgeException(QStringLiteral("QoJavaBridgeMethodNotFound"),
                                    "Method addRows: not found");
    }

    std::atomic<int> addRowsCalls{0};
};

TEST(FileImportWriterFailure, ABridgeFailureOfTheWriterStopsAndJoinsTheReader)
{
    // Far more portions than the reader may hold ahead, so that it waits at a full queue when the
    // writer fails.
    QTemporaryDir folder;
    const QString path = folder.filePath("many.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray rows = "id,label\n";
    for (int i = 1; i <= 200000; ++i)
        rows += QByteArray::number(i) + ",row " + QByteArray::number(i) + '\n';
    file.write(rows);
    file.close();

    const auto cache = std::make_shared<XLSXUnpackCache>();
    ImportOptions options;
    options.reset();
    {
        const std::unique_ptr<AbstractImporter> detector =
            FileImport::readerFor("public.plain-text", options, path, cache);
        detector->autoDetect();
        options = detector->importOptions();
    }
    ASSERT_EQ(options.import_columns.size(), 2);
    for (const ImportColumnPtr &column : options.import_columns) {
        column->enabled = true;
        column->map_to = column->column_name;
    }

    auto root = std::make_shared<FakeVornRootClient>();
    auto writer = std::make_shared<FailingWriter>();
    root->importerClient = writer;
    FileImport run;
    run.importOptions = options;
    run.format = "public.plain-text";
    run.filePath = path;
    run.unpackCache = cache;
    run.schema = "main";
    run.table = "many";
    run.root = root;
    run.counters = std::make_shared<FileImport::Counters>();
    run.progress = [] {};
    EXPECT_THROW(run.perform(), QoJavaBridgeException);
    EXPECT_EQ(writer->addRowsCalls.load(), 1);
    EXPECT_EQ(run.counters->rowsImported.load(), 0);
}

} // namespace
