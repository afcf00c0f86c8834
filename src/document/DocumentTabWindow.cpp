#include "document/DocumentTabWindow.h"

#include "window/FeaturedToolbar.h"
#include "window/MainSplitView.h"
#include "window/MainWindowDocument.h"
#include "window/PaneViewController.h"
#include "window/SimpleTextViewController.h"
#include "window/ToolbarController.h"
#include "window/ToolbarItem.h"
#include "window/ToolbarItemAdjustableLayout.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>

VornTabbedWindowController *DocumentTabWindow::controller() const
{
    return qobject_cast<VornTabbedWindowController *>(document_.windowController());
}

PaneViewController *DocumentTabWindow::pane(Pane which) const
{
    const VornTabbedWindowController *window = controller();
    return window && window->isWindowLoaded() ? window->pane(which) : nullptr;
}

SimpleTextViewController *DocumentTabWindow::textPane() const
{
    const VornTabbedWindowController *window = controller();
    return window ? window->simpleTextViewController() : nullptr;
}

void DocumentTabWindow::showContent(ContentPane pane)
{
    if (VornTabbedWindowController *window = controller())
        window->showContent(pane);
}

QWidget *DocumentTabWindow::sheetParent() const
{
    TabbedWindowController *window =
        document_.windowController() ? document_.windowController() : document_.sharedWindowController();
    return window && window->isWindowLoaded() ? window->window() : nullptr;
}

QObject *DocumentTabWindow::assistant(Sheet which) const
{
    const VornTabbedWindowController *window = controller();
    if (!window)
        return nullptr;
    return which == Sheet::Import ? window->currentImportViewController()
                                  : window->currentExportViewController();
}

QObject *DocumentTabWindow::createAssistant(Sheet which)
{
    VornTabbedWindowController *window = controller();
    if (!window)
        return nullptr;
    return which == Sheet::Import ? window->createImportViewController()
                                  : window->createExportViewController();
}

void DocumentTabWindow::dropAssistantLater(Sheet which, QObject *assistant)
{
    QPointer<VornTabbedWindowController> window = controller();
    QPointer<QObject> closed = assistant;
    QMetaObject::invokeMethod(
        qApp,
        [window, closed, which] {
            if (!window || !closed)
                return;
            if (which == Sheet::Import && window->currentImportViewController() == closed)
                window->destroyImportViewController();
            else if (which == Sheet::Export && window->currentExportViewController() == closed)
                window->destroyExportViewController();
        },
        Qt::QueuedConnection);
}

QObject *DocumentTabWindow::sharedSheet(Sheet which)
{
    VornTabbedWindowController *window = controller();
    if (!window)
        return nullptr;
    return which == Sheet::RecycleBin ? window->sharedRecycleBinViewController()
                                      : window->sharedConnectionDetailsViewController();
}

bool DocumentTabWindow::showsInfoColumn() const
{
    const VornTabbedWindowController *window = controller();
    return window && window->isWindowLoaded() && window->activeDocument() == &document_ &&
           window->mainSplitView() && window->mainSplitView()->viewBEnabled();
}

void DocumentTabWindow::statusUpdated()
{
    document_.documentStatusUpdated();
}

void DocumentTabWindow::documentUpdated()
{
    document_.documentUpdated();
}

void DocumentTabWindow::validateToolbar()
{
    VornTabbedWindowController *window = controller();
    if (FeaturedToolbar *toolbar = window ? window->toolbarController()->toolbar() : nullptr)
        toolbar->validateVisibleItems();
}
