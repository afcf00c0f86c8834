#pragma once

class ContentSplitView;
class MainSplitView;
class QAction;
class QObject;
class SplitViewController;
class ToolbarController;

// Which panes of the main window show: the View menu's toggles, with titles that say what each does now,
// and the toolbar's pane buttons, kept in step with the split views. Main thread.
class WindowPaneToggles
{
public:
    WindowPaneToggles(SplitViewController &splitViews, ToolbarController &toolbar)
        : splitViews_(splitViews), toolbar_(toolbar)
    {
    }

    void toggleMainLeftView();
    void toggleMainRightView();
    void toggleContentUpperView();
    void toggleContentLowerView();
    void enableContentUpperView();
    // A pane button of the toolbar was pressed: its pane follows the button.
    void toggleSplitViews(QObject *sender);
    void toggleToolbarShown();
    void synchronizeViewButtons();
    // Retitles the pane and toolbar toggles of the View menu.
    void validateMenuItem(QAction *item) const;

private:
    MainSplitView *mainSplitView() const;
    ContentSplitView *contentSplitView() const;

    SplitViewController &splitViews_;
    ToolbarController &toolbar_;
};
