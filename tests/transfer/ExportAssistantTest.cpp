// The export assistant's pages over a real root: the source list, the column checks and moves, the
// format options with the workbook's sheet name, the overview texts and whole runs from the first page
// to a file.
#include "ExportAssistantFixture.h"

#include "platform/Bundle.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "transfer/ExportColumnTableModel.h"
#include "transfer/ExportColumnViewController.h"
#include "transfer/ExportController.h"
#include "transfer/ExportFormatViewController.h"
#include "transfer/ExportInitialViewController.h"
#include "transfer/ExportOverviewViewController.h"
#include "transfer/ExportStatusViewController.h"
#include "transfer/ExportViewController.h"
#include "transfer/XLSXPackage.h"
#include "transfer/XLSXWorkbook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace ExportTestSupport;

namespace
{
class ExportAssistantTest : public ExportAssistantFixture
{
protected:
    ExportAssistantTest()
        : ExportAssistantFixture({"CREATE TABLE vxp_a (id INTEGER, name TEXT, note TEXT)",
                                  "INSERT INTO vxp_a VALUES (1, 'one', 'x'), (2, 'two', 'y')",
                                  "CREATE TABLE vxp_b (k INTEGER)"},
                                 {"vxp_a", "vxp_b"})
    {
    }
    void SetUp() override
    {
        UserDefaults::standard().removeObjectForKey(PreferenceKey::exportFormat);
        UserDefaults::standard().setObject(false, PreferenceKey::export_skip_autofill);
        ExportAssistantFixture::SetUp();
    }
};
} // namespace

// Walks the assistant page by page as a user would: picks vxp_a, reorders, renames and picks
// columns, sets CSV with a '|' delimiter, then checks the overview texts and the bytes written.
TEST_F(ExportAssistantTest, AWholeRunFromTheSourcePageToAFile)
{
    // With export_skip_autofill off from SetUp and nothing selected yet, the window opens on the
    // source page.
    assistant_.showOnWindow(&window_);
    ExportInitialViewController &source = *assistant_.exportInitialViewController();
    QComboBox &sources = *source.sources();
    // No result set: the prompt, a separator and the tables.
    ASSERT_EQ(sources.count(), 4);
    EXPECT_EQ(sources.itemText(2), "vxp_a");
    EXPECT_FALSE(wizard().nextButton()->isEnabled());
    // QComboBox emits activated only on user interaction, so the test sets the index and then
    // emits the signal itself, as a click would.
    sources.setCurrentIndex(1);
    emit sources.activated(1);
    EXPECT_FALSE(source.canContinue()) << "the separator chooses nothing";
    sources.setCurrentIndex(2);
    emit sources.activated(2);
    ASSERT_TRUE(source.canContinue());
    EXPECT_TRUE(wizard().nextButton()->isEnabled());
    EXPECT_EQ(wizard().nextButton()->text(), "Next");
    // With a table chosen, next() leaves the source page for the column page.
    wizard().next();

    ExportColumnViewController &columns = *assistant_.exportColumnViewController();
    ASSERT_EQ(wizard().currentViewController(), &columns);
    ExportColumnTableModel &model = *columns.model();
    // One row for each column of vxp_a in table order: id, name, note.
    ASSERT_EQ(model.rowCount(), 3);
    // Dragging row 2 just above itself or just below changes nothing; above row 0 moves it first.
    QMimeData drag;
    // The drag payload holds the dragged row number as text, here row 2 ("note").
    drag.setData(ExportColumnTableModel::DragType, "2");
    // A drop with row and column -1 and a valid parent falls onto row 1 itself rather than between
    // rows, and the model refuses it.
    EXPECT_FALSE(model.canDropMimeData(&drag, Qt::MoveAction, -1, -1, model.index(1, 0)));
    model.dropMimeData(&drag, Qt::MoveAction, 2, 0, {});
    model.dropMimeData(&drag, Qt::MoveAction, 3, 0, {});
    // After both drops the order is still id, name, note.
    EXPECT_EQ(controller_->exportOptions().columns[2].column_name, "note");
    // A drop at row 0 moves note first, so the rows now read note, id, name; the indices used
    // below follow this order.
    model.dropMimeData(&drag, Qt::MoveAction, 0, 0, {});
    EXPECT_EQ(controller_->exportOptions().columns[0].column_name, "note");
    // Unchecking every column leaves nothing to export, so the page cannot go on.
    columns.selectNone();
    EXPECT_FALSE(columns.canContinue());
    // Column 1 holds the export check and column 0 the name the column gets in the file; this
    // checks id, now in row 1.
    model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole);
    // A name of blanks only counts as no name.
    model.setData(model.index(1, 0), "  ", Qt::EditRole);
    EXPECT_FALSE(columns.canContinue()) << "an exported column needs a name";
    // id is exported as "Number", which is the header the file and the overview show later.
    model.setData(model.index(1, 0), "Number", Qt::EditRole);
    // Row 2 (name) is checked too, so Number and name are exported and note, in row 0, is left
    // out.
    model.setData(model.index(2, 1), Qt::Checked, Qt::CheckStateRole);
    model.setData(model.index(0, 0), " ", Qt::EditRole);
    EXPECT_TRUE(columns.canContinue()) << "a column left out may have a blank name";
    // With a valid column choice, next() reaches the format page.
    wizard().next();

    ExportFormatViewController &format = *assistant_.exportFormatViewController();
    ASSERT_EQ(wizard().currentViewController(), &format);
    ASSERT_EQ(format.formats()->count(), 5) << "prompt, separator, XLSX, CSV and SQL";
    // Index 3 is CSV, after the prompt, the separator and XLSX; updateFormat passes the choice to
    // the controller.
    format.formats()->setCurrentIndex(3);
    format.updateFormat(3);
    EXPECT_EQ(controller_->selectedFormat(), "csv");
    EXPECT_TRUE(format.customOptions()->isVisibleTo(format.view()));
    // With the choice at id 3 taken and its text field emptied, optionUpdate sets '|' as the
    // delimiter and writes '|' back into the field.
    format.delimiter()->button(3)->setChecked(true);
    format.delimiterOther()->setText("");
    format.optionUpdate();
    EXPECT_EQ(controller_->exportOptions().delimiter, QChar(u'|'));
    EXPECT_EQ(format.delimiterOther()->text(), "|");
    // Without double quotes the rows are written bare, which gives the exact bytes checked at the
    // end; optionUpdate also stores the separator in the user defaults.
    format.doubleQuoteResults()->setChecked(false);
    format.optionUpdate();
    EXPECT_EQ(UserDefaults::standard().stringForKey(PreferenceKey::exportCSVSeparator), "|");
    wizard().next();

    ExportOverviewViewController &overview = *assistant_.exportOverviewViewController();
    ASSERT_EQ(wizard().currentViewController(), &overview);
    // On the overview page the next button starts the run, so its label changes.
    EXPECT_EQ(wizard().nextButton()->text(), "Export");
    EXPECT_EQ(overview.format()->text(), "Comma Separated Values (.csv)");
    EXPECT_EQ(overview.destination()->text(), "File, encoding: UTF-8");
    EXPECT_EQ(overview.source()->text(), "vxp_a");
    // Only the checked columns are listed, in the dragged order, under their export names; note is
    // missing because it was left out.
    EXPECT_EQ(overview.columns()->text(), "Number, name");
    EXPECT_EQ(overview.records()->text(), "All records and a column header");
    EXPECT_EQ(overview.additional()->text(), "'|' delimiter");

    // The destination folder lies on another file system than the temporary folder, so the
    // finished file has to cross file systems.
    QTemporaryDir destinationFolder("/dev/shm/vorn-assistant-XXXXXX");
    const QString destination = destinationFolder.filePath("a.csv");
    ExportStatusViewController &status = *assistant_.exportStatusViewController();
    QString askedType;
    // Stands in for the save dialog: it records the format it was asked about and returns the
    // path, so no dialog opens.
    status.setDestinationChooser([&](QWidget *, const QString &type) {
        askedType = type;
        return destination;
    });
    // Leaving the overview shows the status page and starts the run.
    wizard().next();
    ASSERT_EQ(wizard().currentViewController(), &status);
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateFinished), 30000);
    // The status text is updated after the state changes, so the test waits for the text as well.
    WAIT_FOR(status.statusMessage()->text().startsWith("Finished, exported 2 records"));
    EXPECT_EQ(askedType, "csv");
    EXPECT_EQ(status.statusMessage()->text(),
              "Finished, exported 2 records\nThe results have been stored in a.csv");
    // The header uses the new name, '|' separates fields, no value is quoted, and note is absent:
    // "Number|name" followed by the two rows.
    EXPECT_EQ(fileBytes(destination), "Number|name\n1|one\n2|two\n");
    // Once the run is finished the only way on is Close: going back and cancelling are both
    // switched off.
    EXPECT_EQ(wizard().nextButton()->text(), "Close");
    EXPECT_FALSE(wizard().previousButton()->isEnabled());
    EXPECT_FALSE(status.cancelButton()->isEnabled());
}

// Shows that the sheet name field fills from the table, keeps what is typed, and that the workbook
// holds a spreadsheet-safe version of that name.
TEST_F(ExportAssistantTest, TheSheetNameFieldNamesTheWorkbooksSheet)
{
    // Points the main bundle at the folder named by VORN_BUILD_DIR before a workbook is written.
    Bundle::setMainBundlePrefix(qEnvironmentVariable("VORN_BUILD_DIR"));
    // The table is chosen before the window opens, so two calls to next() pass the source and
    // column pages and reach the format page.
    controller_->setSelectedBrowserElement(element("vxp_a"));
    assistant_.showOnWindow(&window_);
    wizard().next();
    wizard().next();
    ExportFormatViewController &format = *assistant_.exportFormatViewController();
    ASSERT_EQ(wizard().currentViewController(), &format);
    format.formats()->setCurrentIndex(3);
    format.updateFormat(3);
    EXPECT_FALSE(format.sheetDestinationOptions()->isVisibleTo(format.view())) << "CSV has no sheet";
    EXPECT_TRUE(format.destinationOptions()->isVisibleTo(format.view()));

    // Index 2 is XLSX, after the prompt and the separator.
    format.formats()->setCurrentIndex(2);
    format.updateFormat(2);
    ASSERT_EQ(controller_->selectedFormat(), "xlsx");
    EXPECT_TRUE(format.sheetDestinationOptions()->isVisibleTo(format.view()));
    EXPECT_FALSE(format.destinationOptions()->isVisibleTo(format.view())) << "they share one place";
    EXPECT_EQ(format.sheetName()->text(), "vxp_a") << "the table names the sheet at first";
    format.sheetName()->clear();
    // keyClicks types one key at a time, so the field's editing handler runs for each character,
    // not once for the whole text.
    QTest::keyClicks(format.sheetName(), "Q1: north/south");
    EXPECT_EQ(controller_->exportOptions().sheetName, "Q1: north/south");
    // The field keeps the typed text as it is; only the overview and the workbook show the safe
    // form.
    EXPECT_EQ(format.sheetName()->text(), "Q1: north/south");
    wizard().next();

    // The overview tells the name the workbook will hold, which spreadsheet programs accept.
    EXPECT_EQ(assistant_.exportOverviewViewController()->additional()->text(),
              "Results will be stored in sheet 'Q1_ north_south'");
    // No path is given, so this folder is made in the default temporary location.
    QTemporaryDir destinationFolder;
    const QString destination = destinationFolder.filePath("a.xlsx");
    ExportStatusViewController &status = *assistant_.exportStatusViewController();
    status.setDestinationChooser([&](QWidget *, const QString &) { return destination; });
    wizard().next();
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateFinished), 30000);
    // A null result from unpack means unpacking worked; workbook.xml is then read from the
    // unpacked folder.
    ASSERT_TRUE(XLSXPackage::unpack(destination, destinationFolder.filePath("unpacked")).isNull());
    const std::optional<XLSXWorkbook> workbook =
        XLSXWorkbook::read(destinationFolder.filePath("unpacked/xl/workbook.xml"));
    ASSERT_TRUE(workbook);
    ASSERT_EQ(workbook->sheets().size(), 1);
    // ':' and '/' are each replaced by '_', so "Q1: north/south" becomes "Q1_ north_south" while
    // the blank is kept.
    EXPECT_EQ(workbook->sheets().first().name, "Q1_ north_south");
}

TEST_F(ExportAssistantTest, DecliningTheDestinationCancelsTheRun)
{
    // With the table and format set and skipping allowed, the assistant opens straight on the
    // overview.
    controller_->setSelectedBrowserElement(element("vxp_b"));
    controller_->setSelectedFormat("sql");
    UserDefaults::standard().setObject(true, PreferenceKey::export_skip_autofill);
    assistant_.showOnWindow(&window_);
    EXPECT_EQ(wizard().currentViewController(), assistant_.exportOverviewViewController())
        << "a remembered choice skips to the overview, never past it";
    // An empty path is how the chooser declines a destination.
    assistant_.exportStatusViewController()->setDestinationChooser(
        [](QWidget *, const QString &) { return QString(); });
    wizard().next();
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateCancelled), 30000);
    WAIT_FOR(assistant_.exportStatusViewController()->statusMessage()->text() == "Export cancelled");
    // The rows already written to the temporary file are deleted when the run is cancelled.
    EXPECT_FALSE(QFile::exists(controller_->temporaryFile()));
}

// Shows that redraws of the status page do not start a run or take a reservation; only the Export
// button does, and only once.
TEST_F(ExportAssistantTest, TheExportButtonStartsOneExportAndARedrawStartsNone)
{
    controller_->setSelectedBrowserElement(element("vxp_a"));
    controller_->setSelectedFormat("sql");
    UserDefaults::standard().setObject(true, PreferenceKey::export_skip_autofill);
    assistant_.showOnWindow(&window_);
    ASSERT_EQ(wizard().currentViewController(), assistant_.exportOverviewViewController());
    ExportStatusViewController &status = *assistant_.exportStatusViewController();
    // The status page redrawn before it is shown, as an update of the controller may do.
    status.updateInterface();
    // assistant_.update() and processEvents stand in for a controller update that reaches the
    // assistant before the status page is shown.
    assistant_.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller_->state(), qint64(ExportStateIdle));
    // The document counts each reservation of the root by name; no run has taken "Exporting" yet.
    EXPECT_EQ(document_.reservations.count("Exporting"), 0);

    QTemporaryDir destinationFolder;
    const QString destination = destinationFolder.filePath("a.sql");
    status.setDestinationChooser([&](QWidget *, const QString &) { return destination; });
    wizard().next();
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateFinished), 30000);
    status.updateInterface();
    assistant_.update();
    // Redraws after the run finished took no second reservation, so exactly one run used the root.
    EXPECT_EQ(document_.reservations.count("Exporting"), 1);
    // The SQL output quotes text values, so a row's name shows up as 'two'.
    EXPECT_TRUE(fileBytes(destination).contains("'two'")) << fileBytes(destination).toStdString();
}

// The bar stands full beside a finished run only: beside a failure (the database held by other work) or
// a cancel (no destination chosen) it is empty, so that neither reads as done.
namespace
{
// One outcome case: whether another holder reserves the root before the run, whether the chooser
// returns a path, the state the run must end in, and the expected bar value.
struct ProgressOutcome {
    bool rootBusy;
    bool destinationChosen;
    qint64 outcome;
    int bar;
};

// Built on ExportAssistantTest for its tables and its cleared preferences.
class ExportProgressTest : public ExportAssistantTest, public ::testing::WithParamInterface<ProgressOutcome>
{
};
} // namespace

TEST_P(ExportProgressTest, TheBarIsFullOnlyBesideAFinishedRun)
{
    const ProgressOutcome run = GetParam();
    controller_->setSelectedBrowserElement(element("vxp_a"));
    controller_->setSelectedFormat("sql");
    UserDefaults::standard().setObject(true, PreferenceKey::export_skip_autofill);
    assistant_.showOnWindow(&window_);
    QTemporaryDir destinationFolder;
    // An empty path makes the chooser decline, which cancels the run.
    const QString destination = run.destinationChosen ? destinationFolder.filePath("a.sql") : QString();
    ExportStatusViewController &status = *assistant_.exportStatusViewController();
    status.setDestinationChooser([&](QWidget *, const QString &) { return destination; });
    if (run.rootBusy) {
        // A reservation under another name keeps the run from getting the database, so the run
        // ends in ExportStateError.
        ASSERT_TRUE(root_->reserveRoot("Someone else"));
    }
    wizard().next();
    // Released as soon as the run has been begun, so only the start of the run meets the busy
    // root.
    if (run.rootBusy)
        root_->releaseReservedRoot();
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), run.outcome, 30000);
    status.updateInterface();
    // QProgressBar shows a busy indicator when its maximum is 0; a maximum of 1 shows a fixed bar
    // that is either empty (0) or full (1).
    EXPECT_EQ(status.progress()->maximum(), 1) << "the bar still runs";
    EXPECT_EQ(status.progress()->value(), run.bar) << status.statusMessage()->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ExportProgressTest,
                         ::testing::Values(ProgressOutcome{false, true, ExportStateFinished, 1},
                                           ProgressOutcome{true, true, ExportStateError, 0},
                                           ProgressOutcome{false, false, ExportStateCancelled, 0}),
                         [](const auto &info) {
                             // Names each instance after its outcome, so the case that fails can
                             // be read from the test name.
                             return info.param.outcome == ExportStateFinished ? "Finished"
                                    : info.param.outcome == ExportStateError  ? "Failed"
                                                                              : "Cancelled";
                         });

// The rows written, the destination is asked for when the run tells the assistant it moved on; a
// redraw of the status page meanwhile asks nothing and finishes nothing.
TEST_F(ExportAssistantTest, TheDestinationIsAskedWhenTheRunMovesOnNotWhenThePageRedraws)
{
    // The table and SQL format are set up front and skipping is on, so the window opens on the
    // overview.
    controller_->setSelectedBrowserElement(element("vxp_a"));
    controller_->setSelectedFormat("sql");
    UserDefaults::standard().setObject(true, PreferenceKey::export_skip_autofill);
    assistant_.showOnWindow(&window_);
    QTemporaryDir destinationFolder;
    const QString destination = destinationFolder.filePath("a.sql");
    int asked = 0;
    ExportStatusViewController &status = *assistant_.exportStatusViewController();
    status.setDestinationChooser([&](QWidget *, const QString &) {
        ++asked;
        return destination;
    });
    // The run's news held back from the assistant: the test tells it when the run moved on.
    document_.assistant = nullptr;
    // The run starts, but the document tells the assistant nothing about it.
    wizard().next();
    // ExportStateExported means the rows are written and the run is waiting for its destination.
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateExported), 30000);
    status.updateInterface();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0) << "a redraw asked for the destination";
    EXPECT_EQ(controller_->state(), qint64(ExportStateExported));
    EXPECT_EQ(status.statusMessage()->text(), "Finishing export");
    // While the run waits for its destination the status page cannot be left.
    EXPECT_FALSE(status.canContinue());

    // assistant_.update() delivers the news the document held back: only now is the destination
    // asked for and the run finished.
    assistant_.update();
    EXPECT_EQ(asked, 1);
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateFinished), 30000);
    // Another update after the end must not ask again.
    assistant_.update();
    EXPECT_EQ(asked, 1) << "asked once per run";
    EXPECT_TRUE(fileBytes(destination).contains("'two'")) << fileBytes(destination).toStdString();
}

TEST_F(ExportAssistantTest, OverviewShortensLongTextsAtBlanks)
{
    // Showing the window is enough to build the overview controller whose helper is called here.
    assistant_.showOnWindow(&window_);
    const ExportOverviewViewController &overview = *assistant_.exportOverviewViewController();
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names << QString("column_%1").arg(i);
    // 200 names joined with ", " make a text much longer than the limits given, so it has to be
    // cut.
    const QString shortened = overview.stripToFewLines(names.join(", "), 300, 50);
    EXPECT_TRUE(shortened.endsWith("…")) << shortened.toStdString();
    EXPECT_FALSE(shortened.endsWith(",…")) << "the last name keeps no comma";
    // A text already within the limits comes back unchanged.
    EXPECT_EQ(overview.stripToFewLines("a, b", 300, 50), "a, b");
    const QString unbroken(400, 'x');
    // With no blank to cut at, the unbroken text comes back whole, whatever its length.
    EXPECT_EQ(overview.stripToFewLines(unbroken, 100, 20), unbroken);
}

namespace
{
// A name typed in the save dialog, the answers given when it names another format, and what is written.
struct NameCase {
    // The format the controller has selected before the run.
    const char *format;
    // The paths the chooser returns in turn; when the list runs out the chooser declines.
    QStringList names;
    // The answers the choice question returns in turn; -1 stands for no choice made, and is also
    // returned when the list runs out.
    QList<int> answers;
    // The only file expected in the destination folder afterwards.
    const char *written;
    // What the file holds, a workbook's ZIP signature or the rows' text.
    QByteArray holds;
    // How many times the format question must be asked.
    int questions;
};

// Only vxp_a, with two rows, is set up.
class ExportFileNameTest : public ExportAssistantFixture, public ::testing::WithParamInterface<NameCase>
{
protected:
    ExportFileNameTest()
        : ExportAssistantFixture({"CREATE TABLE vxp_a (id INTEGER, name TEXT, note TEXT)",
                                  "INSERT INTO vxp_a VALUES (1, 'one', 'x'), (2, 'two', 'y')"},
                                 {"vxp_a"})
    {
    }
};

// Case 0 keeps the .csv name and writes CSV although XLSX was chosen; case 1 answers 1, and the
// name becomes .xlsx and a workbook is written; case 2 gives no answer, so the dialog asks again
// and the second name is used; case 3 shows that ".SQL" in capitals still counts as SQL; cases 4
// and 5 ask nothing, because .txt belongs to no format and .sql matches the chosen format.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportFileNameTest,
    ::testing::Values(
        NameCase{"xlsx", {"countries-export.csv"}, {0}, "countries-export.csv", "two", 1},
        NameCase{"xlsx", {"countries-export.csv"}, {1}, "countries-export.xlsx", "PK", 1},
        NameCase{"xlsx", {"countries-export.csv", "countries.xlsx"}, {-1}, "countries.xlsx", "PK", 1},
        NameCase{"csv", {"people.SQL"}, {0}, "people.SQL", "insert into vxp_a", 1},
        NameCase{"csv", {"notes.txt"}, {}, "notes.txt", "two", 0},
        NameCase{"sql", {"people.sql"}, {}, "people.sql", "insert into vxp_a", 0}),
    [](const auto &info) { return std::to_string(info.index); });
} // namespace

// The save dialog names the format and adds its extension; a name whose extension belongs to another
// format the program writes asks which the user meant, and the file then holds what its name says.
TEST_P(ExportFileNameTest, TheFileNamedHoldsTheFormatItsNameSays)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(ExportStatusViewController::nameFilter("xlsx"), "Excel workbook (*.xlsx)");
    EXPECT_EQ(ExportStatusViewController::nameFilter("csv"), "Comma Separated Values (*.csv)");
    controller_->setSelectedBrowserElement(element("vxp_a"));
    controller_->setSelectedFormat(c.format);
    // Values are left unquoted, so a CSV file holds the plain text two.
    controller_->exportOptions().doubleQuoteResults = false;
    UserDefaults::standard().setObject(true, PreferenceKey::export_skip_autofill);
    assistant_.showOnWindow(&window_);
    QTemporaryDir destinationFolder;
    ExportStatusViewController &status = *assistant_.exportStatusViewController();
    // The lambdas use up these copies, so the test can check afterwards that every name was used.
    QStringList names = c.names;
    status.setDestinationChooser([&](QWidget *, const QString &type) {
        EXPECT_EQ(type, c.format) << "the dialog offers the format chosen";
        // Each call uses the next name, and an empty path once the list is used up.
        return names.isEmpty() ? QString() : destinationFolder.filePath(names.takeFirst());
    });
    QList<int> answers = c.answers;
    int questions = 0;
    // Stands in for the dialog that asks which format a name meant, and returns the next prepared
    // answer.
    status.setChoiceQuestion([&](QWidget *, const QString &question, const QStringList &choices) {
        ++questions;
        EXPECT_TRUE(question.contains("Which did you mean?")) << question.toStdString();
        EXPECT_GE(choices.size(), 1);
        return answers.isEmpty() ? -1 : answers.takeFirst();
    });
    wizard().next();
    ASSERT_WAIT_FOR_EQ_MS(controller_->state(), qint64(ExportStateFinished), 30000);
    EXPECT_EQ(questions, c.questions);
    EXPECT_TRUE(names.isEmpty());
    const QStringList files = QDir(destinationFolder.path()).entryList(QDir::Files);
    // Exactly one file: nothing was also written under the other name.
    EXPECT_EQ(files, QStringList{c.written});
    const QByteArray written = fileBytes(destinationFolder.filePath(c.written));
    EXPECT_TRUE(written.contains(c.holds)) << written.left(40).toStdString();
    // A file starts with "PK" exactly when a workbook is expected, so a CSV or SQL file never
    // carries the ZIP signature.
    EXPECT_EQ(written.startsWith("PK"), QByteArray(c.holds) == "PK");
    WAIT_FOR(status.statusMessage()->text() ==
             QString("Finished, exported 2 records\nThe results have been stored in %1").arg(c.written));
}
