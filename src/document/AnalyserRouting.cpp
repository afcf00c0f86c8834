/*
 * Keeps one AnalyserController per document and lends it to the window's analyser pane whenever
 * that pane exists. The controller is built on the session's root and answers to the session for
 * its questions, workers and status. The pane is looked up on every call, so each method simply
 * does nothing with the pane when the window has none. Showing a plan resets the controller first,
 * then rebinds and refreshes the pane, and only then selects the analyser as the visible content.
 */
#include "document/AnalyserRouting.h"

#include "browser/AnalyserController.h"
#include "browser/AnalyserViewController.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "document/PaneSelection.h"

AnalyserViewController *AnalyserRouting::pane() const
{
    return window_.paneAs<AnalyserViewController>(DocumentWindow::Pane::Analyser);
}

AnalyserRouting::AnalyserRouting(DocumentSession &session, DocumentWindow &window, PaneSelection &panes)
    : window_(window), panes_(panes),
      analyserController_(std::make_unique<AnalyserController>(session.vornRoot))
{
    analyserController_->setDelegate(&session);
    analyserController_->setThreadController(session.threadController);
    analyserController_->setStatusManager(session.statusManager);
}

AnalyserRouting::~AnalyserRouting()
{
    unbindWindowPane();
}

void AnalyserRouting::bindWindowPane() const
{
    if (AnalyserViewController *shown = pane())
        shown->setAnalyserController(analyserController_.get());
}

void AnalyserRouting::unbindWindowPane() const
{
    AnalyserViewController *shown = pane();
    // Unbinding happens only while the pane still holds this controller, so a pane that another
    // controller has taken since is left alone.
    if (shown && shown->analyserController() == analyserController_.get())
        shown->setAnalyserController(nullptr);
}

void AnalyserRouting::showAnalysis(const QVariantMap &plan)
{
    analyserController_->resetWithAnalysisInfo(plan);
    if (AnalyserViewController *shown = pane()) {
        // The controller is bound again before the reset notice, so the pane reads the plan just
        // loaded even if it held another controller.
        shown->setAnalyserController(analyserController_.get());
        shown->analyserReset();
    }
    panes_.show(ContentPane::Analyser);
}

void AnalyserRouting::offerPlanTable()
{
    if (AnalyserViewController *shown = pane()) {
        shown->setAnalyserController(analyserController_.get());
        shown->createPlanTable(window_.sheetParent());
    }
}
