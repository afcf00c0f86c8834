// The export controller end to end on a real root: a table to a file (also on another file system),
// to the clipboard, cancelled and refused runs, and the export defaults it keeps.
#include "ExportTestSupport.h"
#include "FileSizeLimit.h"
#include "WaitFor.h"

#include "bridge/ThreadController.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "transfer/ExportController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

using namespace ExportTestSupport;

namespace
{
// Runs the controller against a real root for each database, with a vxp_people table of three rows
// and the export defaults cleared.
class ExportControllerTest : public ExportDatabaseTest
{
protected:
    void SetUp() override
    {
        ExportDatabaseTest::SetUp();
        // When the base skipped or failed there is no root to work on, so nothing else is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Removing both defaults means a value stored by an earlier test cannot change the format
        // chosen or how values are written.
        UserDefaults::standard().removeObjectForKey(PreferenceKey::exportFormat);
        UserDefaults::standard().removeObjectForKey(PreferenceKey::exportCSVValuesAsDisplayed);
        ASSERT_TRUE(run(*root_, "CREATE TABLE vxp_people (id INTEGER, name VARCHAR(40))"));
        // O'Brien's doubled quote is how SQL escapes it in a literal; row 3 has a NULL name.
        ASSERT_TRUE(run(*root_, "INSERT INTO vxp_people VALUES (1, 'Ann'), (2, 'O''Brien'), (3, NULL)"));
        document_.root = root_;
        controller_ = std::make_unique<ExportController>(root_);
        controller_->setDelegate(&document_);
        controller_->setExportDelegate(&document_);
        controller_->setThreadController(threads_);
        // reset() loads the defaults just cleared; it has to come after the delegates and the
        // thread controller are set.
        controller_->reset();
    }
    void TearDown() override
    {
        // SetUp may have returned before making the controller; otherwise the test waits for the
        // worker threads to end before it finishes.
        if (controller_)
            ASSERT_WAIT_FOR_MS(threads_->numberOfRegisteredThreads(true) == 0, 10000);
        if (root_)
            run(*root_, "DROP TABLE IF EXISTS vxp_people");
    }

    BrowserElementPtr people() const
    {
        return std::make_shared<BrowserElement>("vxp_people", QString(), "TABLE", BrowserElement::Table);
    }
    // Chooses the table and the format with plain CSV options, and runs until the rows are written.
    void exportPeople(const QString &format)
    {
        controller_->setSelectedBrowserElement(people());
        controller_->setSelectedFormat(format);
        controller_->exportOptions().doubleQuoteResults = false;
        controller_->exportOptions().stringEncoding = ExportOptions::Utf8;
        // beginExport starts a worker that writes to the temporary file; the states it reports
        // reach the document.
        controller_->beginExport();
        // As the status page does: act on the update that tells of the outcome.
        ASSERT_WAIT_FOR_MS(!document_.states.isEmpty() && document_.states.last() >= ExportStateExported,
                           30000);
    }

    ExportDocument document_;
    std::shared_ptr<ThreadController> threads_ = std::make_shared<ThreadController>(startedBackend());
    std::unique_ptr<ExportController> controller_;
};

// Instantiates every TEST_P below once for each database.
VORN_FOR_EVERY_DATABASE(ExportControllerTest);
} // namespace

TEST_P(ExportControllerTest, ATableGoesToAFileOnAnotherFileSystemReplacingWhatWasThere)
{
    // /dev/shm is a different file system from the temporary folder, so storing the file cannot be
    // a plain rename.
    QTemporaryDir destinationFolder("/dev/shm/vorn-export-test-XXXXXX");
    ASSERT_TRUE(destinationFolder.isValid());
    const QString destination = destinationFolder.filePath("people.csv");
    QFile old(destination);
    // An old file of 4 bytes stands at the destination and must be fully replaced.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old\n") == 4);
    old.close();

    exportPeople("csv");
    ASSERT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
    // All three rows are counted, the one with a NULL name as well.
    EXPECT_EQ(controller_->exportedCount(), 3);
    const QString temporary = controller_->temporaryFile();
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith("vorn-export-"));
    EXPECT_TRUE(temporary.endsWith(".dat"));
    EXPECT_EQ(controller_->exportOptions().columns.size(), 2) << "the table's columns were loaded";

    controller_->setSelectedFileURL(destination);
    // finishExport stores the temporary file at the destination in the background, so the test
    // waits for ExportStateFinished.
    controller_->finishExport();
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateFinished), 10000);
    const QByteArray written = fileBytes(destination);
    EXPECT_TRUE(written.startsWith("id,name\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("2,O'Brien\n"));
    // A header line plus three rows make 4 newlines; nothing of "old" is left.
    EXPECT_EQ(written.count('\n'), 4);
    EXPECT_FALSE(QFile::exists(temporary));
    WAIT_FOR(document_.states.contains(ExportStateFinished));
}

TEST_P(ExportControllerTest, SqlOfATableGoesToTheClipboard)
{
    // exportPeople does not change this option, so the run ends on the clipboard.
    controller_->exportOptions().exportToClipboard = true;
    exportPeople("sql");
    ASSERT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
    controller_->finishExport();
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateFinished), 10000);
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith("insert into vxp_people (id, name) values (")) << text.toStdString();
    EXPECT_TRUE(text.contains("'O''Brien'"));
    // One INSERT statement a line for each of the three rows.
    EXPECT_EQ(text.count('\n'), 3);
}

TEST_P(ExportControllerTest, DecliningTheDestinationCancelsAndDeletesTheRows)
{
    exportPeople("csv");
    ASSERT_EQ(controller_->state(), ExportStateExported);
    const QString temporary = controller_->temporaryFile();
    ASSERT_TRUE(QFile::exists(temporary));
    // Cancelling changes the state and deletes the temporary file before it returns.
    controller_->cancelExport();
    EXPECT_EQ(controller_->state(), ExportStateCancelled);
    EXPECT_FALSE(QFile::exists(temporary));
    controller_->finishExport();
    EXPECT_EQ(controller_->state(), ExportStateCancelled) << "a cancelled run cannot be finished";
}

// The temporary folder is shared with the machine's other users: a run's rows wait there for their
// destination readable by the user alone, and leave it however the run ends, also when nobody finishes
// or cancels it because its controller was reset or went with its document.
TEST_P(ExportControllerTest, ARunsRowsWaitPrivatelyAndLeaveWithTheRun)
{
    // The four ways a run can end: stored in a file, put on the clipboard, dropped by reset(), or
    // dropped by destroying the controller.
    enum class End { ToAFile, ToTheClipboard, ControllerReset, ControllerGone };
    struct Case {
        const char *name;
        const char *format;
        End end;
        bool currentResult = false;
    };
    const Case cases[] = {
        {"CSV stored in a file", "csv", End::ToAFile},
        {"a workbook stored in a file", "xlsx", End::ToAFile},
        {"SQL put on the clipboard", "sql", End::ToTheClipboard},
        {"CSV left waiting when the assistant starts afresh", "csv", End::ControllerReset},
        {"a workbook left waiting when the assistant starts afresh", "xlsx", End::ControllerReset},
        {"the current result left waiting when the assistant starts afresh", "csv", End::ControllerReset,
         true},
        {"SQL left waiting when the document closes", "sql", End::ControllerGone},
    };
    // The read and write bits for group and others; a private file has none of them.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    // With umask 022 a file made with mode 0666 gets 0644 (0666 & ~022), readable by everyone; the
    // temporary file must still come out private. The old mask is put back afterwards.
    const mode_t userMask = ::umask(022);
    QTemporaryDir destinationFolder;
    ASSERT_TRUE(destinationFolder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset controller and an empty list of states.
        controller_->reset();
        document_.states.clear();
        if (c.currentResult) {
            // Running a query makes its result the root's current result set, which the case
            // exports instead of a table.
            ASSERT_TRUE(run(*root_, "SELECT name FROM vxp_people ORDER BY id"));
            controller_->setSelectCurrentResultset(true);
            controller_->setSelectedFormat(c.format);
            controller_->beginExport();
            ASSERT_WAIT_FOR_MS(controller_->state() >= ExportStateExported, 30000);
        } else {
            controller_->exportOptions().exportToClipboard = c.end == End::ToTheClipboard;
            exportPeople(c.format);
        }
        ASSERT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
        const QString temporary = controller_->temporaryFile();
        // Even under umask 022 the temporary file has no group or other bits.
        EXPECT_EQ(QFileInfo(temporary).permissions() & others, QFile::Permissions())
            << temporary.toStdString();
        const QString destination = destinationFolder.filePath(QString("people.") + c.format);
        switch (c.end) {
        case End::ToAFile:
            controller_->setSelectedFileURL(destination);
            // A file end also needs finishExport, like the clipboard end.
            [[fallthrough]];
        case End::ToTheClipboard:
            controller_->finishExport();
            ASSERT_WAIT_FOR_MS(controller_->state() >= ExportStateFinished, 10000);
            ASSERT_EQ(controller_->state(), ExportStateFinished) << controller_->errorMessage().toStdString();
            break;
        case End::ControllerReset:
            controller_->reset();
            break;
        case End::ControllerGone:
            // Destroying the controller leaves nobody to finish or cancel the run.
            controller_.reset();
            break;
        }
        EXPECT_FALSE(QFile::exists(temporary)) << temporary.toStdString();
        // The destination is the user's file: readable as the user's other files are.
        if (c.end == End::ToAFile) {
            // Under umask 022 the destination gets read access for group and others but no write
            // access.
            EXPECT_EQ(QFileInfo(destination).permissions() & others, QFile::ReadGroup | QFile::ReadOther);
        }
    }
    ::umask(userMask);
}

// The document closing while its export is being finished stops nothing the user asked for: the file
// reaches its destination or the text the clipboard, the rows leave the temporary folder, and the end
// is told to nobody.
TEST_P(ExportControllerTest, ADocumentClosedWhileTheExportFinishesStillGetsItsRows)
{
    QTemporaryDir destinationFolder;
    ASSERT_TRUE(destinationFolder.isValid());
    for (const bool clipboard : {false, true}) {
        SCOPED_TRACE(clipboard ? "to the clipboard" : "to a file");
        // A new controller is needed each pass because the previous pass destroyed its own.
        controller_ = std::make_unique<ExportController>(root_);
        controller_->setDelegate(&document_);
        controller_->setExportDelegate(&document_);
        controller_->setThreadController(threads_);
        controller_->reset();
        // The clipboard is cleared, so the wait below sees only the text of this run.
        QGuiApplication::clipboard()->clear();
        controller_->exportOptions().exportToClipboard = clipboard;
        exportPeople("csv");
        ASSERT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
        const QString temporary = controller_->temporaryFile();
        // A destination is set for the clipboard pass too, so the check below can show that
        // nothing was written there.
        const QString destination = destinationFolder.filePath(clipboard ? "unused.csv" : "people.csv");
        controller_->setSelectedFileURL(destination);
        // Clearing the states first means any ExportStateFinished seen later came from this
        // finish.
        document_.states.clear();
        controller_->finishExport();
        // The controller is destroyed right after the finish starts, while the store is still
        // running.
        controller_.reset();

        ASSERT_WAIT_FOR_MS(!QFile::exists(temporary), 10000);
        if (clipboard) {
            ASSERT_WAIT_FOR_MS(!QGuiApplication::clipboard()->text().isEmpty(), 10000);
            EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("2,O'Brien\n"));
            EXPECT_FALSE(QFile::exists(destination));
        } else {
            EXPECT_TRUE(fileBytes(destination).contains("2,O'Brien\n"))
                << fileBytes(destination).toStdString();
        }
        // Queued events are handled before the check, so a late state update would have arrived by
        // then.
        VORN_WAIT_EVENTS_HANDLED();
        EXPECT_FALSE(document_.states.contains(ExportStateFinished)) << "nobody is told of the end";
    }
}

TEST_P(ExportControllerTest, RunsWithoutSourceOrFormatOrRootAreRefusedWithAMessage)
{
    struct Case {
        bool source;
        QString format;
        bool rootBusy;
        QString message;
    };
    // The empty string and "xls" are both refused, because neither is a format the controller
    // offers.
    const Case cases[] = {
        {false, "csv", false, "Choose a table or the current result set to export."},
        {true, "", false, "Choose an export format."},
        {true, "xls", false, "Choose an export format."},
        {true, "csv", true, "Couldn't access the database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        controller_->reset();
        if (c.source)
            controller_->setSelectedBrowserElement(people());
        controller_->setSelectedFormat(c.format);
        if (c.rootBusy) {
            // Held under another name, the root cannot be reserved by the run.
            ASSERT_TRUE(root_->reserveRoot("Someone else"));
        }
        controller_->beginExport();
        if (c.rootBusy)
            root_->releaseReservedRoot();
        // Each refusal happens inside beginExport: the state is already ExportStateError when it
        // returns.
        EXPECT_EQ(controller_->state(), ExportStateError);
        EXPECT_EQ(controller_->errorMessage(), c.message);
        // A refused run starts no worker thread.
        EXPECT_EQ(threads_->numberOfRegisteredThreads(true), 0);
        WAIT_FOR(!document_.states.isEmpty() && document_.states.last() == ExportStateError);
    }
}

TEST_P(ExportControllerTest, FormatsFollowTheSourceAndSettingsBecomeTheDefaults)
{
    // Without a source only XLSX and CSV are offered; choosing the table adds SQL.
    EXPECT_EQ(controller_->supportedFormats(), (QStringList{"xlsx", "csv"}));
    controller_->setSelectedBrowserElement(people());
    EXPECT_EQ(controller_->supportedFormats(), (QStringList{"xlsx", "csv", "sql"}));
    EXPECT_EQ(controller_->exportOptions().sheetName, "vxp_people");

    controller_->setSelectedFormat("sql");
    // The document describes the current result set, which the controller reads when the result
    // set is chosen.
    document_.description = ExtendedResultsetDescription{"SELECT 1", "", "", ""};
    controller_->setSelectCurrentResultset(true);
    EXPECT_FALSE(controller_->selectedBrowserElement());
    // SQL needs a table, so choosing the result set drops the table and sets the format back to
    // XLSX.
    EXPECT_EQ(controller_->selectedFormat(), "xlsx") << "no table is known for SQL";
    EXPECT_EQ(controller_->exportOptions().sheetName, "Export");

    controller_->exportOptions().delimiter = u'§';
    controller_->exportOptions().recordSourceCount = 7;
    controller_->exportOptions().stringEncoding = ExportOptions::WindowsGreek;
    controller_->exportOptions().exportToClipboard = true;
    controller_->setSelectedFormat("xlsx");
    EXPECT_FALSE(controller_->exportOptions().exportToClipboard) << "a workbook is a file";
    controller_->setSelectedFormat("csv");
    // settingsUpdate stores the options as defaults, and reset() then reloads them: CSV, '§', 7
    // and WindowsGreek come back, while the choice of the current result set does not.
    controller_->settingsUpdate();
    controller_->reset();
    EXPECT_EQ(controller_->selectedFormat(), "csv");
    EXPECT_EQ(controller_->exportOptions().delimiter, QChar(u'§'));
    EXPECT_EQ(controller_->exportOptions().recordSourceCount, 7);
    EXPECT_EQ(controller_->exportOptions().stringEncoding, ExportOptions::WindowsGreek);
    EXPECT_FALSE(controller_->selectCurrentResultset());
}

// Writing values as the grid shows them is off until the user chooses it, and then stays chosen (or not)
// for the next export.
TEST_P(ExportControllerTest, WritingValuesAsTheGridShowsThemIsRemembered)
{
    // Off at first, because SetUp removed the stored preference.
    EXPECT_FALSE(controller_->exportOptions().valuesAsDisplayed);
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "cleared");
        controller_->setSelectedFormat("csv");
        controller_->exportOptions().valuesAsDisplayed = chosen;
        controller_->settingsUpdate();
        controller_->reset();
        EXPECT_EQ(controller_->exportOptions().valuesAsDisplayed, chosen);
    }
}

TEST_P(ExportControllerTest, TheCurrentResultIsReadAgainInFull)
{
    // This query's result becomes the current result set: a single column, name, ordered by id.
    ASSERT_TRUE(run(*root_, "SELECT name FROM vxp_people ORDER BY id"));
    controller_->setSelectCurrentResultset(true);
    ASSERT_EQ(controller_->exportOptions().columns.size(), 1);
    controller_->setSelectedFormat("csv");
    controller_->exportOptions().includeHeaders = false;
    controller_->beginExport();
    ASSERT_WAIT_FOR_MS(controller_->state() >= ExportStateExported, 30000);
    ASSERT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
    // Quoting is on by default, so "Ann" and "O'Brien" are quoted, and the NULL name of row 3 is
    // an empty line.
    EXPECT_EQ(fileBytes(controller_->temporaryFile()), "\"Ann\"\n\"O'Brien\"\n\n");
}

// The outcome of a run is told only once the run has let go of the root, so the next run can start
// at once: told earlier, it was refused with "Couldn't access the database". The worker ends before
// the main thread hears anything, as on a busy machine.
TEST_P(ExportControllerTest, AnOutcomeIsToldOnlyOnceTheRootIsFreeAgain)
{
    // One pass with a run that fails and one that succeeds; after each, a second run must start at
    // once.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a run that fails" : "a run that succeeds");
        controller_->reset();
        document_.states.clear();
        // Cleared for each pass; the document sets it if an outcome reaches it while the root is
        // taken.
        document_.outcomeToldWhileRootTaken = false;
        {
            // While this limit exists, writing the temporary file fails; it ends at the closing
            // brace.
            std::optional<FileSizeLimit> full;
            if (fails)
                full.emplace(16);
            controller_->setSelectedBrowserElement(people());
            controller_->setSelectedFormat("csv");
            controller_->beginExport();
            // Seeing the worker start may fail on a busy machine; then the test only shows less.
            VORN_WAIT_HOLDING_EVENTS_UNTIL(threads_->numberOfRegisteredThreads(true) > 0, 2000);
            VORN_WAIT_HOLDING_EVENTS_UNTIL(threads_->numberOfRegisteredThreads(true) == 0, 30000);
        }
        // Only now are the held updates handled.
        ASSERT_WAIT_FOR(!document_.states.isEmpty() && document_.states.last() >= ExportStateExported);
        EXPECT_EQ(controller_->state(), fails ? ExportStateError : ExportStateExported);
        EXPECT_FALSE(document_.outcomeToldWhileRootTaken);

        // A second run right after the outcome must get the root, which shows the first run had
        // let it go.
        controller_->reset();
        document_.states.clear();
        exportPeople("csv");
        EXPECT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
    }
}

// A run that fails, writing the rows or storing them at the destination, leaves no temporary file
// behind and says why.
TEST_P(ExportControllerTest, AFailedRunRemovesItsTemporaryFileAndSaysWhy)
{
    struct Case {
        const char *name;
        bool fullWhileWriting;
        QString destination;
        QString why;
    };
    // One failure while the rows are written, and one when /sys refuses the finished file.
    const Case cases[] = {
        {"the rows cannot be written", true, QString(),
         "The export could not be written in the temporary folder"},
        {"the destination refuses the file", false, "/sys/vorn-people.csv",
         "You don't have permission to write in /sys."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller_->reset();
        document_.states.clear();
        {
            // The limit holds only while the rows are written, not while they are stored.
            std::optional<FileSizeLimit> full;
            if (c.fullWhileWriting)
                full.emplace(16);
            exportPeople("csv");
        }
        // Read after the run, so the file is known in both cases; it must not exist at the end.
        const QString temporary = controller_->temporaryFile();
        // Only the second case gets as far as choosing a destination.
        if (!c.destination.isEmpty()) {
            ASSERT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
            controller_->setSelectedFileURL(c.destination);
            controller_->finishExport();
            ASSERT_WAIT_FOR_MS(controller_->state() >= ExportStateFinished, 10000);
        }
        EXPECT_EQ(controller_->state(), ExportStateError);
        EXPECT_TRUE(controller_->errorMessage().contains(c.why)) << controller_->errorMessage().toStdString();
        EXPECT_FALSE(QFile::exists(temporary)) << temporary.toStdString();
    }
}

// A run counts the records it wrote, also where its last progress report, of a round thousand, reaches
// the main thread after the run has ended (held here as on a busy machine): every format on every database.
TEST_P(ExportControllerTest, EveryFormatCountsTheRecordsItWrote)
{
    // Ten inserts of 439 rows each add ids 4 to 4393; with the first three rows that makes 4393
    // records.
    for (int from = 4; from < 4394; from += 439) {
        QStringList values;
        for (int id = from; id < from + 439; ++id)
            values << QString("(%1, 'x')").arg(id);
        ASSERT_TRUE(run(*root_, "INSERT INTO vxp_people (id, name) VALUES " + values.join(", ")));
    }
    ASSERT_EQ(rowsOf(*root_, "SELECT count(*) FROM vxp_people"), QStringList{"4393"});
    for (const char *format : {"csv", "xlsx", "sql"}) {
        SCOPED_TRACE(format);
        controller_->reset();
        document_.states.clear();
        controller_->setSelectedBrowserElement(people());
        controller_->setSelectedFormat(format);
        controller_->exportOptions().recordSourceCount = 0;
        controller_->beginExport();
        // Seeing the worker start may fail on a busy machine; then the test only shows less.
        VORN_WAIT_HOLDING_EVENTS_UNTIL(threads_->numberOfRegisteredThreads(true) > 0, 2000);
        VORN_WAIT_HOLDING_EVENTS_UNTIL(threads_->numberOfRegisteredThreads(true) == 0, 60000);
        ASSERT_WAIT_FOR_MS(!document_.states.isEmpty() && document_.states.last() >= ExportStateExported,
                           30000);
        ASSERT_EQ(controller_->state(), ExportStateExported) << controller_->errorMessage().toStdString();
        // The count covers every row, including those after the last round thousand.
        EXPECT_EQ(controller_->exportedCount(), 4393);
        // A header line for CSV, one statement a line for SQL.
        if (QByteArray(format) != "xlsx") {
            // CSV has one header line plus 4393 rows, 4394 in all; SQL has one line for each row,
            // 4393.
            EXPECT_EQ(fileBytes(controller_->temporaryFile()).count('\n'),
                      QByteArray(format) == "csv" ? 4394 : 4393);
        }
        // Cancelling deletes this pass's temporary file before the next format runs.
        controller_->cancelExport();
    }
}
