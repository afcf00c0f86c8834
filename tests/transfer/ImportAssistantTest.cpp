// The import assistant's pages over a real root: the steps and buttons, the waiting page, the options
// the pages write, the mapping rules, the converted preview, the status texts, and whole runs from the
// first page into SQLite and PostgreSQL.
#include "DatabaseClientRows.h"
#include "DesktopChild.h"
#include "ExportTestSupport.h"
#include "RootLendingDocument.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"
#include "ZipBuilder.h"

#include "bridge/ThreadController.h"
#include "editor/SQLTextView.h"
#include "kit/AssistantWindowController.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "transfer/ImportColumnMappingTableModel.h"
#include "transfer/ImportColumnMappingViewController.h"
#include "transfer/ImportController.h"
#include "transfer/ImportControllerDelegate.h"
#include "transfer/ImportDetectWait.h"
#include "transfer/ImportEmbeddedPreview.h"
#include "transfer/ImportInitialViewController.h"
#include "transfer/ImportOptionsViewController.h"
#include "transfer/ImportOverviewController.h"
#include "transfer/ImportPlainTextSourceInterpretationViewController.h"
#include "transfer/ImportPreviewCell.h"
#include "transfer/ImportPreviewTableModel.h"
#include "transfer/ImportPreviewViewController.h"
#include "transfer/ImportStatusViewController.h"
#include "transfer/ImportViewController.h"
#include "transfer/ImportViewControllerDelegate.h"
#include "transfer/ImportXLSXSourceInterpretationViewController.h"

#include <QAbstractButton>
#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QWindow>

using namespace ExportTestSupport;

// Gives googletest a printer for QSize, found by argument-dependent lookup because it sits in Qt's
// namespace, so that failed size comparisons print as 900x700 rather than as raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << "x" << size.height();
}
QT_END_NAMESPACE

namespace
{
// Stands in for the document that hosts the assistant: it lends the root, answers the controller's
// and the assistant's delegate calls, and records what they report so that the tests can check it
// afterwards.
class Document : public RootLendingDocument,
                 public ImportControllerDelegate,
                 public ImportViewControllerDelegate
{
public:
    Document() : RootLendingDocument(QStringLiteral("T")) {}

    // Preview and status updates of the controller redraw the assistant; while assistant is null,
    // as after TearDown clears it, they do nothing.
    void importControllerHasUpdatedPreview(ImportController *) override
    {
        if (assistant)
            assistant->update();
    }
    void importControllerStatusUpdated(ImportController *) override
    {
        if (assistant)
            assistant->update();
    }
    // The tables the first page offers come from elements, in list order; connect sets them to
    // via_other and via_people, so the combo box reads Select table, via_other, via_people.
    QList<BrowserElementPtr> importControllerNeedsImportableBrowserElements(ImportController *) override
    {
        return elements;
    }
    void importControllerInsertSqlIntoEditor(ImportController *, const QString &text) override
    {
        inserted = text;
    }
    // Records the outcome the assistant reports when it ends: 1 for success, 0 for failure.
    void importViewControllerFinishedSuccessful(ImportViewController *, bool successful) override
    {
        finished = successful ? 1 : 0;
    }

    QList<BrowserElementPtr> elements;
    // Set by connect and cleared by TearDown; the callbacks above redraw through it only while it
    // is set.
    ImportViewController *assistant = nullptr;
    QString inserted;
    // Stays -1 until the assistant reports an end, so a test can tell "not reported" apart from
    // either outcome.
    int finished = -1;
};

// Fixture over a SQLite root in a temporary folder: each test gets a fresh via_people table, an
// ImportController wired to the document and to a thread controller, and the assistant shown in a
// 900 by 700 window.
class ImportAssistantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With this preference false a moment at midnight keeps its time of day;
        // ImportPreviewCellTest sets it per case instead.
        UserDefaults::standard().setObject(false, PreferenceKey::timestampRoundMidnight);
        connect(sqliteTarget(folder_));
    }
    void TearDown() override
    {
        // The document drops its pointer first: assistant_ is declared after document_ and so
        // destroyed before it, and a late controller update would otherwise redraw a destroyed
        // assistant.
        document_.assistant = nullptr;
        // Waits up to ten seconds until the thread controller reports no registered threads, so no
        // import or preview read outlives the fixture's folder and root.
        ASSERT_WAIT_FOR_MS(threads_->numberOfRegisteredThreads(true) == 0, 10000);
    }

    // Connects to target and builds the objects in dependency order: the table first, then the
    // document's root and tables, the controller with its delegates and threads, and last the
    // assistant bound to that controller.
    void connect(const DatabaseTarget &target)
    {
        root_ = connectedRoot(target);
        ASSERT_TRUE(root_);
        // The drop makes the run repeatable on a server database, where the table outlives the
        // test.
        run(*root_, "DROP TABLE IF EXISTS via_people");
        ASSERT_TRUE(
            run(*root_, "CREATE TABLE via_people (id INTEGER, name VARCHAR(40), amount DECIMAL(10,2))"));
        document_.root = root_;
        document_.elements = {element("via_other"), element("via_people")};
        controller_ = std::make_unique<ImportController>(root_);
        controller_->setDelegate(&document_);
        controller_->setImportDelegate(&document_);
        controller_->setThreadController(threads_);
        controller_->reset();
        assistant_.setImportController(controller_.get());
        assistant_.setDelegate(&document_);
        document_.assistant = &assistant_;
        window_.resize(900, 700);
        window_.show();
    }

    // Tables for the document's element list, each a BrowserElement of type TABLE under the given
    // name.
    static BrowserElementPtr element(const QString &name)
    {
        return std::make_shared<BrowserElement>(name, QString(), "TABLE", BrowserElement::Table);
    }
    QString writeFile(const QByteArray &content)
    {
        // Each call writes a new file, source1.csv, source2.csv and so on, so choosing a file
        // twice in one test always gives the assistant a different path.
        const QString path = folder_.filePath(QStringLiteral("source%1.csv").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The assistant's window controller: the source of the step cells, the buttons and the current
    // page.
    AssistantWindowController &wizard() { return *assistant_.assistantWindowController(); }
    AssistantWindowSubViewController *current() { return wizard().currentViewController(); }
    // The names of the enabled index cells, in order: the steps the user can jump to at this
    // moment.
    QStringList usableSteps()
    {
        QStringList steps;
        for (QAbstractButton *cell : wizard().indexCells()) {
            if (cell->isEnabled())
                steps << cell->text();
        }
        return steps;
    }

    // Starts the assistant, chooses the file and the table "via_people" and waits for the file-format
    // page, whose preview has rows.
    void startWith(const QByteArray &content)
    {
        // The table combo box holds Select table, via_other and via_people, so index 2 below
        // chooses via_people.
        assistant_.startupImportOnWindow(&window_);
        ImportInitialViewController &initial = *assistant_.importInitialViewController();
        initial.updatedSelectedFileUrl(writeFile(content));
        initial.selectTable(2);
        ASSERT_TRUE(wizard().nextButton()->isEnabled());
        wizard().nextButton()->click();
        // The wait covers the detect-wait page shown while the file is first read; only after it
        // does the file-format page carry preview rows.
        ASSERT_WAIT_FOR(current() == assistant_.plainTextPage() && controller_->previewRowCount() > 0);
    }
    // From the file-format page to the status page.
    void goToStatus()
    {
        // Four clicks lead from the file-format page through mapping, options and overview; the
        // fourth, on the overview's Import button, starts the import and shows the status page.
        for (int step = 0; step < 4; ++step) {
            ASSERT_WAIT_FOR(wizard().nextButton()->isEnabled());
            wizard().nextButton()->click();
        }
        ASSERT_EQ(current(), assistant_.importStatusViewController());
    }
    void waitForTheEnd()
    {
        // The import has ended once the status page allows continuing and the root is no longer
        // reserved; this waits up to 30 seconds, then handles pending events so the last status
        // update reaches the page.
        ASSERT_WAIT_FOR_MS(assistant_.importStatusViewController()->canContinue() && !root_->reserved(),
                           30000);
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder_;
    VornRootClientPtr root_;
    Document document_;
    std::shared_ptr<ThreadController> threads_ = std::make_shared<ThreadController>(startedBackend());
    std::unique_ptr<ImportController> controller_;
    ImportViewController assistant_;
    QWidget window_;
    // Counter behind writeFile's numbered file names.
    int files_ = 0;
};
} // namespace

// The file dialog's first filter shows every kind of file the import reads, tab-separated values among
// them; the second shows every file.
TEST(ImportInitialPageTest, TheFileDialogShowsEveryKindOfFileTheImportReads)
{
    const QStringList filters =
        ImportInitialViewController::nameFilters(ImportController::supportedFormats());
    ASSERT_EQ(filters.size(), 2);
    // The greedy group takes everything between the first opening and the last closing parenthesis
    // of the first filter: its space-separated wildcard patterns.
    const QRegularExpressionMatch patterns = QRegularExpression(R"(\((.*)\))").match(filters.first());
    ASSERT_TRUE(patterns.hasMatch()) << filters.first().toStdString();
    // A file name counts as shown when any pattern, turned into an anchored regular expression,
    // matches it whole.
    const auto shown = [&](const QString &file) {
        for (const QString &pattern : patterns.captured(1).split(' '))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                    .match(file)
                    .hasMatch())
                return true;
        return false;
    };
    for (const char *file : {"stops.tsv", "stops.csv", "stops.txt", "stops.xlsx"})
        EXPECT_TRUE(shown(file)) << file;
    EXPECT_FALSE(shown("stops.pdf"));
    EXPECT_EQ(filters.last(), "All files (*)");
}

TEST_F(ImportAssistantTest, StepsFollowTheChoicesAndTheWaitPageGivesWayToTheFilePage)
{
    assistant_.startupImportOnWindow(&window_);
    EXPECT_EQ(wizard().titleField()->text(), "Import Assistant");
    QStringList names;
    for (QAbstractButton *cell : wizard().indexCells())
        names << cell->text();
    EXPECT_EQ(names, (QStringList{"Source and destination", "File format", "Column mapping", "Import options",
                                  "Overview", "Import"}));
    // Before a file and a table are chosen only the first step can be reached, and neither Next
    // nor Previous works.
    EXPECT_EQ(usableSteps(), (QStringList{"Source and destination"}));
    EXPECT_FALSE(wizard().nextButton()->isEnabled());
    EXPECT_FALSE(wizard().previousButton()->isEnabled());
    EXPECT_EQ(wizard().nextButton()->text(), "Next");

    ImportInitialViewController &initial = *assistant_.importInitialViewController();
    // Item 0 is the Select table prompt, followed by the two tables of the document's elements.
    EXPECT_EQ(initial.tables()->itemText(0), "Select table");
    EXPECT_EQ(initial.tables()->count(), 3);
    initial.updatedSelectedFileUrl(writeFile("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n"));
    EXPECT_FALSE(wizard().nextButton()->isEnabled()) << "no table yet";
    initial.selectTable(2);
    EXPECT_TRUE(wizard().nextButton()->isEnabled());
    // Choosing the prompt again empties the target table, which disables Next.
    initial.selectTable(0);
    EXPECT_FALSE(wizard().nextButton()->isEnabled()) << "\"Select table\" clears the target";
    EXPECT_TRUE(controller_->targetTable().isEmpty());
    initial.selectTable(2);
    EXPECT_EQ(controller_->targetTable(), "via_people");

    // A new file: the waiting page stands at the file-format step until the first preview exists.
    initial.updatedSelectedFileUrl(writeFile("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n"));
    wizard().nextButton()->click();
    // Right after the click the wait page is current and Next is disabled, as the new file has not
    // been read yet.
    EXPECT_EQ(current(), assistant_.importDetectWait());
    EXPECT_FALSE(wizard().nextButton()->isEnabled());
    ASSERT_WAIT_FOR(current() == assistant_.plainTextPage());
    ASSERT_WAIT_FOR(wizard().nextButton()->isEnabled());
    // Every step up to Overview can be reached now; Import is not among them.
    EXPECT_EQ(usableSteps(), (QStringList{"Source and destination", "File format", "Column mapping",
                                          "Import options", "Overview"}));

    wizard().nextButton()->click();
    EXPECT_EQ(current(), assistant_.importColumnMappingViewController());
    wizard().nextButton()->click();
    EXPECT_EQ(current(), assistant_.importOptionsViewController());
    wizard().nextButton()->click();
    EXPECT_EQ(current(), assistant_.importOverviewController());
    EXPECT_EQ(wizard().nextButton()->text(), "Import");
    EXPECT_TRUE(wizard().previousButton()->isEnabled());

    // Cancel ends the assistant and reports success to the document, although nothing was
    // imported.
    wizard().cancelButton()->click();
    EXPECT_EQ(document_.finished, 1) << "cancelling reports success";
}

TEST_F(ImportAssistantTest, StatusPageClosesOnlyForwardAndTellsEachOutcome)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    goToStatus();
    ImportStatusViewController &status = *assistant_.importStatusViewController();
    // Once the import has started the user can neither go back nor cancel through the wizard, and
    // the index offers only the Import step.
    EXPECT_FALSE(wizard().previousButton()->isEnabled());
    EXPECT_TRUE(wizard().cancelButton()->isHidden());
    EXPECT_EQ(usableSteps(), (QStringList{"Import"})) << "only the step shown";
    waitForTheEnd();
    EXPECT_EQ(status.statusMessage()->text(), "Finished import\nImported rows: 2\nErrors: 0");
    // A direct import with no refused rows has no log to show, so the result view stays hidden.
    EXPECT_TRUE(status.resultView()->isHidden()) << "nothing to show after a clean direct import";
    EXPECT_FALSE(status.headerText()->isHidden());
    EXPECT_EQ(status.headerText()->text(), "Vorn has imported the data.")
        << "the heading no longer says it imports";
    EXPECT_EQ(wizard().nextButton()->text(), "Close");
    // After the end the status page's own cancel button is disabled and Next reads Close.
    EXPECT_FALSE(status.cancelButton()->isEnabled());
    // Rows are compared as their columns joined by a bar.
    EXPECT_EQ(rowsOf(*root_, "SELECT id, name FROM via_people ORDER BY id"), (QStringList{"1|Ann", "2|Bob"}));
    wizard().nextButton()->click();
    EXPECT_EQ(document_.finished, 1);
}

TEST_F(ImportAssistantTest, TheImportButtonStartsOneImportAndARedrawStartsNone)
{
    startWith("id,name,amount\n1,Ann,1.50\n");
    ImportStatusViewController &status = *assistant_.importStatusViewController();
    // The status page redrawn before it is shown, as an update of the controller may do.
    status.updateInterface();
    assistant_.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller_->state(), ImportController::Idle);
    EXPECT_EQ(document_.reservations.count("Importing"), 0);

    goToStatus();
    waitForTheEnd();
    status.updateInterface();
    assistant_.update();
    // After the Import click and two more redraws exactly one Importing reservation has been made,
    // and the single row is in the table once.
    EXPECT_EQ(document_.reservations.count("Importing"), 1);
    EXPECT_EQ(rowsOf(*root_, "SELECT id, name FROM via_people"), QStringList{"1|Ann"});
}

TEST_F(ImportAssistantTest, RefusedRowsShowTheErrorLogWhichGoesToTheEditor)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    // The second row's number cannot be read once the file changes under the preview.
    QFile file(controller_->selectedFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("id,name,amount\n1,Ann,1.50\n2,Bob,lots\n");
    file.close();
    goToStatus();
    waitForTheEnd();
    ImportStatusViewController &status = *assistant_.importStatusViewController();
    // Ann's row goes in and Bob's is refused, so the status names one imported row and one error.
    EXPECT_EQ(status.statusMessage()->text(), "Finished import with errors\nImported rows: 1\nErrors: 1");
    EXPECT_FALSE(status.resultView()->isHidden());
    EXPECT_TRUE(status.resultText().contains("lots")) << status.resultText().toStdString();
    // The result view shows the controller's error log, and insertIntoEditor hands that same text
    // to the document's editor callback.
    EXPECT_EQ(status.resultText(), controller_->importResultErrorLog());
    status.insertIntoEditor();
    EXPECT_EQ(document_.inserted, controller_->importResultErrorLog());
    // By now the document has been told of a successful end, although one row was refused.
    EXPECT_EQ(document_.finished, 1);
}

TEST_F(ImportAssistantTest, GeneratedStatementsShowAndGoToTheClipboard)
{
    startWith("id,name,amount\n7,Cy,3.00\n");
    wizard().nextButton()->click();
    wizard().nextButton()->click();
    ImportOptionsViewController &options = *assistant_.importOptionsViewController();
    // Execution choice 1 switches the run to generating SQL statements instead of writing to the
    // table.
    options.execution()->button(1)->click();
    EXPECT_TRUE(controller_->importOptions().importToSql);
    EXPECT_FALSE(options.error()->button(1)->isEnabled()) << "the error choice is for direct imports";
    wizard().nextButton()->click();
    EXPECT_EQ(assistant_.importOverviewController()->options()->text(),
              "SQL statements will be generated to be used in the SQL Editor.");
    EXPECT_TRUE(assistant_.importOverviewController()->sourceDestination()->text().endsWith(
        "will be imported into 'via_people'."));
    // The overview's Import runs the generation: the statements appear in the result view, and
    // via_people stays empty.
    wizard().nextButton()->click();
    waitForTheEnd();
    ImportStatusViewController &status = *assistant_.importStatusViewController();
    EXPECT_FALSE(status.resultView()->isHidden());
    EXPECT_TRUE(status.resultText().contains("INSERT")) << status.resultText().toStdString();
    EXPECT_EQ(rowsOf(*root_, "SELECT COUNT(*) FROM via_people"), (QStringList{"0"}));
    // Copy puts the whole result log on the system clipboard, compared here with the controller's
    // own copy.
    status.copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), controller_->importResultLog());
    EXPECT_EQ(document_.finished, 1);
}

TEST_F(ImportAssistantTest, AFailedImportShowsItsMessageAndIsNoSuccess)
{
    startWith("id,name,amount\n1,Ann,1.50\n");
    // Three clicks reach the overview page; the table is dropped only then, so the earlier pages
    // still saw it and the failure comes when the import prepares the table.
    for (int step = 0; step < 3; ++step)
        wizard().nextButton()->click();
    ASSERT_TRUE(run(*root_, "DROP TABLE via_people"));
    wizard().nextButton()->click();
    waitForTheEnd();
    ImportStatusViewController &status = *assistant_.importStatusViewController();
    EXPECT_EQ(controller_->state(), ImportController::Failed);
    EXPECT_TRUE(status.statusMessage()->text().startsWith("Error: Couldn't prepare the import table"))
        << status.statusMessage()->text().toStdString();
    // A progress bar with maximum 0 shows the busy indicator; after the failure it must show a
    // fixed range again.
    EXPECT_FALSE(status.progress()->maximum() == 0) << "the wheel stops";
    EXPECT_EQ(status.headerText()->text(), "Vorn could not import the data.");
    wizard().nextButton()->click();
    // Closing after a failure reports no success to the document.
    EXPECT_EQ(document_.finished, 0);
}

TEST_F(ImportAssistantTest, OptionsAndOverviewPagesWriteAndReadTheOptions)
{
    startWith("id,name,amount\n1,Ann,1.50\n");
    wizard().nextButton()->click();
    wizard().nextButton()->click();
    ImportOptionsViewController &options = *assistant_.importOptionsViewController();
    // Execution choice 0, the direct import, is the default.
    EXPECT_EQ(options.execution()->checkedId(), 0);
    // Error choice 1 makes the importer stop at the first error; choice 0 further down switches
    // back to going on and collecting every error.
    options.error()->button(1)->click();
    EXPECT_TRUE(controller_->importOptions().stopOnError);
    wizard().nextButton()->click();
    ImportOverviewController &overview = *assistant_.importOverviewController();
    EXPECT_EQ(overview.options()->text(),
              "The data will be automatically imported. The importer will stop after the first error.");
    EXPECT_FALSE(overview.format()->text().isEmpty());
    // Going back to the options page and forward again makes the overview read the changed options
    // anew.
    wizard().previousButton()->click();
    options.error()->button(0)->click();
    wizard().nextButton()->click();
    EXPECT_EQ(overview.options()->text(), "The data will be automatically imported. The importer will "
                                          "continue after each error. All errors will be collected.");
    // Only the columns that will be imported show, under their targets.
    ImportPreviewViewController &preview = *assistant_.importPreviewViewController();
    // The preview on this page lists only the three imported columns, and the cell in row 0,
    // column 1 reads the target name with a space on each side.
    EXPECT_EQ(preview.model().columnCount(), 3);
    EXPECT_EQ(preview.model().data(preview.model().index(0, 1), Qt::DisplayRole).toString(), " name ");
    EXPECT_FALSE(preview.sourceSelect()->button(1)->isHidden());
}

TEST_F(ImportAssistantTest, PlainTextPageWritesTheSeparatorAndReloads)
{
    startWith("id|name|amount\n1|Ann|1.50\n");
    ImportPlainTextSourceInterpretationViewController &page = *assistant_.plainTextPage();
    // Each case types a custom separator, clicks one of the four separator buttons and expects the
    // separator the options then hold.
    struct Case {
        int button;
        QString custom;
        QChar separator;
    };
    // Buttons 0 to 2 stand for comma, tab and semicolon; button 3 uses the custom field, of which
    // only the first character counts, so #x gives #.
    const Case cases[] = {{0, "", ','}, {1, "", '\t'},  {2, "", ';'},
                          {3, "", '|'}, {3, "#x", '#'}, {3, "|", '|'}};
    for (const Case &c : cases) {
        page.customSeparator()->setText(c.custom);
        page.separators()->button(c.button)->click();
        EXPECT_EQ(controller_->importOptions().separator, c.separator)
            << c.button << " " << c.custom.toStdString();
        // Each separator change reloads the preview, and the next case waits for that reload to
        // finish.
        ASSERT_WAIT_FOR(controller_->hasPreview());
    }
    // The custom field keeps the last text typed and is enabled while button 3 is chosen; a fixed
    // separator disables it without clearing it.
    EXPECT_EQ(page.customSeparator()->text(), "|");
    EXPECT_TRUE(page.customSeparator()->isEnabled());
    // Changing the separator keeps the three detected columns and their names, so the first row's
    // name still reads Ann.
    EXPECT_EQ(controller_->importOptions().import_columns.size(), 3) << "the separator keeps the columns";
    EXPECT_EQ(controller_->dataRowPreview(0).value("name"), "Ann");
    page.separators()->button(0)->click();
    ASSERT_WAIT_FOR(controller_->hasPreview());
    EXPECT_FALSE(page.customSeparator()->isEnabled());
    EXPECT_EQ(page.customSeparator()->text(), "|");

    // The headers box writes its checked state into content_headers, and quote choice 0 sets a
    // single quote.
    page.headers()->click();
    EXPECT_EQ(controller_->importOptions().content_headers, page.headers()->isChecked());
    page.quote()->button(0)->click();
    EXPECT_EQ(controller_->importOptions().quote, QChar('\''));

    // Fixed width drops the columns and detects the widths again.
    page.columnEncoding()->button(0)->click();
    // Choosing fixed width (button 0) sets fixed_width, fills in detected column widths and shows
    // the fixed-width box in place of the delimiter box, with one list entry per column.
    EXPECT_TRUE(controller_->importOptions().fixed_width);
    ASSERT_WAIT_FOR(controller_->hasPreview());
    EXPECT_FALSE(page.fixedWidthOptions()->isHidden());
    EXPECT_TRUE(page.delimitedOptions()->isHidden());
    EXPECT_FALSE(controller_->importOptions().fixed_width_column_widths.isEmpty());
    EXPECT_EQ(page.fixedColumns()->count(), controller_->importOptions().import_columns.size());
}

TEST_F(ImportAssistantTest, FixedWidthEditorKeepsTheTotalWidth)
{
    // Three runs of ten letters make a first line of 30 characters, the total that the width edits
    // below keep.
    startWith("aaaaaaaaaabbbbbbbbbbcccccccccc\n0123456789012345678901234567890\n");
    ImportPlainTextSourceInterpretationViewController &page = *assistant_.plainTextPage();
    page.columnEncoding()->button(0)->click();
    ASSERT_WAIT_FOR(controller_->hasPreview());
    ImportOptions &options = controller_->importOptions();
    struct Case {
        const char *name;
        QList<int> start;
        int selected;
        std::function<void()> edit;
        QList<int> expected;
    };
    // Each edit keeps the total of 30: widening the middle from 10 to 12 takes 2 from the next
    // column (10, 12, 8); a split halves the selected column (10 into 5 and 5); removing a column
    // gives its width to the one before it, or for the first to the one after; a single column and
    // a column of width 1 stay as they are.
    const Case cases[] = {
        {"widen the middle", {10, 10, 10}, 1, [&] { page.changeFixedColumnWidth(12); }, {10, 12, 8}},
        {"split the middle", {10, 10, 10}, 1, [&] { page.addFixedColumn(); }, {10, 5, 5, 10}},
        {"remove the last", {10, 10, 10}, 2, [&] { page.removeFixedColumn(); }, {10, 20}},
        {"remove the first", {10, 10, 10}, 0, [&] { page.removeFixedColumn(); }, {20, 10}},
        {"one left is kept", {30}, 0, [&] { page.removeFixedColumn(); }, {30}},
        {"width 1 is not split", {29, 1}, 1, [&] { page.addFixedColumn(); }, {29, 1}},
    };
    for (const Case &c : cases) {
        // Each case sets its widths directly and refreshes the page before selecting a column, so
        // no case depends on the one before.
        options.setFixed_width_column_widths(c.start);
        page.updateInterface();
        page.changeSelectedColumn(c.selected);
        c.edit();
        EXPECT_EQ(options.fixed_width_column_widths, c.expected) << c.name;
        ASSERT_WAIT_FOR(controller_->hasPreview());
    }
    options.setFixed_width_column_widths({30});
    page.updateInterface();
    // With one column left the remove button is disabled, matching the one-left case above.
    EXPECT_FALSE(page.fixedRemove()->isEnabled()) << "a single column cannot go";
}

TEST_F(ImportAssistantTest, MappingPageContinuesOnlyWithDistinctFittingTargets)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    wizard().nextButton()->click();
    ImportColumnMappingViewController &page = *assistant_.importColumnMappingViewController();
    ASSERT_EQ(current(), &page);
    ImportOptions &options = controller_->importOptions();
    ASSERT_EQ(options.import_columns.size(), 3);
    ImportColumn &id = *options.import_columns[0];
    ImportColumn &name = *options.import_columns[1];
    ImportColumn &amount = *options.import_columns[2];
    // The detected columns id, name and amount find table columns of the same names, so the page
    // starts able to continue.
    EXPECT_TRUE(page.canContinue()) << "detected and mapped by name";
    // reset gives every column its own name as target again, through setMappingOfColumn, before
    // each case changes one thing.
    const auto reset = [&] {
        for (ImportColumn *column : {&id, &name, &amount})
            ImportOptions::setMappingOfColumn(*column, column->column_name);
    };
    // Where the page cannot go on, it says why, below everything, next to the disabled Next.
    struct Case {
        const char *name;
        std::function<void()> change;
        const char *reason;
    };
    // A number may go into a text column but text may not go into a number column; a disabled
    // column needs no target, and two enabled columns may not share one.
    const Case cases[] = {
        {"all mapped", [] {}, nullptr},
        {"none enabled", [&] { id.enabled = name.enabled = amount.enabled = false; },
         "No column is imported"},
        {"one enabled column unmapped", [&] { amount.map_to.clear(); },
         "Column \"amount\" is imported but has no table column"},
        {"two on one target", [&] { ImportOptions::setMappingOfColumn(amount, "id"); },
         "Columns \"id\" and \"amount\" both go into table column \"id\""},
        {"a number into a text target",
         [&] {
             ImportOptions::setMappingOfColumn(id, "name");
             name.enabled = false;
         },
         nullptr},
        {"a text into a number target",
         [&] {
             ImportOptions::setMappingOfColumn(name, "id");
             id.enabled = false;
         },
         "Column \"name\" is read as text, but table column \"id\" takes numbers"},
        {"a disabled column needs no target",
         [&] {
             amount.enabled = false;
             amount.map_to.clear();
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.change();
        page.updateInterface();
        EXPECT_EQ(page.canContinue(), c.reason == nullptr);
        EXPECT_EQ(wizard().nextButton()->isEnabled(), c.reason == nullptr);
        // The reason label shows exactly when the page is blocked, and its text begins with the
        // reason the case expects.
        EXPECT_EQ(page.blockReasonLabel()->isVisibleTo(page.view()), c.reason != nullptr);
        if (c.reason) {
            EXPECT_TRUE(page.blockReasonLabel()->text().startsWith(QString::fromUtf8(c.reason)))
                << page.blockReasonLabel()->text().toStdString();
        }
    }

    // The second of two on one target shows in red; switching the first off clears its target.
    reset();
    // amount and id both aim at table column id; only the later of them, amount in row 2, is drawn
    // red in target column 2.
    ImportOptions::setMappingOfColumn(amount, "id");
    page.updateInterface();
    const QModelIndex amountTarget = page.model().index(2, 2);
    EXPECT_EQ(page.model().data(amountTarget, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(page.model().data(page.model().index(0, 2), Qt::ForegroundRole).isValid());
    // Unchecking id's box in row 0 clears id's target, so amount alone uses column id and loses
    // the red.
    ASSERT_TRUE(page.model().setData(page.model().index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(id.map_to.isEmpty());
    EXPECT_FALSE(page.model().data(amountTarget, Qt::ForegroundRole).isValid());
}

TEST_F(ImportAssistantTest, MappingPageChangesTypeFormatAndTarget)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    wizard().nextButton()->click();
    ImportColumnMappingViewController &page = *assistant_.importColumnMappingViewController();
    ImportOptions &options = controller_->importOptions();
    // Selecting source column 2 (amount) in the preview selects the same row of the mapping table.
    page.importPreviewViewControllerSelectedColumn(2);
    EXPECT_EQ(page.tableview()->selectionModel()->selectedRows().value(0).row(), 2);
    // The combo box lists target_column_names in order, so the index of name there picks that
    // column as amount's target.
    page.targetColumn()->setCurrentIndex(int(options.target_column_names.indexOf("name")));
    page.changeMapping(page.targetColumn()->currentIndex());
    EXPECT_EQ(options.import_columns[2]->map_to, "name");

    // Date: its formats and "Custom"; a pattern of one's own selects "Custom".
    page.changeType(2);
    // Type 2 is the date type, stored as D; each type change reloads the preview, which is awaited
    // before the page is refreshed.
    ASSERT_WAIT_FOR(controller_->hasPreview());
    page.updateInterface();
    EXPECT_EQ(options.import_columns[2]->input_column_type, "D");
    // The last entry of the format list is Custom, and the custom field is enabled for dates.
    EXPECT_EQ(page.sourceFormat()->itemText(page.sourceFormat()->count() - 1), "Custom");
    EXPECT_TRUE(page.sourceCustomFormat()->isEnabled());
    const QString before = options.import_columns[2]->input_column_format;
    // Picking Custom from the list keeps the current pattern; only typing into the custom field
    // changes it.
    page.changeFormat(page.sourceFormat()->count() - 1);
    EXPECT_EQ(options.import_columns[2]->input_column_format, before) << "choosing Custom changes nothing";
    page.customFormatChanged("yyyy!MM");
    EXPECT_EQ(options.import_columns[2]->input_column_format, "yyyy!MM");
    ASSERT_WAIT_FOR(controller_->hasPreview());
    page.updateInterface();
    // A typed pattern that is not among the offered ones shows as Custom after the refresh, with
    // its text kept in the field.
    EXPECT_EQ(page.sourceFormat()->currentText(), "Custom");
    EXPECT_EQ(page.sourceCustomFormat()->text(), "yyyy!MM");

    // Back to a number.
    page.changeType(1);
    ASSERT_WAIT_FOR(controller_->hasPreview());
    page.updateInterface();
    // Type 1 is the number type, N; leaving dates disables the custom field and empties it.
    EXPECT_EQ(options.import_columns[2]->input_column_type, "N");
    EXPECT_FALSE(page.sourceCustomFormat()->isEnabled());
    EXPECT_TRUE(page.sourceCustomFormat()->text().isEmpty());
}

// A date column read by no pattern, or by one of letters no moment has, would give no value of the
// file: the mapping page says so and does not go on until the pattern reads dates.
TEST_F(ImportAssistantTest, ADatePatternThatReadsNothingKeepsTheImportFromGoingOn)
{
    ASSERT_TRUE(run(*root_, "DROP TABLE IF EXISTS via_days"));
    ASSERT_TRUE(run(*root_, "CREATE TABLE via_days (id INTEGER, born DATE)"));
    document_.elements.append(element("via_days"));
    assistant_.startupImportOnWindow(&window_);
    ImportInitialViewController &initial = *assistant_.importInitialViewController();
    initial.updatedSelectedFileUrl(writeFile("id,born\n1,2001-02-03\n2,1999-12-31\n"));
    // via_days was appended to the tables, which makes it item 3 of the combo box after the
    // prompt, via_other and via_people.
    initial.selectTable(3);
    wizard().nextButton()->click();
    ASSERT_WAIT_FOR(current() == assistant_.plainTextPage() && controller_->previewRowCount() > 0);
    wizard().nextButton()->click();
    ImportColumnMappingViewController &page = *assistant_.importColumnMappingViewController();
    ASSERT_EQ(current(), &page);
    ImportColumn &born = *controller_->importOptions().import_columns[1];
    // born is detected as a date and mapped by name, so only its pattern is left to vary.
    ASSERT_EQ(born.input_column_type, "D");
    ASSERT_EQ(born.map_to, "born");
    page.importPreviewViewControllerSelectedColumn(1);
    // 'day' dd passes: the quoted part is literal text of the pattern and dd still reads a day.
    const struct {
        const char *pattern;
        const char *reason;
    } cases[] = {
        {"", "Column \"born\" is read as dates and times but has no format"},
        {"qq-MM-dd", "Column \"born\" is read as dates and times, but \"qq-MM-dd\" is no pattern"},
        {"'day' dd", nullptr},
        {"yyyy-MM-dd", nullptr},
    };
    // The cases run in order and leave yyyy-MM-dd as born's pattern, the one the import below
    // uses.
    for (const auto &[pattern, reason] : cases) {
        SCOPED_TRACE(pattern);
        page.customFormatChanged(QString::fromUtf8(pattern));
        ASSERT_WAIT_FOR(controller_->hasPreview());
        page.updateInterface();
        EXPECT_EQ(page.canContinue(), reason == nullptr);
        EXPECT_EQ(wizard().nextButton()->isEnabled(), reason == nullptr);
        EXPECT_EQ(page.blockReasonLabel()->isVisibleTo(page.view()), reason != nullptr);
        if (reason) {
            EXPECT_TRUE(page.blockReasonLabel()->text().startsWith(QString::fromUtf8(reason)))
                << page.blockReasonLabel()->text().toStdString();
        }
    }
    // Three clicks lead from the mapping page through options and overview; the third, Import,
    // opens the status page.
    for (int step = 0; step < 3; ++step) {
        ASSERT_WAIT_FOR(wizard().nextButton()->isEnabled());
        wizard().nextButton()->click();
    }
    ASSERT_EQ(current(), assistant_.importStatusViewController());
    waitForTheEnd();
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    const QList<QStringList> expected = {{"1", "2001-02-03"}, {"2", "1999-12-31"}};
    // The rows are read back through DatabaseClient from the SQLite target in the same folder,
    // each row as a list of its column texts.
    EXPECT_EQ(DatabaseClient::rows(sqliteTarget(folder_), "SELECT id, born FROM via_days ORDER BY id"),
              expected);
}

TEST_F(ImportAssistantTest, ConvertedPreviewShowsValuesAsTheColumnsTakeThem)
{
    startWith("id,name,amount\n1,Ann,1.50\n");
    wizard().nextButton()->click();
    ImportPreviewViewController &preview = *assistant_.importPreviewViewController();
    ImportPreviewTableModel &model = preview.model();
    // On the mapping page the preview shows target columns; button 1 of the source choice switches
    // it to the converted view.
    EXPECT_TRUE(model.displayTargetColumns());
    preview.sourceSelect()->button(1)->click();
    ImportOptions &options = controller_->importOptions();
    ImportColumn &amount = *options.import_columns[2];
    // Row 1, column 2 holds amount's first data value, read anew after each reload of the preview.
    const auto cell = [&] { return model.data(model.index(1, 2), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(), "1.50");
    // Type and format changed directly on the column take effect only after reloadPreview.
    amount.input_column_type = "D";
    amount.input_column_format = "yyyy-MM-dd";
    preview.reloadPreview();
    EXPECT_EQ(cell(), "") << "a value the date format refuses is an empty cell";
    amount.input_column_type = "S";
    preview.reloadPreview();
    EXPECT_EQ(cell(), "1.50") << "text stays as read";
    preview.sourceSelect()->button(0)->click();
    amount.input_column_type = "D";
    preview.reloadPreview();
    EXPECT_EQ(cell(), "1.50") << "the source view shows the text as read";
}

TEST(ImportPreviewCellTest, NumbersAndMomentsShowAsTheUserReadsThem)
{
    ImportOptions options;
    options.reset();
    // Moments show in ISO order whatever the user's timestamp pattern, which may read two ways.
    UserDefaults::standard().setObject("d-M-yyyy HH:mm:ss.S", PreferenceKey::cocoaTimestampDataFormat);
    struct Case {
        const char *type;
        const char *format;
        const char *value;
        bool roundMidnight;
        const char *shown;
    };
    // Numbers show in their shortest form (1234.5), scientific formats write the exponent as e+03,
    // unreadable or empty values show nothing; moments show year first, midnight is dropped only
    // with roundMidnight, a time alone gains its seconds, a 12-hour clock turns into 24-hour, and
    // a value that does not fit its pattern shows nothing; text stays as read.
    const Case cases[] = {
        {"N", "(-)12345.00", "1234.5", false, "1234.5"},
        {"N", "(-)12345.00", "abc", false, ""},
        {"N", "(-)12345.00", "", false, ""},
        {"N", "(-) 1.23e45", "1.5e3", false, "1.5e+03"},
        {"D", "yyyy-MM-dd HH:mm:ss", "2024-03-01 00:00:00", true, "2024-03-01"},
        {"D", "yyyy-MM-dd HH:mm:ss", "2024-03-01 00:00:00", false, "2024-03-01 00:00:00"},
        {"D", "yyyy-MM-dd HH:mm:ss", "2024-03-01 10:20:30", true, "2024-03-01 10:20:30"},
        {"D", "yyyy-MM-dd HH:mm:ss.S", "2024-03-01 10:20:30.25", false, "2024-03-01 10:20:30.25"},
        {"D", "dd-MM-yyyy", "03-02-2001", false, "2001-02-03"},
        {"D", "MM/dd/yyyy h:mm a", "02/03/2001 1:05 PM", false, "2001-02-03 13:05:00"},
        {"D", "HH:mm", "07:05", false, "07:05:00"},
        {"D", "yyyy-MM-dd", "01/03/2024", false, ""},
        {"S", "", "as is", false, "as is"},
    };
    for (const Case &c : cases) {
        // Each case sets the midnight preference itself; the last value stays in the user defaults
        // after the loop.
        UserDefaults::standard().setObject(c.roundMidnight, PreferenceKey::timestampRoundMidnight);
        ImportColumn column;
        column.input_column_type = c.type;
        column.input_column_format = c.format;
        EXPECT_EQ(ImportPreviewCell::convertedText(options, column, c.value), c.shown)
            << c.type << " " << c.format << " " << c.value;
    }
}

TEST(ImportPreviewCellTest, NotANumberIsNamed)
{
    // NaN is named in either letter case and under either number format, while an ordinary
    // negative value is kept as written.
    EXPECT_EQ(ImportPreviewCell::numberText("NaN", "(-)12345.00"), "Not a number");
    EXPECT_EQ(ImportPreviewCell::numberText("nan", "(-) 1.23e45"), "Not a number");
    EXPECT_EQ(ImportPreviewCell::numberText("-0.5", "(-)12345.00"), "-0.5");
}

namespace
{
// Runs the same fixture against a PostgreSQL server: SetUp connects to the server instead of
// SQLite, and TearDown drops the table there before the base checks for running threads.
class ImportAssistantPostgresTest : public ImportAssistantTest
{
protected:
    void SetUp() override
    {
        const std::optional<DatabaseTarget> server = serverTarget("PostgreSQL");
        VORN_REQUIRE_SERVER(server, "PostgreSQL");
        connect(*server);
    }
    void TearDown() override
    {
        // The table lives on in the server after the test, unlike the SQLite file in the temporary
        // folder, so it is dropped here.
        if (root_)
            run(*root_, "DROP TABLE IF EXISTS via_people");
        ImportAssistantTest::TearDown();
    }
};
} // namespace

TEST_F(ImportAssistantPostgresTest, ACsvGoesIntoTheTableThroughEveryStep)
{
    // The second row quotes a name that contains the separator and the third has a negative
    // amount; both must arrive unchanged.
    startWith("id,name,amount\n1,Ann,1.50\n2,\"Bob, Jr.\",2.25\n3,Cy,-7.00\n");
    goToStatus();
    waitForTheEnd();
    EXPECT_EQ(assistant_.importStatusViewController()->statusMessage()->text(),
              "Finished import\nImported rows: 3\nErrors: 0");
    EXPECT_EQ(rowsOf(*root_, "SELECT id, name, amount FROM via_people ORDER BY id"),
              (QStringList{"1|Ann|1.50", "2|Bob, Jr.|2.25", "3|Cy|-7.00"}));
    wizard().nextButton()->click();
    EXPECT_EQ(document_.finished, 1);
}

namespace
{
// Files of bus departures with long column and sheet names, and moments that the mapping page offers
// several formats for, as a CSV and as a workbook saved by openpyxl.
class ImportAssistantOneSizeTest : public ImportAssistantTest,
                                   public ::testing::WithParamInterface<const char *>
{
protected:
    // Writes the departures as CSV with CRLF line ends when the parameter is csv; otherwise runs
    // python3 with openpyxl to save a workbook with the data on its first sheet and a second,
    // empty sheet.
    QString departuresFile()
    {
        if (QString(GetParam()) == "csv")
            return writeFile("stop_identifier,stop_name_as_shown_on_the_timetable_of_the_season,"
                             "first_scheduled_departure_timestamp_of_the_day\r\n"
                             "1001,Central Station Platform 4 (towards the university hospital),"
                             "2024-09-02 05:47:00\r\n"
                             "1002,\"Jaarbeursplein, east side\",2024-09-02 05:52:30\r\n");
        const QString path = folder_.filePath("bus_stop_departures_of_the_autumn_timetable.xlsx");
        QProcess python;
        // The script takes the target path as sys.argv[1], the argument after the -c program.
        python.start("/usr/bin/python3", {"-c", R"py(
import datetime, sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Autumn timetable (weekdays)"
sheet.append(["stop_identifier", "stop_name_as_shown_on_the_timetable_of_the_season",
              "first_scheduled_departure_timestamp_of_the_day"])
sheet.append([1001, "Central Station Platform 4 (towards the university hospital)",
              datetime.datetime(2024, 9, 2, 5, 47)])
sheet.append([1002, "Jaarbeursplein, east side", datetime.datetime(2024, 9, 2, 5, 52, 30)])
book.create_sheet("Saturdays, Sundays and public holidays")
book.save(sys.argv[1])
)py",
                                          path});
        // Up to 60 seconds for the script; a non-zero exit prints the script's error output with
        // the failure.
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return path;
    }
};
} // namespace

// The window takes its size once the file has been read, from every page with what it shows of the
// file and the table, and no page changes it afterwards: from the first step to the overview and back,
// the buttons stay where they are. It never shrinks.
TEST_P(ImportAssistantOneSizeTest, TheWindowKeepsItsSizeFromTheReadFileToTheOverviewAndBack)
{
    ASSERT_TRUE(run(*root_, "CREATE TABLE via_departures (stop_identifier INTEGER, "
                            "stop_name_as_shown_on_the_timetable_of_the_season VARCHAR(200), "
                            "first_scheduled_departure_timestamp_of_the_day TIMESTAMP)"));
    document_.elements.append(element("via_departures"));
    assistant_.startupImportOnWindow(&window_);
    const QSize opened = wizard().size();
    ImportInitialViewController &initial = *assistant_.importInitialViewController();
    initial.updatedSelectedFileUrl(departuresFile());
    initial.selectTable(3);
    // Waits, without clicking Next, until the file's first preview exists with rows; the window
    // size after that is the one every page must keep.
    ASSERT_WAIT_FOR(controller_->hadInitialPreview() && controller_->previewRowCount() > 0);
    QCoreApplication::processEvents();
    const QSize read = wizard().size();
    EXPECT_GE(read.width(), opened.width()) << "the window never shrinks";
    EXPECT_GE(read.height(), opened.height()) << "the window never shrinks";
    // fits checks the current page after pending events: the window keeps the size it had once the
    // file was read, and the page is at least as large as its minimum size hint.
    const auto fits = [&] {
        QCoreApplication::processEvents();
        const QWidget *page = current()->view();
        EXPECT_EQ(wizard().size(), read);
        EXPECT_GE(page->width(), page->minimumSizeHint().width());
        EXPECT_GE(page->height(), page->minimumSizeHint().height());
    };
    // Four clicks go from the first page through file format, mapping and options to the overview;
    // four Previous clicks return to the first page.
    for (int step = 1; step < 5; ++step) {
        SCOPED_TRACE(step);
        ASSERT_WAIT_FOR(wizard().nextButton()->isEnabled() && current() != assistant_.importDetectWait());
        wizard().nextButton()->click();
        fits();
    }
    for (int step = 3; step >= 0; --step) {
        SCOPED_TRACE(step);
        wizard().previousButton()->click();
        fits();
    }
}

// Runs the size test once with the CSV file and once with the workbook.
INSTANTIATE_TEST_SUITE_P(Files, ImportAssistantOneSizeTest, ::testing::Values("csv", "xlsx"));

// The window has one size from step to step, large enough for every page, and the user may make it
// larger: the pages follow. The status page shows the counts whole and the refused rows in a box
// with room for several of them.
TEST_F(ImportAssistantTest, TheWindowKeepsOneSizeThatTheUserMayEnlarge)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    // The size on the file-format page, after the file has been read, is the one each of the next
    // three pages must keep.
    const QSize first = wizard().size();
    const auto fits = [&] {
        QCoreApplication::processEvents();
        const QWidget *page = current()->view();
        EXPECT_EQ(wizard().size(), first);
        EXPECT_GE(page->width(), page->minimumSizeHint().width());
        EXPECT_GE(page->height(), page->minimumSizeHint().height());
    };
    fits();
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        wizard().nextButton()->click();
        fits();
    }
    EXPECT_LT(wizard().minimumSize().width(), wizard().maximumSize().width()) << "the window can be resized";

    // The window is grown by 160 by 120 on the overview page; going back to options keeps that
    // size, and the options page takes the same size the overview page had.
    const QSize larger = first + QSize(160, 120);
    wizard().resize(larger);
    QCoreApplication::processEvents();
    const QSize page = current()->view()->size();
    EXPECT_GT(page.width(), 0);
    wizard().previousButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard().size(), larger);
    EXPECT_EQ(current()->view()->size(), page) << "the page before takes the room the user gave";

    // The file is rewritten with five unreadable amounts, so the import, started two clicks later
    // through overview, refuses five of the six rows.
    QFile file(controller_->selectedFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("id,name,amount\n1,Ann,1.50\n2,Bob,x\n3,Cy,y\n4,Di,z\n5,Ed,q\n6,Flo,r\n");
    file.close();
    wizard().nextButton()->click();
    wizard().nextButton()->click();
    ASSERT_EQ(current(), assistant_.importStatusViewController());
    waitForTheEnd();
    QCoreApplication::processEvents();
    // The size the user gave survives the import and the status page.
    EXPECT_EQ(wizard().size(), larger);
    ImportStatusViewController &status = *assistant_.importStatusViewController();
    EXPECT_EQ(status.statusMessage()->text(), "Finished import with errors\nImported rows: 1\nErrors: 5");
    // The status label is at least as tall as its wrapped text needs at its width, so no count is
    // cut off.
    EXPECT_GE(status.statusMessage()->height(),
              status.statusMessage()->heightForWidth(status.statusMessage()->width()))
        << "the counts show whole";
    const int line = status.resultSqlView()->fontMetrics().lineSpacing();
    EXPECT_GE(status.resultSqlView()->height(), 8 * line) << "several refused rows show at once";
}

// What the file cannot give whole is told on its file-format page, above the preview: text beyond
// fixed-width columns, and a workbook that cannot be unpacked.
TEST_F(ImportAssistantTest, TheFileFormatPageTellsWhatTheFileCannotGiveWhole)
{
    startWith("abcdefgh\nijklmnop\n");
    ImportPlainTextSourceInterpretationViewController &page = *assistant_.plainTextPage();
    page.columnEncoding()->button(0)->click();
    ASSERT_WAIT_FOR(controller_->hasPreview());
    ImportOptions &options = controller_->importOptions();
    struct Case {
        QList<int> widths;
        QString told;
    };
    // Widths 3 and 3 cover 6 of the 8 characters, so both lines are reported as cut; widths 4 and
    // 4 cover all 8 and leave no note.
    const Case cases[] = {
        {{3, 3},
         "Lines 1 and 2 are longer than the 6 characters of the columns: the text after them is not "
         "imported."},
        {{4, 4}, QString()},
    };
    for (const Case &c : cases) {
        options.content_headers = false;
        options.setFixed_width_column_widths(c.widths);
        // Options changed directly take effect through reloadWithUpdatedImportOptions; the note
        // follows the reloaded preview.
        controller_->reloadWithUpdatedImportOptions(false);
        ASSERT_WAIT_FOR(controller_->hasPreview());
        EXPECT_EQ(page.previewWarnings()->text(), c.told);
        EXPECT_EQ(page.previewWarnings()->isVisibleTo(page.view()), !c.told.isEmpty());
    }

    const QString workbook = folder_.filePath("hostile.xlsx");
    // 64 << 20 is 64 MiB of spaces wrapped into a sheet; the workbook page shows the reader's note
    // and keeps Next disabled.
    ASSERT_TRUE(ZipBuilder::workbook(ZipBuilder::sheetAround(QByteArray(64 << 20, ' '))).write(workbook));
    // Previous returns to the first page, where the workbook replaces the CSV before Next reads
    // it.
    wizard().previousButton()->click();
    assistant_.importInitialViewController()->updatedSelectedFileUrl(workbook);
    wizard().nextButton()->click();
    ASSERT_WAIT_FOR(current() == assistant_.xlsxPage());
    const QLabel *notes = assistant_.xlsxPage()->readerNotes();
    EXPECT_TRUE(notes->isVisibleTo(assistant_.xlsxPage()->view()));
    EXPECT_TRUE(notes->text().contains("The workbook is too large or damaged"))
        << notes->text().toStdString();
    EXPECT_FALSE(wizard().nextButton()->isEnabled());
}

// Fields the mapping leaves out are the user's choice, not a fault of the file: the mapping page counts
// them, the file-format page has nothing to say of them.
TEST_F(ImportAssistantTest, UnmappedFieldsAreCountedOnTheMappingPageAlone)
{
    // Five fields per line against a table with three matching columns leave notes and extra
    // unmapped; the file-format page stays silent about them.
    startWith("id,name,amount,notes,extra\n1,Ann,1.50,x,y\n2,Bob,2.25,z,w\n");
    EXPECT_EQ(assistant_.plainTextPage()->previewWarnings()->text(), "");
    wizard().nextButton()->click();
    ImportColumnMappingViewController &mapping = *assistant_.importColumnMappingViewController();
    ASSERT_EQ(current(), &mapping);
    EXPECT_EQ(mapping.unmappedNote()->text(), "2 fields of each line are not mapped.");
    EXPECT_TRUE(mapping.unmappedNote()->isVisibleTo(mapping.view()));
    ImportOptions &options = controller_->importOptions();
    options.import_columns[0]->enabled = false;
    mapping.updateInterface();
    // Disabling id adds a third unmapped field; re-enabling it and mapping notes to a target
    // leaves only extra, in the singular wording.
    EXPECT_EQ(mapping.unmappedNote()->text(), "3 fields of each line are not mapped.");
    options.import_columns[0]->enabled = true;
    ImportOptions::setMappingOfColumn(*options.import_columns[3], "other");
    mapping.updateInterface();
    EXPECT_EQ(mapping.unmappedNote()->text(), "1 field of each line is not mapped.");
}

// Return goes to the next step wherever Next is enabled, also with the focus left on the button that
// chose the file: it never opens the file dialog again. Where Next is not enabled it does nothing.
TEST_F(ImportAssistantTest, ReturnGoesToTheNextStepAndNeverChoosesTheFileAgain)
{
    // Offscreen the key goes to the focused button; on the desktop, as the user presses it.
    const bool onDesktop = DesktopChild::isChild();
    // Outside the desktop child the test first runs itself again inside an Xvfb desktop, then
    // carries on offscreen in this process as well, so its body runs once in each setting.
    if (!onDesktop) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
    }
    assistant_.startupImportOnWindow(&window_);
    ImportInitialViewController &initial = *assistant_.importInitialViewController();
    const QString file = writeFile("id,name,amount\n1,Ann,1.50\n");
    int asked = 0;
    // The file chooser is replaced by a lambda that counts its calls and returns the prepared
    // file, so no real dialog opens.
    initial.setFileChooser([&](QWidget *, const QStringList &) {
        ++asked;
        return file;
    });
    // On the desktop the key reaches the window through xdotool, so the window must be mapped and
    // exposed first.
    if (onDesktop)
        ASSERT_WAIT_FOR(wizard().isVisible() && wizard().windowHandle() &&
                        wizard().windowHandle()->isExposed());
    initial.fileButton()->setFocus();
    // pressReturn activates the window titled exactly Import Assistant and sends Return through
    // xdotool on the desktop, or sends the key to the focused file button offscreen; it reports
    // whether xdotool gave a result.
    const auto pressReturn = [&] {
        if (onDesktop)
            return DesktopChild::xdotool({"search", "--name", "^Import Assistant$", "windowactivate",
                                          "--sync", "key", "Return"})
                .has_value();
        QTest::keyClick(initial.fileButton(), Qt::Key_Return);
        return true;
    };

    // With no file and no table Next is disabled, so Return must do nothing at all.
    ASSERT_FALSE(wizard().nextButton()->isEnabled());
    ASSERT_TRUE(pressReturn());
    VORN_WAIT_EVENTS_HANDLED();
    EXPECT_EQ(asked, 0) << "Return opened the file dialog";
    EXPECT_EQ(current(), &initial);

    // A real click on the file button asks the chooser once and sets the file; with the table
    // chosen too, Return must then advance instead of asking again.
    initial.fileButton()->click();
    ASSERT_WAIT_FOR(!controller_->selectedFilePath().isEmpty());
    initial.selectTable(2);
    ASSERT_EQ(asked, 1);
    ASSERT_TRUE(wizard().nextButton()->isEnabled());
    ASSERT_TRUE(pressReturn());
    ASSERT_WAIT_FOR(current() == assistant_.plainTextPage());
    EXPECT_EQ(asked, 1) << "Return chose the file again";
}

// Lines left out before the header are never left out unseen: the file-format page shows them greyed
// above the rows read and counts them, and the import's report counts them again.
TEST_F(ImportAssistantTest, LinesSkippedBeforeTheHeaderAreShownAndReported)
{
    // Two text lines and an empty line come before the header, followed by ten data rows.
    QByteArray file = "Export of the people\ngenerated 2024\n\nid,name,amount,note,extra\n";
    for (int id = 1; id <= 10; ++id)
        file += QByteArray::number(id) + ",Ann,1.50,x,y\n";
    startWith(file);
    EXPECT_EQ(assistant_.plainTextPage()->previewWarnings()->text(), "3 lines skipped before the header.");
    ImportPreviewTableModel &model = assistant_.importPreviewViewController()->model();
    // The preview holds the three skipped lines followed by the ten data rows, 13 in all; skipped
    // rows are labelled Skipped in grey, data rows are numbered from 1 in the default colour.
    ASSERT_EQ(model.rowCount(), 13);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model.headerData(row, Qt::Vertical, Qt::DisplayRole).toString(), "Skipped");
        EXPECT_EQ(model.data(model.index(row, 0), Qt::ForegroundRole).value<QBrush>().color(),
                  QColor(Qt::gray));
    }
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "Export of the people");
    EXPECT_EQ(model.data(model.index(3, 0), Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(model.headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::ForegroundRole).isValid());

    goToStatus();
    waitForTheEnd();
    EXPECT_EQ(rowsOf(*root_, "SELECT count(*) FROM via_people"), QStringList{"10"});
    ImportStatusViewController &status = *assistant_.importStatusViewController();
    // The import still takes all ten rows, but the skipped lines make the run end with warnings
    // and a result log of one comment line.
    EXPECT_EQ(status.statusMessage()->text(), "Finished import with warnings\nImported rows: 10\nErrors: 0");
    EXPECT_FALSE(status.resultView()->isHidden());
    EXPECT_EQ(status.resultText(), "-- 3 lines skipped before the header.\n");
}

// The window's size may change at any moment, also while a page is being put in: every page takes
// the room the window gains at once, from the first page on.
TEST_F(ImportAssistantTest, EveryPageTakesTheRoomTheWindowGainsAtOnce)
{
    // takesTheRoom grows the wizard by gained and expects the current page to grow by exactly as
    // much, with no event handling in between.
    const auto takesTheRoom = [&](const QSize &gained) {
        const QSize page = current()->view()->size();
        wizard().resize(wizard().size() + gained);
        EXPECT_EQ(current()->view()->size(), page + gained);
    };
    assistant_.startupImportOnWindow(&window_);
    // The first page is checked before any file is chosen, then each page after a click: four
    // clicks reach the overview.
    takesTheRoom(QSize(120, 90));
    ImportInitialViewController &initial = *assistant_.importInitialViewController();
    initial.updatedSelectedFileUrl(writeFile("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n"));
    initial.selectTable(2);
    for (int step = 1; step < 5; ++step) {
        SCOPED_TRACE(step);
        ASSERT_WAIT_FOR(wizard().nextButton()->isEnabled() && current() != assistant_.importDetectWait());
        wizard().nextButton()->click();
        takesTheRoom(QSize(20, 10));
    }
}

// The user resizes the assistant through a real window manager, which refuses windows whose size is
// fixed. The first page shows whole from the start, and the page takes all the room the window
// gains.
TEST_F(ImportAssistantTest, OnTheDesktopThePageTakesTheRoomTheWindowGains)
{
    // Outside the desktop child the test reruns itself inside an Xvfb desktop and stops here, so
    // its body runs only under a window manager.
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    assistant_.startupImportOnWindow(&window_);
    ASSERT_WAIT_FOR(wizard().isVisible() && wizard().windowHandle() && wizard().windowHandle()->isExposed());
    const QWidget *first = current()->view();
    // The first page's geometry lies inside its parent's contents rectangle, so nothing of it is
    // cut off from the start.
    EXPECT_TRUE(first->parentWidget()->contentsRect().contains(first->geometry()))
        << "the first page lies whole in its box";

    ImportInitialViewController &initial = *assistant_.importInitialViewController();
    initial.updatedSelectedFileUrl(writeFile("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n"));
    initial.selectTable(2);
    wizard().nextButton()->click();
    ASSERT_WAIT_FOR(current() == assistant_.plainTextPage() && controller_->previewRowCount() > 0);
    const QSize page = current()->view()->size();
    const QSize asked = wizard().size() + QSize(200, 150);
    // xdotool resizes every window titled Import Assistant to 200 by 150 more; the window manager
    // must grant it, and the page must grow by the same amount.
    ASSERT_TRUE(DesktopChild::xdotool({"search", "--name", "^Import Assistant$", "windowsize", "%@",
                                       QString::number(asked.width()), QString::number(asked.height())}));
    ASSERT_WAIT_FOR_EQ(wizard().size(), asked);
    ASSERT_WAIT_FOR_EQ(current()->view()->size(), page + QSize(200, 150));
}

// The notes a file-format page shows above its preview come and go as the user changes the options,
// and the preview is read again; neither changes the page's size hints, so the window keeps its size
// and its buttons their place, also at the smallest size the user may give it.
TEST_F(ImportAssistantTest, TheFileFormatNotesNeverChangeTheWindowsSize)
{
    // skipEmptyStart sets how many leading lines are skipped; 1 or 2 brings up a note above the
    // preview, 0 removes it.
    startWith("Export of the people\ngenerated 2024\nid,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    ImportPlainTextSourceInterpretationViewController &page = *assistant_.plainTextPage();
    wizard().resize(wizard().minimumSize());
    const QWidget *view = page.view();
    const auto showsNote = [&](int skipped, const QString &note) {
        SCOPED_TRACE(skipped);
        page.skipEmptyStart()->setValue(skipped);
        ASSERT_WAIT_FOR(controller_->hasPreview() && page.previewWarnings()->text() == note);
        QCoreApplication::processEvents();
    };
    showsNote(0, QString());
    // Window size, page hints and Next's place are taken with no note shown, at the window's
    // minimum size, and must hold after each change.
    const QSize window = wizard().size();
    const QSize hint = view->sizeHint();
    const QSize minimum = view->minimumSizeHint();
    const QRect next = wizard().nextButton()->geometry();
    for (const auto &[skipped, note] :
         std::initializer_list<std::pair<int, QString>>{{2, "2 lines skipped before the header."},
                                                        {0, QString()},
                                                        {1, "1 line skipped before the header."}}) {
        showsNote(skipped, note);
        EXPECT_EQ(wizard().size(), window);
        EXPECT_EQ(view->sizeHint(), hint);
        EXPECT_EQ(view->minimumSizeHint(), minimum);
        EXPECT_EQ(wizard().nextButton()->geometry(), next);
        const QHeaderView *rows = assistant_.importPreviewViewController()->tablePreview()->verticalHeader();
        EXPECT_GE(rows->width(), rows->sizeHint().width()) << "the rows' header shows \"Skipped\" whole";
    }
}

// The mapping page's notes, on fields left unmapped and on why Next is disabled, come and go with the
// mapping; they never change the page's size hints or the window's size either, at its smallest too.
TEST_F(ImportAssistantTest, TheMappingNotesNeverChangeTheWindowsSize)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    wizard().nextButton()->click();
    // The checks run at the window's smallest size, with both notes hidden at the start.
    wizard().resize(wizard().minimumSize());
    ImportColumnMappingViewController &mapping = *assistant_.importColumnMappingViewController();
    ASSERT_EQ(current(), &mapping);
    QCoreApplication::processEvents();
    ASSERT_FALSE(mapping.unmappedNote()->isVisibleTo(mapping.view()));
    ASSERT_FALSE(mapping.blockReasonLabel()->isVisibleTo(mapping.view()));
    const QWidget *view = mapping.view();
    const QSize window = wizard().size();
    const QSize hint = view->sizeHint();
    const QSize minimum = view->minimumSizeHint();
    const QRect next = wizard().nextButton()->geometry();
    ImportColumn &id = *controller_->importOptions().import_columns[0];
    ImportColumn &name = *controller_->importOptions().import_columns[1];
    struct Case {
        const char *state;
        std::function<void()> change;
        bool unmapped;
        bool blocked;
    };
    // The cases run in order, each building on the last: switching id off shows the unmapped note,
    // two fields on one column blocks Next, both together show both notes, and restoring the
    // mapping hides both.
    const Case cases[] = {
        {"a field switched off", [&] { id.enabled = false; }, true, false},
        {"two fields into one column",
         [&] {
             id.enabled = true;
             ImportOptions::setMappingOfColumn(name, "id");
         },
         false, true},
        {"both", [&] { id.enabled = false; }, true, true},
        {"neither",
         [&] {
             id.enabled = true;
             ImportOptions::setMappingOfColumn(name, "name");
         },
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        c.change();
        mapping.updateInterface();
        QCoreApplication::processEvents();
        EXPECT_EQ(mapping.unmappedNote()->isVisibleTo(view), c.unmapped);
        EXPECT_EQ(mapping.blockReasonLabel()->isVisibleTo(view), c.blocked);
        EXPECT_EQ(wizard().size(), window);
        EXPECT_EQ(view->sizeHint(), hint);
        EXPECT_EQ(view->minimumSizeHint(), minimum);
        EXPECT_EQ(wizard().nextButton()->geometry(), next);
    }
}

// The window's smallest size holds every page, the preview included: made as small as it goes on one
// page, it keeps its size as the user steps through the others and back, whichever page he starts on.
TEST_F(ImportAssistantTest, StepsBetweenPagesNeverChangeTheWindowsSmallestSize)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    // stepAndBack shrinks the window to its minimum on the current page, steps forward and back,
    // and expects neither the size nor the minimum size to change either way.
    const auto stepAndBack = [&](const char *from) {
        SCOPED_TRACE(from);
        wizard().resize(wizard().minimumSize());
        QCoreApplication::processEvents();
        const QSize window = wizard().size();
        const QSize minimum = wizard().minimumSize();
        AssistantWindowSubViewController *start = current();
        wizard().nextButton()->click();
        ASSERT_NE(current(), start);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard().size(), window);
        EXPECT_EQ(wizard().minimumSize(), minimum);
        wizard().previousButton()->click();
        ASSERT_EQ(current(), start);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard().size(), window);
        EXPECT_EQ(wizard().minimumSize(), minimum);
    };
    stepAndBack("the file-format page");
    // One click moves from the file-format page to the mapping page for the second round.
    wizard().nextButton()->click();
    stepAndBack("the mapping page");
}

// Switching between fixed width and delimited columns swaps the page's option boxes; the window keeps
// its size, and the buttons their place, both ways and more than once, also at its smallest.
TEST_F(ImportAssistantTest, SwitchingTheColumnKindNeverChangesTheWindowsSize)
{
    startWith("id,name,amount\n1,Ann,1.50\n2,Bob,2.25\n");
    ImportPlainTextSourceInterpretationViewController &page = *assistant_.plainTextPage();
    wizard().resize(wizard().minimumSize());
    QCoreApplication::processEvents();
    const QSize window = wizard().size();
    const QRect next = wizard().nextButton()->geometry();
    // Fixed width is button 0 and Delimited button 1; each kind is chosen twice, each time waiting
    // for a preview with rows before size and Next's place are checked.
    for (const char *kind : {"Fixed width", "Delimited", "Fixed width", "Delimited"}) {
        SCOPED_TRACE(kind);
        QAbstractButton *choice = page.columnEncoding()->button(kind == QString("Fixed width") ? 0 : 1);
        ASSERT_EQ(choice->text(), kind);
        choice->click();
        ASSERT_WAIT_FOR(controller_->hasPreview() && controller_->previewRowCount() > 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(page.fixedWidthOptions()->isVisibleTo(page.view()),
                  choice == page.columnEncoding()->button(0));
        EXPECT_EQ(wizard().size(), window);
        EXPECT_EQ(wizard().nextButton()->geometry(), next);
    }
}

// Every note of the assistant's pages, the longest it gets included, keeps to the room its page keeps
// for it: the page's size hints are those without the note, and a note longer than its room scrolls
// within it, whole.
TEST_F(ImportAssistantTest, EveryNoteKeepsToItsRoomAndScrollsWhenLonger)
{
    assistant_.startupImportOnWindow(&window_);
    ImportColumnMappingViewController &mapping = *assistant_.importColumnMappingViewController();
    const struct {
        const char *name;
        QWidget *page;
        QLabel *note;
    } notes[] = {
        {"text file's reader", assistant_.plainTextPage()->view(),
         assistant_.plainTextPage()->previewWarnings()},
        {"workbook's reader", assistant_.xlsxPage()->view(), assistant_.xlsxPage()->readerNotes()},
        {"unmapped fields", mapping.view(), mapping.unmappedNote()},
        {"why Next is disabled", mapping.view(), mapping.blockReasonLabel()},
    };
    // Five copies of a long reader line, joined by newlines, make the longest note.
    const QString longest = QStringList(5, "Lines 12, 40, 41, 42, 57 and 17 more have more fields than the 3 "
                                           "columns read: the fields after them were not imported.")
                                .join(u'\n');
    for (const auto &[name, page, note] : notes) {
        SCOPED_TRACE(name);
        // The note is hidden while the page sits at its minimum size hint, so the recorded hints
        // are those without it.
        note->hide();
        page->resize(page->minimumSizeHint());
        const QSize hint = page->sizeHint();
        const QSize minimum = page->minimumSizeHint();
        note->setText(longest);
        note->show();
        page->layout()->activate();
        EXPECT_EQ(page->sizeHint(), hint);
        EXPECT_EQ(page->minimumSizeHint(), minimum);
        // QScrollArea::setWidget places the note in the area's viewport, so the note's grandparent
        // is the scroll area itself.
        auto *room = qobject_cast<QScrollArea *>(note->parentWidget()->parentWidget());
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->widget(), note);
        page->show();
        QCoreApplication::processEvents();
        // After showing, the note is tall enough for its wrapped text at the viewport's width and
        // the area can scroll, so the text is whole but partly out of view.
        EXPECT_GE(note->height(), note->heightForWidth(room->viewport()->width())) << "the note shows whole";
        EXPECT_GT(room->verticalScrollBar()->maximum(), 0) << "the rest of the note is a scroll away";
        // The text is never shortened to fit.
        EXPECT_EQ(note->text(), longest);
        page->hide();
    }
}

// Where the page has room to spare, the notes of the file-format pages grow to show every note whole,
// before the preview takes the room, while the page asks for no more room than before.
TEST_F(ImportAssistantTest, TheReadersNotesShowWholeWhereThePageHasRoom)
{
    assistant_.startupImportOnWindow(&window_);
    const struct {
        const char *name;
        QWidget *page;
        QLabel *note;
    } notes[] = {
        {"text file's reader", assistant_.plainTextPage()->view(),
         assistant_.plainTextPage()->previewWarnings()},
        {"workbook's reader", assistant_.xlsxPage()->view(), assistant_.xlsxPage()->readerNotes()},
    };
    const QString six = QStringList(6, "Column d holds the date serial 60 in cell A3, which Excel shows as "
                                       "1900-02-29.")
                            .join(u'\n');
    for (const auto &[name, page, note] : notes) {
        SCOPED_TRACE(name);
        // The preview is placed on each page through ImportEmbeddedPreview::showSourceColumns
        // before the hints are recorded.
        ImportEmbeddedPreview::showSourceColumns(assistant_.importPreviewViewController(), page, nullptr);
        note->hide();
        page->layout()->activate();
        const QSize hint = page->sizeHint();
        const QSize minimum = page->minimumSizeHint();
        note->setText(six);
        note->show();
        page->layout()->activate();
        EXPECT_EQ(page->sizeHint(), hint);
        EXPECT_EQ(page->minimumSizeHint(), minimum);
        // The page gets at least 900 pixels of width and 400 more than its hinted height.
        page->resize(qMax(hint.width(), 900), hint.height() + 400);
        page->show();
        QCoreApplication::processEvents();
        page->layout()->activate();
        QCoreApplication::processEvents();
        auto *room = qobject_cast<QScrollArea *>(note->parentWidget()->parentWidget());
        ASSERT_NE(room, nullptr);
        EXPECT_GE(room->viewport()->height(), note->heightForWidth(room->viewport()->width()))
            << "every note shows";
        // With that room the note needs no scrolling, and the preview still gets at least its
        // minimum height.
        EXPECT_EQ(room->verticalScrollBar()->maximum(), 0);
        const QWidget *preview = assistant_.importPreviewViewController()->view();
        EXPECT_GE(preview->height(), preview->minimumSizeHint().height());
        page->hide();
    }
}
