/*
 * Runs the shared step wizard and answers its delegate questions: which buttons work on which
 * page, and when the transfer starts. runWizard builds the controller, sizes it from the pages and
 * shows it as a sheet. Arriving at the status page starts the transfer once per run.
 */
#include "transfer/TransferAssistant.h"

#include "transfer/TransferSubViewController.h"

#include <QPushButton>
#include <QWidget>

#include <utility>

TransferAssistant::~TransferAssistant()
{
    closeWizard();
}

void TransferAssistant::runWizard(QWidget *window, const QString &title)
{
    // Reset so that each run of the wizard may begin one transfer.
    transferBegun_ = false;
    wizard_ = new AssistantWindowController;
    wizard_->setDelegate(this);
    wizard_->setWindowTitle(title);
    wizard_->setResizable(largestPageSize(), largestPageMinimum());
    // Return goes to the next step: a page's own buttons (choosing a file, say) take it only as a click
    // or a space, never as the window's default action, however they got the focus.
    for (TransferSubViewController *page : allPages()) {
        if (page && page->view()) {
            for (QPushButton *button : page->view()->findChildren<QPushButton *>())
                button->setAutoDefault(false);
        }
    }
    wizard_->runAsSheet(window);
}

QSize TransferAssistant::largestPageSize() const
{
    // A default QSize is invalid, so with no page views this answers an invalid size;
    // largestPageMinimum starts at 0 by 0 instead.
    QSize largest;
    for (TransferSubViewController *page : allPages()) {
        if (page && page->view())
            largest = largest.expandedTo(page->view()->sizeHint());
    }
    return largest;
}

QSize TransferAssistant::largestPageMinimum() const
{
    QSize largest(0, 0);
    for (TransferSubViewController *page : allPages()) {
        if (page && page->view())
            largest = largest.expandedTo(page->view()->minimumSizeHint());
    }
    return largest;
}

void TransferAssistant::closeWizard()
{
    // The delegate is cleared before deletion, so the controller has no delegate left to call
    // while it is torn down. If the sheet already deleted the controller, the QPointer is null and
    // nothing happens.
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

void TransferAssistant::assistantWindowController(AssistantWindowController *,
                                                  AssistantWindowSubViewController *page)
{
    // std::exchange marks the transfer begun and answers the earlier value, so only the first
    // arrival at the status page in a run begins it.
    if (page != statusPage() || std::exchange(transferBegun_, true))
        return;
    beginTransfer();
}
