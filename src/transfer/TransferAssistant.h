#pragma once

#include "kit/AssistantWindowController.h"
#include "kit/AssistantWindowControllerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class TransferSubViewController;
class QWidget;

// What the import and the export assistant share: the step wizard they run as a sheet on the document
// window, and the buttons of their steps. Forward goes on when the current page can continue; the
// forward button of the overview (Import, Export) brings up the status page, which begins the
// transfer, once per run of the wizard. The status page, the last step, is left only through its
// forward button, which closes the assistant.
// The window keeps one size from step to step, large enough for its largest page from the start, and
// the user may make it larger; it grows only when a page needs more room than it has. Its smallest
// size holds every page, so that no step grows a window the user made as small as it goes.
class TransferAssistant : public QObject, public AssistantWindowControllerDelegate
{
    Q_OBJECT
public:
    ~TransferAssistant() override;

    AssistantWindowController *assistantWindowController() const { return wizard_; }

    bool canMoveForwardForAssistantWindowController(AssistantWindowController *) override;
    bool canMoveBackwardForAssistantWindowController(AssistantWindowController *) override;
    bool canCancelAssistantWindowController(AssistantWindowController *) override;
    bool forwardButtonCancelsAssistantWindowController(AssistantWindowController *) override;
    void assistantWindowController(AssistantWindowController *,
                                   AssistantWindowSubViewController *page) override;

protected:
    TransferAssistant() = default;

    void runWizard(QWidget *window, const QString &title);
    // Every page the wizard may show.
    virtual QList<TransferSubViewController *> allPages() const = 0;
    // The room the largest page asks for, which the window starts with: by default the largest of the
    // pages' own size hints.
    virtual QSize largestPageSize() const;
    // The least room every page needs, which the window never goes below: by default the largest of
    // the pages' own minimum size hints.
    virtual QSize largestPageMinimum() const;
    // The wizard goes before the pages whose views it shows: subclasses call this first when they go.
    void closeWizard();
    TransferSubViewController *currentPage() const;
    bool statusShowing() const;
    virtual TransferSubViewController *firstPage() const = 0;
    virtual TransferSubViewController *statusPage() const = 0;
    // Starts the import or export: the status page has come up.
    virtual void beginTransfer() = 0;

    // A sheet of the document window, which deletes it when it closes first.
    QPointer<AssistantWindowController> wizard_;

private:
    bool transferBegun_ = false;
};
