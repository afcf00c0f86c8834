/*
 * Tracks the active content pane and passes changes on to the window, and remembers the pane shown
 * before a run switched to Busy.
 */
#include "document/PaneSelection.h"

#include "document/DocumentWindow.h"

void PaneSelection::show(ContentPane pane)
{
    if (pane == active_)
        return;
    active_ = pane;
    refresh();
}

void PaneSelection::refresh() const
{
    window_.showContent(active_);
}

void PaneSelection::beginRun()
{
    // A second beginRun while busy keeps the pane remembered earlier rather than recording Busy.
    if (active_ != ContentPane::Busy)
        beforeRun_ = active_;
    show(ContentPane::Busy);
}

void PaneSelection::endRunWithoutExecution(bool resultCleared)
{
    if (active_ != ContentPane::Busy)
        return;
    show(resultCleared ? ContentPane::Nothing : beforeRun_);
}
