/*
 * Manages the swappable slot of the content split. It owns the empty, not-supported, simple-text
 * and simple-action controllers, which windowLoaded creates, and borrows the result grid, analyser
 * and procedure panes. windowLoaded must run before show, which dereferences all of these. show
 * places the chosen view through SplitViewController; only for the grid and the procedure editor
 * does it call the callback, so the owner can relink keyboard handling.
 */
#include "window/WindowContentPane.h"

#include "kit/ColoredView.h"
#include "window/ContentSplitView.h"
#include "window/EmptyViewController.h"
#include "window/MainSplitView.h"
#include "window/NotSupportedViewController.h"
#include "window/SimpleActionViewController.h"
#include "window/SimpleTextViewController.h"
#include "window/SplitViewController.h"

WindowContentPane::WindowContentPane(SplitViewController &split,
                                     std::function<void(PaneViewController *)> keyboardPaneShown)
    : split_(split), keyboardPaneShown_(std::move(keyboardPaneShown))
{
}

WindowContentPane::~WindowContentPane() = default;

void WindowContentPane::windowLoaded(PaneViewController *resultset, PaneViewController *analyser,
                                     PaneViewController *procedure, QWidget *sqlEditor)
{
    resultset_ = resultset;
    analyser_ = analyser;
    procedure_ = procedure;
    empty_ = std::make_unique<EmptyViewController>();
    notSupported_ = std::make_unique<NotSupportedViewController>();
    simpleText_ = std::make_unique<SimpleTextViewController>();
    simpleAction_ = std::make_unique<SimpleActionViewController>();
    // The empty view is handed the SQL editor's widget to follow.
    empty_->followSqlEditor(sqlEditor);
}

void WindowContentPane::show(ContentPane pane)
{
    switch (pane) {
    case ContentPane::Nothing:
        split_.setContentView(empty_->view());
        break;
    case ContentPane::Resultset:
        split_.setContentView(resultset_->view());
        // Only the grid and procedure panes are reported; the other views leave the responder
        // chain as it was.
        keyboardPaneShown_(resultset_);
        break;
    case ContentPane::Analyser:
        split_.setContentView(analyser_->view());
        break;
    case ContentPane::SimpleText:
        split_.setContentView(simpleText_->view());
        break;
    case ContentPane::SimpleAction:
        split_.setContentView(simpleAction_->view());
        break;
    case ContentPane::Procedure:
        split_.setContentView(procedure_->view());
        keyboardPaneShown_(procedure_);
        break;
    case ContentPane::Busy:
        showBusy();
        break;
    case ContentPane::NotSupported:
        split_.setContentView(notSupported_->view());
        break;
    }
}

void WindowContentPane::showBusy()
{
    // QPointer skips a previous busy view that was already deleted elsewhere. Each Busy request
    // builds a fresh view, and the previous one is deleted later, only after the new view has
    // taken the slot.
    QPointer<QWidget> previous = busyView_;
    auto *busy = new ColoredView;
    busy->setColor(Qt::white);
    busy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    busyView_ = busy;
    split_.setContentView(busy);
    // A busy view is made for one showing only.
    if (previous)
        previous->deleteLater();
}
