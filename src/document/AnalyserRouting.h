#pragma once

#include <QVariantMap>

#include <memory>

class AnalyserController;
class AnalyserViewController;
class DocumentSession;
class DocumentWindow;
class PaneSelection;

// The document's execution plans: the model of the analyser pane, shown when an explain brings a plan,
// and the offer to create the plan table when the database lacks it.
class AnalyserRouting
{
public:
    AnalyserRouting(DocumentSession &session, DocumentWindow &window, PaneSelection &panes);
    AnalyserRouting(const AnalyserRouting &) = delete;
    AnalyserRouting &operator=(const AnalyserRouting &) = delete;
    ~AnalyserRouting();

    AnalyserController *analyserController() const { return analyserController_.get(); }
    void bindWindowPane() const;
    void unbindWindowPane() const;
    void showAnalysis(const QVariantMap &plan);
    void offerPlanTable();

private:
    // The window's analyser pane while the document has a window.
    AnalyserViewController *pane() const;

    DocumentWindow &window_;
    PaneSelection &panes_;
    std::unique_ptr<AnalyserController> analyserController_;
};
