#pragma once

#include "window/ContentPane.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class EmptyViewController;
class NotSupportedViewController;
class PaneViewController;
class SimpleActionViewController;
class SimpleTextViewController;
class SplitViewController;

// What the main window shows in its content pane, below the SQL editor: the pane the active document
// chose (the result grid, the analyser, the procedure editor, the read-only text, the text and button),
// the empty view, the notice that the database does not support it, or a busy view made for one
// showing. A pane the keyboard works in (the grid, the procedure editor) is announced as it comes in,
// for the window to put it in its keyboard's chains. Main thread.
class WindowContentPane
{
public:
    WindowContentPane(SplitViewController &split,
                      std::function<void(PaneViewController *)> keyboardPaneShown);
    WindowContentPane(const WindowContentPane &) = delete;
    WindowContentPane &operator=(const WindowContentPane &) = delete;
    ~WindowContentPane();

    // The window's panes were made: the content pane's own views are made, the empty one following the
    // SQL editor's pane.
    void windowLoaded(PaneViewController *resultset, PaneViewController *analyser,
                      PaneViewController *procedure, QWidget *sqlEditor);
    void show(ContentPane pane);

    EmptyViewController *empty() const { return empty_.get(); }
    NotSupportedViewController *notSupported() const { return notSupported_.get(); }
    SimpleTextViewController *simpleText() const { return simpleText_.get(); }
    SimpleActionViewController *simpleAction() const { return simpleAction_.get(); }

private:
    void showBusy();

    SplitViewController &split_;
    std::function<void(PaneViewController *)> keyboardPaneShown_;
    PaneViewController *resultset_ = nullptr;
    PaneViewController *analyser_ = nullptr;
    PaneViewController *procedure_ = nullptr;
    std::unique_ptr<EmptyViewController> empty_;
    std::unique_ptr<NotSupportedViewController> notSupported_;
    std::unique_ptr<SimpleTextViewController> simpleText_;
    std::unique_ptr<SimpleActionViewController> simpleAction_;
    QPointer<QWidget> busyView_;
};
