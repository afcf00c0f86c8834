/*
 * Chooses what one document prints (the SQL script, the result rows or a pane's printable
 * content), asking with a sheet when two can print. It then builds a PrintView, hands it with the
 * resultset controller to a PrintPreparation, and on its prepared signal prints under a root
 * lease, through the print dialog or a test runner. The view and the preparation live from
 * buildAndPrepare until prepared ends, the preparation is cancelled or its start fails;
 * dropPrintView clears both. The QPrinter is made on first use and kept, so Page Setup choices
 * carry over to later prints.
 */
#include "document/DocumentPrinting.h"

#include "browser/AnalyserController.h"
#include "browser/BrowserController.h"
#include "ddl/ProcedureEditorController.h"
#include "document/AnalyserRouting.h"
#include "document/BrowserRouting.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "document/PaneSelection.h"
#include "document/ProcedureRouting.h"
#include "document/StatementRouting.h"
#include "editor/SQLEditorController.h"
#include "elements/BrowserElement.h"
#include "kit/DocumentAlertSheet.h"
#include "resultset/FilterAndSort.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetViewController.h"
#include "settings/ConnectionParameters.h"
#include "status/StatusManager.h"
#include "transfer/PrintFilterText.h"
#include "transfer/PrintOptionsTab.h"
#include "transfer/PrintPreparation.h"
#include "transfer/PrintRowSource.h"
#include "transfer/PrintView.h"
#include "window/SimpleTextController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace
{

QString printingText(const char *text)
{
    return QCoreApplication::translate("printing", text);
}

// Thirty-six points, half an inch, on each side; applied once, when the printer is first made.
constexpr double marginPoints = 36;

} // namespace

DocumentPrinting::DocumentPrinting(DocumentSession &session, DocumentWindow &window, const Sources &sources)
    : session_(session), window_(window), sources_(sources)
{
}

DocumentPrinting::~DocumentPrinting() = default;

QPrinter &DocumentPrinting::printer()
{
    // Made once and reused, so the margins set here and any Page Setup changes apply to every
    // later print.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageMargins(QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints),
                                 QPageLayout::Point);
    }
    return *printer_;
}

void DocumentPrinting::setPrintRunner(std::function<bool(QPrinter &, PrintView &)> runner)
{
    runner_ = std::move(runner);
}

bool DocumentPrinting::canPrint() const
{
    const VornRootClientPtr &root = session_.vornRoot;
    // With no root at all, printing stays allowed; only a reserved root turns it off.
    return !(root && root->reserved());
}

bool DocumentPrinting::scriptAvailable() const
{
    // Editor text of only whitespace counts as no script.
    return window_.showsEditor() &&
           !sources_.statements.sqlEditorController()->contents().trimmed().isEmpty();
}

bool DocumentPrinting::rowsAvailable() const
{
    const ResultsetController *resultset = sources_.statements.resultsetController();
    // Rows count only while the resultset pane is the active one and it holds at least one row.
    return sources_.panes.active() == ContentPane::Resultset && resultset &&
           resultset->numberOfRowsInResultset() > 0;
}

const PrintableController *DocumentPrinting::printableContent() const
{
    switch (sources_.panes.active()) {
    case ContentPane::Analyser:
        return sources_.analyser.analyserController();
    case ContentPane::Procedure:
        return sources_.procedures.procedureEditorController();
    case ContentPane::SimpleText: {
        // Only an object's text prints; a statement's message does not.
        const SimpleTextController &text = sources_.text;
        return text.canPrint() ? &text : nullptr;
    }
    default:
        return nullptr;
    }
}

bool DocumentPrinting::contentAvailable() const
{
    return printableContent() != nullptr;
}

QString DocumentPrinting::contentType() const
{
    const PrintableController *content = printableContent();
    return content ? content->printViewNeedsContentTypeString() : QString();
}

void DocumentPrinting::printDocument()
{
    const bool script = scriptAvailable();
    const bool rows = rowsAvailable();
    const bool content = contentAvailable();
    // With nothing to print, a beep and no sheet.
    if (!script && !rows && !content) {
        QApplication::beep();
        return;
    }
    // Cleared first, so a choice from an earlier print does not carry over when no answer comes.
    printScript_ = false;
    // The order matches the button lists of the sheets below, with Cancel in the middle, since an
    // answer is compared against these values.
    enum { PrintContent, Cancel, PrintScript };
    // The guard drops an answer that arrives after this object has gone.
    auto answered = [guard = QPointer<DocumentPrinting>(this)](int answer) {
        if (!guard || answer == Cancel)
            return;
        guard->printScript_ = answer == PrintScript;
        guard->buildAndPrepare();
    };
    // Rows need the resultset pane active and content needs another pane active, so at most one of
    // the two holds and each sheet covers one pair.
    if (script && rows) {
        DocumentAlertSheet::begin(
            window_.sheetParent(), printingText("Do you want to print the Resultset or the SQL Statements?"),
            printingText(
                "Both the Resultset and the SQL Statements can be printed, please select which one you "
                "wish to print."),
            {printingText("Resultset"), printingText("Cancel"), printingText("SQL Script")}, Cancel, answered,
            QMessageBox::Question);
        return;
    }
    if (script && content) {
        const QString type = contentType();
        DocumentAlertSheet::begin(
            window_.sheetParent(), printingText("Do you want to print the %1 or the SQL Script?").arg(type),
            printingText(
                "Both the %1 and the SQL Script can be printed, please select which one you wish to print.")
                .arg(type),
            {type, printingText("Cancel"), printingText("SQL Script")}, Cancel, answered,
            QMessageBox::Question);
        return;
    }
    // Only one thing can print here: the script alone gives PrintScript; rows or content alone
    // give PrintContent, which buildAndPrepare turns into the content or the rows.
    answered(script ? PrintScript : PrintContent);
}

std::shared_ptr<PrintView> DocumentPrinting::printableView(const PrintableController &source) const
{
    PrintInfo info;
    info.title = source.printViewNeedsTitle();
    info.type = source.printViewNeedsContentTypeString();
    info.query = source.printViewNeedsSourceQuery();
    info.fileName = source.printViewNeedsFileName();
    const std::unique_ptr<QTextDocument> content = source.printViewNeedsContentString();
    // A source that gives no document still prints, as an empty text with its title and details.
    if (!content)
        return PrintView::forText(QString(), info, connectionName());
    return PrintView::forText(*content, info, connectionName());
}

std::shared_ptr<PrintView> DocumentPrinting::contentView() const
{
    // Only called after contentAvailable has found a printable pane; a null content would be
    // dereferenced.
    return printableView(*printableContent());
}

QString DocumentPrinting::connectionName() const
{
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    // Without connection parameters the name is empty.
    return parameters ? parameters->connectionName() : QString();
}

std::shared_ptr<PrintView> DocumentPrinting::resultsetView() const
{
    const ResultsetController *resultset = sources_.statements.resultsetController();
    const ExtendedResultsetDescription description = resultset->extendedResultsetDescription();
    PrintInfo info;
    info.table = description.table;
    info.query = description.query;
    // A quick filter in force is named in the words of its bar, not in the SQL made of them.
    const QString words = PrintFilterText::describe(resultset->filterAndSort().conditions());
    // The words replace the SQL filter only when both are non-empty: a description with no filter
    // stays unfiltered, and conditions that give no words leave the SQL filter as it is.
    info.filter = description.filter.isEmpty() || words.isEmpty() ? description.filter : words;
    info.sort = description.sort;
    // The selected browser element names the view's type: TABLE and VIEW get translated names, any
    // other type shows as it stands, and with nothing selected the type stays unset.
    if (const BrowserElementPtr element = sources_.browser.selectedElement()) {
        if (element->type() == QLatin1String("TABLE"))
            info.type = printingText("Table");
        else if (element->type() == QLatin1String("VIEW"))
            info.type = printingText("View");
        else
            info.type = element->type();
    }
    return std::make_shared<PrintView>(info, connectionName(),
                                       std::make_unique<ResultsetRowSource>(resultset->vornResultset()));
}

void DocumentPrinting::buildAndPrepare()
{
    // Any earlier view and preparation go before the new one is built.
    dropPrintView();
    if (printScript_)
        view_ = printableView(*sources_.statements.sqlEditorController());
    else if (contentAvailable())
        view_ = contentView();
    else
        view_ = resultsetView();
    ResultsetController *controller = sources_.statements.resultsetController();
    // The resultset controller goes to the preparation for every kind of view, not only for rows.
    preparation_ = std::make_unique<PrintPreparation>(*controller, view_, window_.sheetParent());
    connect(preparation_.get(), &PrintPreparation::prepared, this, &DocumentPrinting::prepared);
    // A cancelled preparation refreshes the grid and drops the view, as a finished print does.
    connect(preparation_.get(), &PrintPreparation::cancelled, this, [this] {
        refreshGrid();
        dropPrintView();
    });
    // When the preparation cannot start, the error shows in the status and the view is dropped at
    // once.
    if (!preparation_->start()) {
        const std::shared_ptr<StatusManager> status = session_.statusManager;
        status->setConnectionStatus(printingText("Print error"));
        status->runErrorWithTitle(printingText("Print error"),
                                  printingText("Vorn was unable to prepare the print job"));
        dropPrintView();
    }
}

void DocumentPrinting::prepared()
{
    ResultsetController *controller = sources_.statements.resultsetController();
    // Without a view no lease is asked for; an empty or refused lease ends the print with the view
    // dropped.
    RootLease lease = view_ ? controller->leaseRoot(printingText("Printing data")) : RootLease();
    if (!lease) {
        dropPrintView();
        return;
    }
    const std::shared_ptr<StatusManager> status = session_.statusManager;
    status->setActiveConnectionStatus(printingText("Printing"));
    QPrinter &paper = printer();
    paper.setDocName(view_->jobTitle());
    bool printed = false;
    if (runner_) {
        // A set runner takes the place of the dialog entirely, including the page range below.
        printed = runner_(paper, *view_);
    } else {
        QPrintDialog dialog(&paper, window_.sheetParent());
        dialog.setOptionTabs({new PrintOptionsTab});
        // The page range offered is that of the paper chosen so far: every page, from the first to
        // the last, as the dialog's "to" starts at the range's end.
        const QRectF paperRect = paper.pageLayout().paintRect(QPageLayout::Point);
        // layOut gives the page count for this paper size; qMax keeps the range valid, so a layout
        // of zero pages offers pages 1 to 1.
        const int pages = qMax(1, view_->layOut(paperRect.width(), paperRect.height()));
        dialog.setMinMax(1, pages);
        dialog.setFromTo(1, pages);
        if (dialog.exec() == QDialog::Accepted) {
            view_->print(paper, WorkerControl(nullptr));
            printed = true;
        }
    }
    Q_UNUSED(printed);
    lease.release(); // the grid reads its rows again below, under a lease of its own
    // This status is set whether the dialog was accepted or refused.
    status->setConnectionStatus(printingText("Printing completed"));
    refreshGrid();
    dropPrintView();
}

void DocumentPrinting::refreshGrid()
{
    // Without a grid view there is nothing to refresh.
    if (ResultsetViewController *grid = sources_.statements.resultsetViewController())
        grid->resultsetUpdated();
}

void DocumentPrinting::runPageLayout()
{
    QPageSetupDialog dialog(&printer(), window_.sheetParent());
    // The dialog changes the kept printer, so its choices apply to the next print.
    dialog.exec();
}

void DocumentPrinting::dropPrintView()
{
    // Clearing both makes activePrintView return null after every end of a print.
    preparation_.reset();
    view_.reset();
}
