// The C++ import through ImportController on PostgreSQL, MariaDB and SQLite: a file read, converted and
// written through the backend, with refused rows, stop on error, cancel and manual commit.
#include "../backend/BackendTestSupport.h"
#include "DatabaseClientRows.h"
#include "ImportOwner.h"
#include "WaitFor.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/ThreadController.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"
#include "connection/ConnectedControllerDelegate.h"
#include "transfer/ImportController.h"
#include "transfer/ImportControllerDelegate.h"
#include "transfer/ImportStatusViewController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace
{

class ImportControllerRunTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        connectController(1);
        testRoot_->execute("DROP TABLE IF EXISTS vti_rows");
        const QString stamp = GetParam() == "MySQL" ? "DATETIME(3)" : "TIMESTAMP";
        ASSERT_TRUE(
            testRoot_->run("CREATE TABLE vti_rows (id INTEGER NOT NULL PRIMARY KEY, amount DECIMAL(12,2), "
                           "label VARCHAR(200), stamp " +
                           stamp + ")"));
    }
    void TearDown() override
    {
        if (!testRoot_)
            return;
        testRoot_->rollback();
        testRoot_->execute("DROP TABLE IF EXISTS vti_rows");
    }

    // The import controller on a root of its own; flags as startNewConnection takes them (1 is
    // auto-commit).
    void connectController(int flags)
    {
        controller_.reset();
        testRoot_ = connectedClient(flags);
        root_ = testRoot_;
        owner_ = std::make_unique<ImportOwner>(root_, QStringLiteral("IMPORT_TEST"));
        controller_ = std::make_unique<ImportController>(root_);
        controller_->setDelegate(owner_.get());
        controller_->setImportDelegate(owner_.get());
        controller_->setThreadController(std::make_shared<ThreadController>(startedBackend()));
    }

    QString writeFile(const QByteArray &content)
    {
        const QString path = folder_.filePath(QStringLiteral("source%1.csv").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Chooses the file and the table and waits for the preview that detects and maps the columns.
    void choose(const QString &path)
    {
        controller_->setSelectedFilePath(path);
        controller_->setSelectedTable(QString(), "vti_rows");
        ASSERT_WAIT_FOR(controller_->hadInitialPreview());
    }

    void runToEnd()
    {
        controller_->beginImport();
        ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);
    }

    QStringList column(const QString &sql) { return column(*testRoot_, sql); }
    // The first column of the rows, read on the root; its cursor is closed, so that it holds no lock.
    static QStringList column(TestRootClient &root, const QString &sql)
    {
        QStringList values;
        if (!root.execute(sql))
            return {root.lastErrorMessage()};
        const std::shared_ptr<VornResultset> rows = root.resultset();
        const int count = rows ? rows->rowCount() : 0;
        for (int i = 1; i <= count; ++i)
            values.append(rows->rowValues(i).values().value(0).toString());
        root.clearResultset();
        return values;
    }

    // The controller's client is the test's own: a result set's rows cross to one client only.
    std::shared_ptr<TestRootClient> testRoot_;
    VornRootClientPtr root_;
    std::unique_ptr<ImportOwner> owner_;
    std::unique_ptr<ImportController> controller_;
    int files_ = 0;
};

VORN_FOR_EVERY_DATABASE(ImportControllerRunTest);

TEST_P(ImportControllerRunTest, DirectImportWritesTypedValuesWithMilliseconds)
{
    choose(writeFile("id,amount,label,stamp\n1,12.50,\"a, b\",2024-03-01 10:20:30.123\n"
                     "2,-3.25,,2024-03-02 11:21:31.456\n"));
    runToEnd();
    EXPECT_EQ(controller_->state(), ImportController::Completed) << controller_->errorMessage().toStdString();
    EXPECT_EQ(controller_->rowsImported(), 2);
    EXPECT_EQ(column("SELECT label FROM vti_rows ORDER BY id"), (QStringList{"a, b", ""}));
    const QStringList amounts = column("SELECT amount FROM vti_rows ORDER BY id");
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_DOUBLE_EQ(amounts[1].toDouble(), -3.25);
    const QStringList stamps = column("SELECT stamp FROM vti_rows ORDER BY id");
    ASSERT_EQ(stamps.size(), 2);
    EXPECT_TRUE(stamps[0].contains("123")) << stamps[0].toStdString();
    EXPECT_TRUE(stamps[1].contains("456")) << stamps[1].toStdString();
}

// Values as users' files hold them keep every character through the bulk path, each row's own and none of
// the row before: codes that look like numbers, long texts, a CR LF inside a quoted field, NULL next to the
// empty text, dates with milliseconds, numbers of many digits and a text that is "\." alone, read back with
// the database's own client, in auto-commit and in manual commit. The rows lie among tens of thousands of
// others, so that they cross first, last and in the middle of the parts and batches rows are written in.
TEST_P(ImportControllerRunTest, ValuesKeepEveryCharacterInEachCommitMode)
{
    const QString longText = QString("long ").repeated(39) + "end!!";
    // Row 9 has fewer fields than the columns, among full rows: the ones it lacks are NULL.
    const QList<QByteArray> valueRows{
        "1,007.50,007,2024-03-01 10:20:30.123\n",
        "2,,\"\",\n",
        "9,3\n",
        "3,9999999999.99," + longText.toUtf8() + ",1999-12-31 23:59:59.999\n",
        "4,-0.01,\"two\r\nlines\",2024-01-01 00:00:00.001\n",
        "5,1,,2024-02-29 12:00:00.457\n",
        "6,0.1,\"say \"\"hi\"\", then\",\n",
        "7,12,\"\xc3\xbcn\xc3\xaf \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\",2024-03-01 00:00:00.001\n",
        "8,2,\\.,2024-03-01 00:00:00.257\n"};
    // Where each value row lies among the others.
    const int places[] = {0, 1, 2000, 2999, 3000, 19999, 20000, 20001, 44999};
    constexpr int fileRows = 45000;
    QByteArray file = "id,amount,label,stamp\n";
    for (int at = 0, next = 0, filler = 1000; at < fileRows; ++at) {
        if (next < valueRows.size() && places[next] == at)
            file += valueRows[next++];
        else
            file += QByteArray::number(filler++) + ",1.5,filler,2024-03-01 10:20:30\n";
    }
    const bool sqlite = GetParam() == "SQLite";
    // SQLite keeps a number of a DECIMAL column as the number, without its scale.
    const QList<QStringList> expected{
        {"1", sqlite ? "7.5" : "7.50", "007", "2024-03-01 10:20:30.123"},
        {"2", DatabaseClient::null, "", DatabaseClient::null},
        {"3", "9999999999.99", longText, "1999-12-31 23:59:59.999"},
        {"4", "-0.01", "two\r\nlines", "2024-01-01 00:00:00.001"},
        {"5", sqlite ? "1" : "1.00", DatabaseClient::null, "2024-02-29 12:00:00.457"},
        {"6", sqlite ? "0.1" : "0.10", "say \"hi\", then", DatabaseClient::null},
        {"7", sqlite ? "12" : "12.00", "\u00fcn\u00ef \u65e5\u672c \U0001F600", "2024-03-01 00:00:00.001"},
        {"8", sqlite ? "2" : "2.00", "\\.", "2024-03-01 00:00:00.257"},
        {"9", sqlite ? "3" : "3.00", DatabaseClient::null, DatabaseClient::null}};
    for (const int flags : {1, 0}) {
        SCOPED_TRACE(flags == 1 ? "auto-commit" : "manual commit");
        if (flags == 0) {
            ASSERT_TRUE(testRoot_->run("DELETE FROM vti_rows"));
            connectController(0);
        }
        choose(writeFile(file));
        runToEnd();
        ASSERT_EQ(controller_->state(), ImportController::Completed)
            << controller_->errorMessage().toStdString() << controller_->importResultErrorLog().toStdString();
        EXPECT_EQ(controller_->rowsImported(), fileRows);
        if (flags == 0) {
            ASSERT_TRUE(controller_->awaitsCommit());
            controller_->commitImportedRows();
            ASSERT_WAIT_FOR_MS(controller_->committed() && !root_->reserved(), 30000);
        }
        EXPECT_EQ(DatabaseClient::rows(
                      target_, "SELECT id, amount, label, stamp FROM vti_rows WHERE id < 1000 ORDER BY id"),
                  expected);
        EXPECT_EQ(DatabaseClient::rows(target_, "SELECT COUNT(*) FROM vti_rows"),
                  (QList<QStringList>{{QString::number(fileRows)}}));
    }
}

TEST_P(ImportControllerRunTest, RefusedRowsAreCountedAndLoggedAndStopOnErrorStops)
{
    // Row 2 repeats a key (the database refuses it), row 3 holds no number in a number column.
    const QString path = writeFile("id,amount,label\n1,1.5,one\n1,2.5,again\n3,lots,three\n4,4.5,four\n");
    choose(path);
    runToEnd();
    EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
    EXPECT_EQ(controller_->errorMessage(), "Some rows were not imported");
    EXPECT_EQ(controller_->rowsImported(), 2);
    EXPECT_EQ(controller_->rowsNotImported(), 2);
    EXPECT_EQ(column("SELECT id FROM vti_rows ORDER BY id"), (QStringList{"1", "4"}));
    EXPECT_TRUE(controller_->importResultErrorLog().contains("lots"))
        << controller_->importResultErrorLog().toStdString();

    ASSERT_TRUE(testRoot_->run("DELETE FROM vti_rows"));
    controller_->importOptions().stopOnError = true;
    runToEnd();
    EXPECT_EQ(controller_->rowsNotImported(), 1);
    EXPECT_EQ(column("SELECT id FROM vti_rows ORDER BY id"), (QStringList{"1"}));
}

// A batch is written in lists of many rows where the database takes them faster: every value lands in
// its own row, the rows after the lists too, and a row the database refuses inside a list is the only
// one refused, named by its row.
TEST_P(ImportControllerRunTest, EveryValueLandsInItsRowAndARefusalInsideAListRefusesOnlyItsRow)
{
    QByteArray file = "id,amount,label,stamp\n";
    QStringList expected;
    for (int id = 1; id <= 300; ++id) {
        // Row 151 repeats the key of row 150; some labels are '' (quoted) or NULL (empty), some stamps
        // midnight or before 1900.
        const int key = id == 151 ? 150 : id;
        const QByteArray label = id % 7 == 0 ? "\"\"" : id % 11 == 0 ? "" : "label " + QByteArray::number(id);
        const QByteArray stamp = id % 5 == 0 ? "1899-12-31 00:00:00" : "2024-03-01 10:20:30.125";
        file += QByteArray::number(key) + ',' + QByteArray::number(id) + ".25," + label + ',' + stamp + '\n';
        if (id != 151)
            expected.append(QStringLiteral("%1|%2|%3")
                                .arg(key)
                                .arg(id)
                                .arg(id % 7 == 0    ? "EMPTY"
                                     : id % 11 == 0 ? "NULL"
                                                    : "label " + QString::number(id)));
    }
    choose(writeFile(file));
    runToEnd();
    EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
    EXPECT_EQ(controller_->rowsImported(), 299);
    EXPECT_EQ(controller_->rowsNotImported(), 1);
    const QString log = controller_->importResultErrorLog();
    EXPECT_TRUE(log.contains("151.25")) << log.toStdString();
    EXPECT_EQ(log.count("--"), 1) << log.toStdString();
    const QString amount = GetParam() == "PostgreSQL" ? "CAST(CAST(amount AS INTEGER) AS TEXT)"
                           : GetParam() == "MySQL"    ? "CAST(FLOOR(amount) AS CHAR)"
                                                      : "CAST(CAST(amount AS INTEGER) AS TEXT)";
    const QString concat =
        GetParam() == "MySQL"
            ? "CONCAT(id, '|', " + amount + ", '|', COALESCE(IF(label = '', 'EMPTY', label), 'NULL'))"
            : "id || '|' || " + amount +
                  " || '|' || COALESCE(CASE WHEN label = '' THEN 'EMPTY' ELSE label END, 'NULL')";
    // Read a hundred rows at a time, as many as the root hands over at once.
    QStringList rows;
    for (int from = 0; from < 300; from += 100)
        rows += column(QStringLiteral("SELECT %1 FROM vti_rows WHERE id > %2 AND id <= %3 ORDER BY id")
                           .arg(concat)
                           .arg(from)
                           .arg(from + 100));
    ASSERT_EQ(rows.size(), expected.size()) << rows.value(0).toStdString();
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]);
    EXPECT_EQ(column("SELECT count(*) FROM vti_rows WHERE stamp < '1900-01-01'"), QStringList{"60"});
}

// The counts shown while a long run imports change at most every 50 ms: the main thread is not kept busy
// with a status for every hundred rows.
TEST_P(ImportControllerRunTest, ALongRunShowsItsCountsAFewTimesASecond)
{
    QByteArray file = "id,amount,label,stamp\n";
    for (int id = 1; id <= 100000; ++id)
        file += QByteArray::number(id) + ",1.5,label,2024-03-01 10:20:30\n";
    choose(writeFile(file));
    const int before = owner_->statusUpdates;
    QElapsedTimer running;
    running.start();
    runToEnd();
    const qint64 elapsed = running.elapsed();
    EXPECT_EQ(controller_->rowsImported(), 100000);
    // One when it starts, one as it ends, and one for every 50 ms in between at the most.
    EXPECT_LE(owner_->statusUpdates - before, elapsed / 50 + 4) << elapsed << " ms";
    EXPECT_GE(owner_->statusUpdates - before, 2);
}

// A long run lets go of no Java object per batch of rows: every object let go makes the bridge ask the
// VM for a full collection, which stops the import's writing for as long as it takes.
TEST_P(ImportControllerRunTest, ALongRunLetsGoOfNoJavaObjectPerBatch)
{
    QByteArray file = "id,amount,label,stamp\n";
    for (int id = 1; id <= 100000; ++id)
        file += QByteArray::number(id) + ",1.5,label,2024-03-01 10:20:30\n";
    choose(writeFile(file));
    const auto released = [] {
        const QoJavaBridge::DereferenceStatistics statistics = startedBackend()->dereferenceStatistics();
        return statistics.deletedReferences + statistics.outstanding;
    };
    const quint64 before = released();
    runToEnd();
    EXPECT_EQ(controller_->rowsImported(), 100000);
    // The rows cross in some thirty batches; preparing and ending the run let go of a few objects.
    EXPECT_LT(released() - before, 15u);
}

// Rows are read ahead of the backend's writes: a row its format refuses (the preview's rows made the
// column a number) still ends a run that stops on errors exactly there, with every row before it
// written and none after, within a portion of rows and across portions.
TEST_P(ImportControllerRunTest, StopOnErrorAtAnUnreadableValueKeepsExactlyTheRowsBefore)
{
    struct Case {
        int rows;
        int refused;
    };
    for (const Case &given : {Case{150, 120}, Case{30000, 12001}}) {
        SCOPED_TRACE(given.rows);
        ASSERT_TRUE(testRoot_->run("DELETE FROM vti_rows"));
        QByteArray content = "id,amount,label\n";
        for (int i = 1; i <= given.rows; ++i)
            content += QByteArray::number(i) + (i == given.refused ? ",lots" : ",1.5") + ",row\n";
        choose(writeFile(content));
        controller_->importOptions().stopOnError = true;
        runToEnd();
        EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
        EXPECT_EQ(controller_->rowsImported(), given.refused - 1);
        EXPECT_EQ(controller_->rowsNotImported(), 1);
        EXPECT_EQ(column("SELECT COUNT(*) FROM vti_rows"), (QStringList{QString::number(given.refused - 1)}));
        EXPECT_EQ(column("SELECT MAX(id) FROM vti_rows"), (QStringList{QString::number(given.refused - 1)}));
        EXPECT_TRUE(controller_->importResultErrorLog().contains("lots"))
            << controller_->importResultErrorLog().toStdString();
    }
}

// The database refuses row 2 while rows 1 to 3 wait in one batch: the run stops there, and row 3, taken
// but never written, is not counted as imported.
TEST_P(ImportControllerRunTest, StopOnErrorCountsOnlyTheRowsWritten)
{
    choose(writeFile("id,amount,label\n1,1.5,one\n1,2.5,again\n3,3.5,three\n"));
    controller_->importOptions().stopOnError = true;
    runToEnd();
    EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
    EXPECT_EQ(column("SELECT id FROM vti_rows ORDER BY id"), (QStringList{"1"}));
    EXPECT_EQ(controller_->rowsImported(), 1);
    EXPECT_EQ(controller_->rowsNotImported(), 1);
}

// The database refuses a row in the middle of a batch, past its first parts (its key repeats an earlier
// row's): the batch is undone whole and written again row by row. Without stop on error that row alone is
// refused, named by its values, and every other row is kept; with it the run keeps exactly the rows before
// it. Read back with the database's own client, in auto-commit and in manual commit.
TEST_P(ImportControllerRunTest, ARowRefusedInTheMiddleOfABatchIsTheOnlyOneRefused)
{
    constexpr int fileRows = 45000;
    constexpr int refused = 25003;
    QByteArray file = "id,amount,label\n";
    for (int i = 1; i <= fileRows; ++i)
        file += i == refused ? "7,77.77,again\n" : QByteArray::number(i) + ",1.5,row\n";
    struct Case {
        bool stopOnError;
        int kept;
    };
    for (const int flags : {1, 0}) {
        for (const Case &c : {Case{false, fileRows - 1}, Case{true, refused - 1}}) {
            SCOPED_TRACE(std::string(flags == 1 ? "auto-commit" : "manual commit") +
                         (c.stopOnError ? ", stop on error" : ""));
            connectController(flags);
            ASSERT_TRUE(testRoot_->run("DELETE FROM vti_rows"));
            if (flags == 0)
                testRoot_->commit();
            choose(writeFile(file));
            controller_->importOptions().stopOnError = c.stopOnError;
            runToEnd();
            EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
            EXPECT_EQ(controller_->rowsImported(), c.kept);
            EXPECT_EQ(controller_->rowsNotImported(), 1);
            const QString log = controller_->importResultErrorLog();
            EXPECT_TRUE(log.contains("77.77")) << log.toStdString();
            // The database's own words for the refusal, not a message of ours.
            EXPECT_TRUE(log.contains("duplicate", Qt::CaseInsensitive) || log.contains("UNIQUE constraint"))
                << log.toStdString();
            EXPECT_EQ(log.count("--"), 1) << log.toStdString();
            if (flags == 0) {
                controller_->commitImportedRows();
                ASSERT_WAIT_FOR_MS(controller_->committed() && !root_->reserved(), 30000);
            }
            EXPECT_EQ(DatabaseClient::rows(target_, "SELECT COUNT(*), MAX(id) FROM vti_rows WHERE id <> 7"),
                      (QList<QStringList>{{QString::number(c.kept - 1),
                                           QString::number(c.stopOnError ? refused - 1 : fileRows)}}));
        }
    }
}

// Several rows refused in one batch, where the batch is written again in ever smaller parts: its first and
// last rows, two side by side, a run of them. Exactly those rows are refused, each once in the database's
// words, and every other row is kept; with stop on error the run keeps exactly the rows before the first.
TEST_P(ImportControllerRunTest, RowsRefusedAnywhereInABatchAreTheOnlyOnesRefused)
{
    constexpr int fileRows = 45000;
    struct Case {
        const char *name;
        int flags;
        bool stopOnError;
        QList<int> refused;
    };
    QList<int> run;
    for (int row = 30001; row <= 30020; ++row)
        run.append(row);
    const Case cases[] = {
        {"a batch's first and last rows", 1, false, {20001, 40000}},
        {"two rows side by side", 1, false, {25003, 25004}},
        {"a run of rows, in manual commit", 0, false, run},
        {"two rows side by side, stop on error", 1, true, {25003, 25004}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connectController(c.flags);
        ASSERT_TRUE(testRoot_->run("DELETE FROM vti_rows"));
        if (c.flags == 0)
            testRoot_->commit();
        QByteArray file = "id,amount,label\n";
        for (int i = 1; i <= fileRows; ++i)
            file += c.refused.contains(i) ? "7,77.77,again\n" : QByteArray::number(i) + ",1.5,row\n";
        choose(writeFile(file));
        controller_->importOptions().stopOnError = c.stopOnError;
        runToEnd();
        const int refused = c.stopOnError ? 1 : int(c.refused.size());
        const int kept = c.stopOnError ? c.refused.first() - 1 : fileRows - refused;
        EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
        EXPECT_EQ(controller_->rowsImported(), kept);
        EXPECT_EQ(controller_->rowsNotImported(), refused);
        const QString log = controller_->importResultErrorLog();
        EXPECT_EQ(log.count("--"), refused) << log.toStdString();
        EXPECT_EQ(log.count("77.77"), refused) << log.toStdString();
        if (c.flags == 0) {
            controller_->commitImportedRows();
            ASSERT_WAIT_FOR_MS(controller_->committed() && !root_->reserved(), 30000);
        }
        // Every row kept is a row of the file's own, none twice.
        EXPECT_EQ(DatabaseClient::rows(target_, "SELECT COUNT(*), COUNT(DISTINCT id), MAX(id) FROM vti_rows "
                                                "WHERE amount = 1.5"),
                  (QList<QStringList>{{QString::number(kept), QString::number(kept),
                                       QString::number(c.stopOnError ? kept : fileRows)}}));
    }
}

TEST_P(ImportControllerRunTest, InsertTextIsGeneratedWithoutWriting)
{
    choose(writeFile("id,amount,label\n7,1.5,it's\n8,,x\n"));
    controller_->importOptions().importToSql = true;
    runToEnd();
    EXPECT_EQ(controller_->state(), ImportController::Completed);
    EXPECT_EQ(controller_->errorMessage(), "Generated SQL statements");
    const QStringList statements = controller_->importResultLog().split(";\n\n", Qt::SkipEmptyParts);
    ASSERT_EQ(statements.size(), 2);
    EXPECT_TRUE(statements[1].contains("null")) << statements[1].toStdString();
    EXPECT_EQ(column("SELECT COUNT(*) FROM vti_rows"), (QStringList{"0"}));
    // The generated text runs as it is.
    for (const QString &statement : statements)
        EXPECT_TRUE(testRoot_->run(statement));
    EXPECT_EQ(column("SELECT label FROM vti_rows ORDER BY id"), (QStringList{"it's", "x"}));
}

TEST_P(ImportControllerRunTest, CancelStopsTheRunAndKeepsWhatWasWritten)
{
    // Enough rows that the run is still going when the cancel comes, however fast the import reads.
    constexpr int rows = 1000000;
    QByteArray content = "id,amount,label\n";
    for (int i = 1; i <= rows; ++i)
        content += QByteArray::number(i) + ",1.25,row\n";
    choose(writeFile(content));
    controller_->beginImport();
    ASSERT_WAIT_FOR_MS(controller_->rowsImported() > 0, 30000);
    controller_->cancelImport();
    ASSERT_WAIT_FOR_MS(!root_->reserved(), 60000);
    EXPECT_EQ(controller_->state(), ImportController::Stopped);
    const qint64 imported = controller_->rowsImported();
    EXPECT_LT(imported, rows);
    EXPECT_EQ(column("SELECT COUNT(*) FROM vti_rows"), (QStringList{QString::number(imported)}));
}

TEST_P(ImportControllerRunTest, PreparingAMissingTableFails)
{
    choose(writeFile("id\n1\n"));
    testRoot_->run("DROP TABLE vti_rows");
    runToEnd();
    EXPECT_EQ(controller_->state(), ImportController::Failed);
    EXPECT_TRUE(controller_->errorMessage().startsWith("Couldn't prepare the import table"));
}

} // namespace

// In manual commit the rows wait in the connection's transaction: the last page says so and commits
// them on request; until then no other connection sees them.
TEST_P(ImportControllerRunTest, ManualCommitRowsWaitForTheCommitOfferedOnTheLastPage)
{
    connectController(0);
    auto other = connectedClient(1);
    choose(writeFile("id,amount,label\n1,1.5,one\n2,2.5,two\n"));
    ImportStatusViewController page;
    page.setImportController(controller_.get());
    // The assistant starts the import as it brings the page up; the page only shows it.
    controller_->beginImport();
    page.updateInterface();
    ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);
    page.updateInterface();
    EXPECT_EQ(controller_->state(), ImportController::Completed);
    EXPECT_EQ(page.statusMessage()->text(),
              "Finished import\nImported rows: 2 (not committed yet)\nErrors: 0");
    EXPECT_TRUE(page.commitText()->text().contains("not committed yet"))
        << page.commitText()->text().toStdString();
    ASSERT_TRUE(page.commitButton()->isVisibleTo(page.view()));
    ASSERT_TRUE(page.commitButton()->isEnabled());
    EXPECT_EQ(column(*other, "SELECT COUNT(*) FROM vti_rows"), (QStringList{"0"}));

    page.commitButton()->click();
    ASSERT_WAIT_FOR_MS(controller_->committed() && !root_->reserved(), 30000);
    page.updateInterface();
    EXPECT_EQ(page.commitText()->text(), "The imported rows are committed.");
    EXPECT_FALSE(page.commitButton()->isVisibleTo(page.view()));
    EXPECT_EQ(page.statusMessage()->text(), "Finished import\nImported rows: 2\nErrors: 0");
    EXPECT_EQ(column(*other, "SELECT COUNT(*) FROM vti_rows"), (QStringList{"2"}));
}

// A quote never closed swallows the rest of the file: that row is refused, naming its line. A line
// with more fields than the columns read (counted from the first rows) loses its extra fields with a
// warning naming the line; lines are counted as the file has them, a quoted CR LF among them.
TEST_P(ImportControllerRunTest, LinesTheFileCannotGiveWholeAreNamed)
{
    QByteArray extraFields = "id,amount,label\n";
    for (int i = 1; i <= 60; ++i)
        extraFields += QByteArray::number(i) + (i == 5 ? ",1.5,\"two\r\nlines\"\r\n" : ",1.5,row\n");
    extraFields += "61,1.5,row,extra\n";
    struct Case {
        const char *name;
        QByteArray content;
        qint64 state;
        qint64 imported;
        qint64 refused;
        QString named;
    };
    const Case cases[] = {
        {"quote never closed", "id,amount,label\n1,1.5,one\n2,2.5,\"two\n3,3.5,three\n",
         ImportController::CompletedWithRefusals, 1, 1, "Line 3 opens a quote that is never closed"},
        {"more fields than columns", extraFields, ImportController::Completed, 61, 0,
         "Line 63 has more fields than the 3 columns read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testRoot_->run("DELETE FROM vti_rows"));
        choose(writeFile(c.content));
        runToEnd();
        EXPECT_EQ(controller_->state(), c.state);
        EXPECT_EQ(controller_->rowsImported(), c.imported);
        EXPECT_EQ(controller_->rowsNotImported(), c.refused);
        EXPECT_EQ(column("SELECT COUNT(*) FROM vti_rows"), (QStringList{QString::number(c.imported)}));
        EXPECT_TRUE(controller_->importResultErrorLog().contains(c.named))
            << controller_->importResultErrorLog().toStdString();
    }
}

// The grid's result may still read from a cursor on the connection when the import starts (it stays
// shown while the assistant is open): the import reads it to its end first, so that the rows are
// written and kept as with no result open, and the result keeps its rows.
TEST_P(ImportControllerRunTest, AResultStillReadingIsFinishedBeforeTheRowsAreWritten)
{
    auto other = connectedClient(1);
    choose(writeFile("id,amount,label\n1,1.5,one\n2,2.5,two\n"));
    ASSERT_TRUE(
        testRoot_->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                           "SELECT i FROM n"));
    runToEnd();
    EXPECT_EQ(controller_->state(), ImportController::Completed) << controller_->errorMessage().toStdString();
    EXPECT_EQ(controller_->rowsImported(), 2);
    EXPECT_FALSE(controller_->awaitsCommit());
    EXPECT_EQ(column(*other, "SELECT COUNT(*) FROM vti_rows"), (QStringList{"2"}));
    const std::shared_ptr<VornResultset> result = testRoot_->resultset();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rowValues(1000).values().value(0).toString(), "1000") << "the result keeps its rows";
}
