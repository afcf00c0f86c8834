// File > Print of a connection document in a real window on SQLite: what it offers to print, the
// question when two things can be printed, and the printout itself (to PDF, read back as text).
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "client/BackgroundRunner.h"
#include "document/DocumentPrinting.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorController.h"
#include "elements/BrowserElement.h"
#include "platform/PreferenceDefaults.h"
#include "platform/UserDefaults.h"
#include "transfer/PrintView.h"
#include "window/ContentSplitView.h"
#include "window/SimpleTextController.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Opens a SQLite document in a real window with the application's default preferences. Every print
// job goes through a runner that writes the printout to out.pdf in the test folder and counts it,
// so tests read back what printed.
class VornDocumentPrintingTest : public SqliteDocumentTest
{
protected:
    // Resets the shared user defaults to the application's defaults, so settings written by other
    // tests do not change what this fixture prints.
    void prepare() override { PreferenceDefaults::setDefaultPreferences(UserDefaults::standard()); }

    void afterOpening() override
    {
        // The editor pane is shown, as the user has it when there is a script to print.
        window->contentSplitView()->setViewAEnabled(true, false);
        // Rows and statements need a session on the test folder's SQLite database before anything
        // can be run or printed.
        ASSERT_NO_FATAL_FAILURE(connectTo(sqliteTarget(folder)));
        // Replaces the print path after the dialog: the printer writes PDF to out.pdf, the view
        // prints at once with an empty worker control, and each job bumps printed, which
        // waitForPrint watches.
        document->roles().printing().setPrintRunner([this](QPrinter &printer, PrintView &view) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(folder.filePath("out.pdf"));
            view.print(printer, WorkerControl(nullptr));
            ++printed;
            return true;
        });
    }

    // Converts out.pdf to text with the pdftotext tool, keeping the page layout, and returns its
    // standard output. If the tool is missing or fails, the text is empty and the contains()
    // checks fail rather than crash.
    QString printedText()
    {
        QProcess process;
        process.start("pdftotext", {"-layout", folder.filePath("out.pdf"), "-"});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Waits up to 30 s for exactly count jobs, then until the root is no longer reserved, so the
    // next step starts on an idle session.
    void waitForPrint(int count)
    {
        ASSERT_WAIT_FOR_MS(printed == count, 30000);
        ASSERT_WAIT_FOR(!document->session().vornRoot->reserved());
    }

    // Jobs the runner has printed since the fixture was made.
    int printed = 0;
};

// An empty script and no rows leave nothing to print: no print view is made, no question shows and
// no job runs.
TEST_F(VornDocumentPrintingTest, NothingToPrintOnlyBeeps)
{
    type(QString());
    document->roles().printing().printDocument();
    EXPECT_EQ(document->roles().printing().activePrintView(), nullptr);
    EXPECT_EQ(waitForMessageBox(), nullptr);
    EXPECT_EQ(printed, 0);
}

// A script of only spaces, tabs and newlines counts as no script, so the two rows print at once.
// The printout carries the statement header and a page footer, and one page holds both rows.
TEST_F(VornDocumentPrintingTest, RowsPrintWithoutAQuestionWhenTheScriptIsOnlyWhiteSpace)
{
    runToEnd("CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT)");
    runToEnd("INSERT INTO fruit VALUES (1, 'apple'), (2, 'pear')");
    runToEnd("SELECT id, name FROM fruit ORDER BY id");
    ASSERT_EQ(document->roles().paneSelection().active(), ContentPane::Resultset);
    type("  \n\t ");
    document->roles().printing().printDocument();
    waitForPrint(1);
    const QString text = printedText();
    EXPECT_TRUE(text.contains("pear")) << text.toStdString();
    EXPECT_TRUE(text.contains("SQL Statement:"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));
    EXPECT_EQ(document->roles().printing().activePrintView(), nullptr) << "the view is dropped after the job";
}

// The first print asks and the answer picks the script. The second print is cancelled and keeps no
// print view.
TEST_F(VornDocumentPrintingTest, ScriptAndRowsAskWhichAndAHiddenEditorIsNeverOffered)
{
    runToEnd("SELECT 'row text' AS t");
    type("SELECT 'row text' AS t -- the script");
    ASSERT_TRUE(document->roles().printing().scriptAvailable());
    ASSERT_TRUE(document->roles().printing().rowsAvailable());
    document->roles().printing().printDocument();
    const QMessageBox *question = waitForMessageBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->icon(), QMessageBox::Question) << "a question, not a warning";
    ASSERT_TRUE(answerMessageBox("SQL Script"));
    waitForPrint(1);
    EXPECT_TRUE(printedText().contains("-- the script"));

    document->roles().printing().printDocument();
    ASSERT_TRUE(answerMessageBox("Cancel"));
    EXPECT_EQ(document->roles().printing().activePrintView(), nullptr);

    // With the editor pane hidden the script is no longer offered, so only rows remain and they
    // print without a question; printed then reaches 2.
    window->contentSplitView()->setViewAEnabled(false, false);
    EXPECT_FALSE(document->roles().printing().scriptAvailable());
    document->roles().printing().printDocument();
    waitForPrint(2);
    EXPECT_FALSE(printedText().contains("-- the script")) << "the rows, without a question";
}

// The message a CREATE TABLE leaves in the text pane is not printable content, but an index's
// definition loaded through the browser is. It then competes with the script, so printing asks.
TEST_F(VornDocumentPrintingTest, AnObjectsTextPrintsAndAStatementsMessageDoesNot)
{
    runToEnd("CREATE TABLE printed_t (a int)");
    ASSERT_EQ(document->roles().paneSelection().active(), ContentPane::SimpleText);
    EXPECT_FALSE(document->roles().printing().contentAvailable())
        << "a statement's message is no object's text";
    runToEnd("CREATE INDEX printed_i ON printed_t (a)");

    // The index loaded through the browser shows its definition, which prints as the index.
    BrowserController *browser = document->roles().browserController();
    // An index element named printed_i in schema main, loaded with an empty filter, as the browser
    // would load it.
    const auto index = std::make_shared<BrowserElement>("printed_i", "main", "INDEX", BrowserElement::Index);
    browser->loadElement(BrowserControllerLoadingElement::elementWithElement(index, FilterPtr()));
    ASSERT_WAIT_FOR_MS(!document->session().vornRoot->reserved() && !browser->isLoading(), 30000);
    ASSERT_EQ(document->roles().paneSelection().active(), ContentPane::SimpleText);
    ASSERT_TRUE(document->roles().printing().contentAvailable());

    document->roles().printing().printDocument();
    const QMessageBox *question = waitForMessageBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->icon(), QMessageBox::Question);
    ASSERT_TRUE(answerMessageBox("Index")) << "the script and the index's text can both print";
    waitForPrint(1);
    const QString printout = printedText();
    EXPECT_TRUE(printout.contains("CREATE INDEX printed_i ON printed_t (a)")) << printout.toStdString();
    EXPECT_TRUE(printout.contains("Page 1 of 1")) << printout.toStdString();
}

} // namespace

namespace
{
// What the print dialog offered as its page range, read when it shows; the dialog is then dismissed.
struct OfferedRange {
    // How many times a visible print dialog was seen with both range boxes; the test expects
    // exactly one.
    int shown = 0;
    int maximum = 0;
    int from = 0;
    int to = 0;
};
} // namespace

// With the runner cleared, printing reaches the print dialog. A 20 ms timer reads its "from" and
// "to" spin boxes and rejects it, so no job prints and printed stays 0.
TEST_F(VornDocumentPrintingTest, ThePrintDialogOffersEveryPageOfTheRows)
{
    runToEnd("CREATE TABLE pages (id INTEGER PRIMARY KEY, name TEXT)");
    runToEnd("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
             "INSERT INTO pages SELECT i, 'row ' || i FROM n");
    runToEnd("SELECT id, name FROM pages ORDER BY id");
    type(QString());
    document->roles().printing().setPrintRunner({});
    OfferedRange offered;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            const auto *from = dialog->findChild<QSpinBox *>("from");
            const auto *to = dialog->findChild<QSpinBox *>("to");
            if (from && to)
                offered = {offered.shown + 1, to->maximum(), from->value(), to->value()};
            // Rejected even when the range boxes are missing, so the print ends either way.
            dialog->reject();
        }
    });
    watch.start();
    document->roles().printing().printDocument();
    // Waits for the single sighting and for the print view to be dropped after the rejected
    // dialog.
    ASSERT_WAIT_FOR_MS(offered.shown == 1 && !document->roles().printing().activePrintView(), 30000);
    ASSERT_WAIT_FOR(!document->session().vornRoot->reserved());
    EXPECT_GE(offered.maximum, 3) << "150 rows fill more than two pages";
    EXPECT_EQ(offered.from, 1);
    EXPECT_EQ(offered.to, offered.maximum) << "the range reaches the last page";
    EXPECT_EQ(printed, 0);
}
