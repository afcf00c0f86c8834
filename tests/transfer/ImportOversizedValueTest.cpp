// A file with a field far larger than the backend's memory takes in one value (200 MB of text, against a
// heap of 512 MB), imported into PostgreSQL: the row is refused in words before the value crosses, naming
// its row, its column and its size, in either road; the rows around it go on, the run ends, and the
// connection is free for the next statement. The file is made by the test: its reading takes a while.
#include "../backend/BackendTestSupport.h"
#include "ImportOwner.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"
#include "transfer/ImportController.h"

#include <QFile>
#include <QRegularExpression>

namespace
{

class ImportOversizedValueTest : public DatabaseTest
{
};

INSTANTIATE_TEST_SUITE_P(Servers, ImportOversizedValueTest, ::testing::Values("PostgreSQL"),
                         [](const auto &info) { return info.param.toStdString(); });

QString firstValue(TestRootClient &root, const QString &sql)
{
    if (!root.execute(sql))
        return root.lastErrorMessage();
    const std::shared_ptr<VornResultset> rows = root.resultset();
    const QString value =
        rows && rows->rowCount() > 0 ? rows->rowValues(1).values().value(0).toString() : QString();
    root.clearResultset();
    return value;
}

} // namespace

TEST_P(ImportOversizedValueTest, AFieldTooLargeForMemoryIsRefusedAndTheConnectionStaysFree)
{
    constexpr int megabytes = 200;
    const std::shared_ptr<TestRootClient> root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vov_rows");
    ASSERT_TRUE(root->run("CREATE TABLE vov_rows (id INTEGER, amount DECIMAL(12,2), label TEXT)"));
    const QString path = folder_.filePath("large.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("id,amount,label\n1,1.5,");
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < megabytes; ++i)
            ASSERT_EQ(file.write(block), block.size());
        file.write("\n2,2.5,after\n");
    }
    ImportOwner owner(root, QStringLiteral("IMPORT_OVERSIZED"));
    ImportController controller(root);
    controller.setDelegate(&owner);
    controller.setImportDelegate(&owner);
    controller.setThreadController(std::make_shared<ThreadController>(startedBackend()));
    controller.setSelectedFilePath(path);
    controller.setSelectedTable(QString(), "vov_rows");
    ASSERT_WAIT_FOR_MS(controller.hadInitialPreview(), 300000);
    for (const bool insertText : {false, true}) {
        SCOPED_TRACE(insertText ? "INSERT text" : "direct");
        controller.importOptions().importToSql = insertText;
        controller.beginImport();
        ASSERT_WAIT_FOR_MS(controller.state() >= ImportController::Completed && !root->reserved(), 300000);
        EXPECT_EQ(controller.state(), ImportController::CompletedWithRefusals)
            << controller.errorMessage().toStdString();
        EXPECT_EQ(controller.rowsImported(), 1);
        EXPECT_EQ(controller.rowsNotImported(), 1);
        const QString log = controller.importResultErrorLog();
        EXPECT_LT(log.size(), 1000) << "the value itself is not logged";
        EXPECT_TRUE(log.contains(QRegularExpression("Row 1\\b.*label.* " + QString::number(megabytes << 20))))
            << log.left(1000).toStdString();
        EXPECT_EQ(insertText, controller.importResultLog().contains("'after'"));
        EXPECT_EQ(firstValue(*root, "SELECT COUNT(*) FROM vov_rows"), "1");
    }
    EXPECT_EQ(firstValue(*root, "SELECT label FROM vov_rows"), "after");
    root->execute("DROP TABLE vov_rows");
}
