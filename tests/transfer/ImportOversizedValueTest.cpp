// A file with a field far larger than the backend's memory takes in one value (the 200 MB field of the
// reported file, made here just over the backend's own limit, which it tells), imported into PostgreSQL
// and SQLite: the row is refused in words before the value crosses, naming the line of the file where its
// record starts (records with quoted line breaks span lines), its column and its size, in either road;
// the rows around it go on, the run ends, and the connection is free for the next statement.
#include "../backend/BackendTestSupport.h"
#include "ImportOwner.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "client/VornImporterClient.h"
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

INSTANTIATE_TEST_SUITE_P(Servers, ImportOversizedValueTest, ::testing::Values("PostgreSQL", "SQLite"),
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

TEST_P(ImportOversizedValueTest, AFieldTooLargeForMemoryIsRefusedWithItsLineAndTheConnectionStaysFree)
{
    const std::shared_ptr<TestRootClient> root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vov_rows");
    ASSERT_TRUE(root->run("CREATE TABLE vov_rows (id INTEGER, amount DECIMAL(12,2), label TEXT)"));
    const qint64 largest = root->importer()->largestValue();
    ASSERT_GT(largest, 0);
    // CR LF line ends, a record whose quoted label spans two lines, an oversized quoted label that spans
    // two lines itself, and an oversized label without quotes: the refusals name lines 4 and 7.
    const QString path = folder_.filePath("large.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray half(largest / 2 + 1, 'x');
        file.write("id,amount,label\r\n1,1.5,\"first\r\nsecond\"\r\n");
        file.write("2,2.5,\"" + half + "\r\n" + half + "\"\r\n");
        file.write("3,3.5,between\r\n");
        file.write("4,4.5," + half + half + "\r\n");
        file.write("5,5.5,after\r\n");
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
        ASSERT_TRUE(root->run("DELETE FROM vov_rows"));
        controller.importOptions().importToSql = insertText;
        controller.beginImport();
        ASSERT_WAIT_FOR_MS(controller.state() >= ImportController::Completed && !root->reserved(), 300000);
        EXPECT_EQ(controller.state(), ImportController::CompletedWithRefusals)
            << controller.errorMessage().toStdString();
        EXPECT_EQ(controller.rowsImported(), 3);
        EXPECT_EQ(controller.rowsNotImported(), 2);
        const QString log = controller.importResultErrorLog();
        EXPECT_LT(log.size(), 2000) << "the value itself is not logged";
        const qint64 half = largest / 2 + 1;
        const struct {
            const char *line;
            qint64 characters;
        } refusals[] = {{"4", 2 * half + 2}, {"7", 2 * half}};
        for (const auto &refusal : refusals) {
            const QString said = QStringLiteral("Line %1: the value of column label has %2 characters")
                                     .arg(refusal.line)
                                     .arg(refusal.characters);
            EXPECT_TRUE(log.contains(said)) << said.toStdString() << "\n" << log.left(2000).toStdString();
        }
        EXPECT_EQ(insertText, controller.importResultLog().contains("'after'"));
        // The connection is free: the next statement runs at once.
        EXPECT_EQ(firstValue(*root, "SELECT COUNT(*) FROM vov_rows"), insertText ? "0" : "3");
        if (!insertText) {
            EXPECT_EQ(firstValue(*root, "SELECT label FROM vov_rows WHERE id = 1"), "first\r\nsecond");
        }
    }
    root->execute("DROP TABLE vov_rows");
}
