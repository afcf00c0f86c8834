/*
 * Runs the export assistant's five pages on the step wizard. It creates the pages, makes itself
 * each page's delegate and hands each the export controller. It answers the wizard's questions
 * about titles, navigation, buttons and auto-skip, and passes the controller's state changes to
 * the current page and the status page. Pages are found by identifier through page(); the
 * destructor, showOnWindow and allPages walk them in the same order. showOnWindow must run, with
 * the export controller set, before the wizard calls back, since several methods use the pages and
 * the wizard without checking them.
 */
#include "transfer/ExportViewController.h"

#include "kit/AssistantWindowController.h"
#include "platform/Preferences.h"
#include "transfer/ExportColumnViewController.h"
#include "transfer/ExportController.h"
#include "transfer/ExportFormatViewController.h"
#include "transfer/ExportInitialViewController.h"
#include "transfer/ExportOverviewViewController.h"
#include "transfer/ExportStatusViewController.h"
#include "transfer/ExportViewControllerDelegate.h"
#include "transfer/TransferLog.h"

#include <QCoreApplication>

namespace
{
// Every user-facing text of the assistant is translated under the "export" context.
QString exportText(const char *text)
{
    return QCoreApplication::translate("export", text);
}

const QString Source = QStringLiteral("source");
const QString ColumnSelection = QStringLiteral("columnselection");
const QString ExportOptionsPage = QStringLiteral("exportoptions");
const QString Overview = QStringLiteral("overview");
const QString Export = QStringLiteral("export");
} // namespace

ExportViewController::ExportViewController() = default;

ExportViewController::~ExportViewController()
{
    // The pages are destroyed only after this body ends, so their delegate is cleared first and
    // none can report back into this object while it is torn down.
    closeWizard();
    for (ExportSubViewController *page :
         {page(Source), page(ColumnSelection), page(ExportOptionsPage), page(Overview), page(Export)}) {
        // All five are null when showOnWindow never ran.
        if (page)
            page->setDelegate(nullptr);
    }
}

void ExportViewController::showOnWindow(QWidget *window)
{
    Q_ASSERT_X(exportController_, "showOnWindow", "The assistant needs the export controller");
    // Each showing builds fresh pages and replaces those of an earlier one.
    initial_ = std::make_unique<ExportInitialViewController>();
    columns_ = std::make_unique<ExportColumnViewController>();
    format_ = std::make_unique<ExportFormatViewController>();
    overview_ = std::make_unique<ExportOverviewViewController>();
    status_ = std::make_unique<ExportStatusViewController>();
    for (ExportSubViewController *page :
         {page(Source), page(ColumnSelection), page(ExportOptionsPage), page(Overview), page(Export)}) {
        page->setDelegate(this);
        page->setExportController(exportController_);
    }
    runWizard(window, exportText("Export Assistant"));
}

void ExportViewController::update()
{
    // update may arrive from the export controller before the assistant is shown, or after it has
    // closed.
    if (!wizard_)
        return;
    if (TransferSubViewController *current = currentPage())
        current->updateInterface();
    // Only the status page runs an export; it asks for the destination once the rows are written, and
    // a declined one closes the wizard.
    if (statusShowing())
        status_->exportStateChanged();
    // The status page may have closed the wizard just above, so it is checked again before the
    // buttons are reevaluated.
    if (wizard_)
        wizard_->reevaluateInterface();
}

void ExportViewController::exportSubViewControllerUpdated(ExportSubViewController *)
{
    // A changed choice is written through to the controller's settings, and then the buttons are
    // reevaluated, since it can open or close the later pages.
    exportController_->settingsUpdate();
    wizard_->reevaluateInterface();
}

void ExportViewController::exportSubViewControllerRequestCancel(ExportSubViewController *)
{
    wizard_->cancel();
}

ExportSubViewController *ExportViewController::page(const QString &identifier) const
{
    if (identifier == Source)
        return initial_.get();
    if (identifier == ColumnSelection)
        return columns_.get();
    if (identifier == ExportOptionsPage)
        return format_.get();
    if (identifier == Overview)
        return overview_.get();
    if (identifier == Export)
        return status_.get();
    // An unknown identifier, and any identifier before showOnWindow, gives null.
    return nullptr;
}

QList<TransferSubViewController *> ExportViewController::allPages() const
{
    QList<TransferSubViewController *> all;
    for (const QString &identifier : {Source, ColumnSelection, ExportOptionsPage, Overview, Export})
        all.append(page(identifier));
    return all;
}

TransferSubViewController *ExportViewController::firstPage() const
{
    return initial_.get();
}

TransferSubViewController *ExportViewController::statusPage() const
{
    return status_.get();
}

void ExportViewController::beginTransfer()
{
    status_->beginExport();
    // Redrawn at once, so the status page shows the run's first state.
    update();
}

QString ExportViewController::titleForAssistantWindowController(AssistantWindowController *)
{
    return exportText("Export Assistant");
}

QStringList ExportViewController::pageIdentifiersForAssistantWindowController(AssistantWindowController *)
{
    return {Source, ColumnSelection, ExportOptionsPage, Overview, Export};
}

QString ExportViewController::nameForPageIdentifier(const QString &identifier, AssistantWindowController *)
{
    if (identifier == Source)
        return exportText("Data source");
    if (identifier == ColumnSelection)
        return exportText("Select columns");
    if (identifier == ExportOptionsPage)
        return exportText("Format options");
    if (identifier == Overview)
        return exportText("Overview");
    if (identifier == Export)
        return exportText("Export");
    return QString();
}

AssistantWindowSubViewController *
ExportViewController::viewControllerForPageIdentifier(const QString &identifier, AssistantWindowController *)
{
    ExportSubViewController *shown = page(identifier);
    // Only the five identifiers have pages; any other is logged and gets no view.
    if (!shown) {
        qCWarning(lcTransfer) << "viewControllerForPageIdentifier" << identifier << "not implemented";
        return nullptr;
    }
    shown->updateInterface();
    return shown;
}

// Navigation is locked once the run's page shows. Each page needs every page before it able to
// continue: with a column choice that cannot continue, Source and Select columns stay reachable,
// but Format options and Overview do not.
bool ExportViewController::canNavigateToPageIdentifier(const QString &identifier, AssistantWindowController *)
{
    if (statusShowing())
        return false;
    if (identifier == Source)
        return true;
    const bool source = initial_->canContinue();
    if (identifier == ColumnSelection)
        return source;
    if (identifier == ExportOptionsPage)
        return source && columns_->canContinue();
    if (identifier == Overview)
        return source && columns_->canContinue() && format_->canContinue();
    // The Export page is never reached by navigating; only the forward button on the overview
    // brings it up.
    return false;
}

QString ExportViewController::titleForForwardButtonForAssistantWindowController(AssistantWindowController *)
{
    // On the overview the forward button starts the run, and on the status page it closes the
    // assistant.
    if (wizard_->currentViewController() == overview_.get())
        return exportText("Export");
    if (statusShowing())
        return exportText("Close");
    return exportText("Next");
}

void ExportViewController::cancelledAssistantWindowController(AssistantWindowController *)
{
    // A run still going when the assistant closes without its status page would have nobody to finish it.
    const qint64 state = exportController_->state();
    // Idle, Finished and Error are the states in which nothing runs; every other state is
    // cancelled.
    if (state != ExportStateIdle && state != ExportStateFinished && state != ExportStateError)
        exportController_->cancelExport();
    // The delegate is told of the end whether or not a run was cancelled.
    if (delegate_)
        delegate_->exportViewControllerFinishedSuccessful(this, true);
}

bool ExportViewController::supportAutoSkipForAssistantWindowController(AssistantWindowController *)
{
    // Auto-skip stops once the status page shows.
    return !statusShowing();
}

QString ExportViewController::autoSkipPreferenceKeyForAssistantWindowController(AssistantWindowController *)
{
    return PreferenceKey::export_skip_autofill;
}

bool ExportViewController::supportAutoSkipForPageIdentifier(const QString &identifier,
                                                            AssistantWindowController *)
{
    // The overview, whose forward button starts the export, is never skipped.
    return identifier != Overview;
}
