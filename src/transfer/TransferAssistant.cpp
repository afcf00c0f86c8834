#include "transfer/TransferAssistant.h"

#include "transfer/TransferSubViewController.h"

#include <QLayout>

TransferAssistant::~TransferAssistant()
{
    closeWizard();
}

void TransferAssistant::runWizard(QWidget *window, const QString &title)
{
    pageSize_ = largestPageSize();
    wizard_ = new AssistantWindowController;
    wizard_->setDelegate(this);
    wizard_->setWindowTitle(title);
    // The window may be resized; it is never smaller than its page needs.
    wizard_->layout()->setSizeConstraint(QLayout::SetMinimumSize);
    wizard_->runAsSheet(window);
}

QSize TransferAssistant::largestPageSize() const
{
    QSize largest;
    for (TransferSubViewController *page : allPages()) {
        if (page && page->view())
            largest = largest.expandedTo(page->view()->sizeHint());
    }
    return largest;
}

void TransferAssistant::fitPage(TransferSubViewController *page)
{
    QWidget *view = page ? page->view() : nullptr;
    if (!view || !wizard_)
        return;
    // The page on screen has the size the user left the window at.
    auto *shown = static_cast<TransferSubViewController *>(wizard_->currentViewController());
    if (shown && shown->view() && shown->view()->isVisible())
        pageSize_ = shown->view()->size();
    view->setMinimumSize(0, 0);
    view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    view->resize(pageSize_.expandedTo(view->minimumSizeHint()));
    QMetaObject::invokeMethod(
        this, [this, guarded = QPointer<QWidget>(view)] { releasePage(guarded); }, Qt::QueuedConnection);
}

void TransferAssistant::releasePage(QWidget *view)
{
    if (!view || !wizard_ || !currentPage() || currentPage()->view() != view)
        return;
    view->setMinimumSize(0, 0);
    view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TransferAssistant::closeWizard()
{
    if (wizard_)
        wizard_->setDelegate(nullptr);
    delete wizard_;
}

TransferSubViewController *TransferAssistant::currentPage() const
{
    return wizard_ ? static_cast<TransferSubViewController *>(wizard_->currentViewController()) : nullptr;
}

bool TransferAssistant::statusShowing() const
{
    return wizard_ && statusPage() && wizard_->currentViewController() == statusPage();
}

bool TransferAssistant::canMoveForwardForAssistantWindowController(AssistantWindowController *)
{
    const TransferSubViewController *current = currentPage();
    return current && current->canContinue();
}

bool TransferAssistant::canMoveBackwardForAssistantWindowController(AssistantWindowController *)
{
    return wizard_ && wizard_->currentViewController() != firstPage() && !statusShowing();
}

bool TransferAssistant::canCancelAssistantWindowController(AssistantWindowController *)
{
    return !statusShowing();
}

bool TransferAssistant::forwardButtonCancelsAssistantWindowController(AssistantWindowController *)
{
    return statusShowing();
}
