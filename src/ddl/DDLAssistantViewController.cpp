/*
 * Runs a create assistant. Each run builds a new wizard, a new shared data map and a new step list
 * through the subclass's setupViewControllers. Every wizard question is then answered from the
 * steps' roles and the run's DdlCreateState through DdlNavigation. Showing the Create page moves
 * the state from Editing to Creating and queues createAction: it leases the root, runs
 * createStatements on a worker through runReserved, and ends in endSuccess (Created) or endError
 * (back to Editing). Weak copies of alive_ let queued and worker callbacks skip their work once
 * the assistant is gone.
 */
#include "ddl/DDLAssistantViewController.h"

#include "connection/ConnectedControllerDelegate.h"
#include "ddl/DDLController.h"
#include "ddl/DDLControllerDelegate.h"
#include "ddl/DDLSimpleTextViewController.h"
#include "kit/AssistantWindowController.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace
{

QString ddlText(const char *text)
{
    return QCoreApplication::translate("ddl", text);
}

} // namespace

DDLAssistantViewController::DDLAssistantViewController() = default;

DDLAssistantViewController::~DDLAssistantViewController()
{
    // wizard_ is a QPointer, so it is null if Qt already deleted the wizard. The delegate is
    // cleared before the delete so the wizard cannot reach this object while it is torn down.
    if (wizard_) {
        wizard_->setDelegate(nullptr);
        delete wizard_;
    }
}

void DDLAssistantViewController::runForDDLController(DDLController *controller, QWidget *window)
{
    // Each run gets a new map, so the new pages start empty while pages of an earlier run keep the
    // old one.
    sharedData_ = std::make_shared<QVariantMap>();
    controller_ = controller;
    if (wizard_) {
        wizard_->setDelegate(nullptr);
        // deleteLater leaves the old wizard's deletion to the event loop, unlike the destructor's
        // immediate delete.
        wizard_->deleteLater();
    }
    wizard_ = new AssistantWindowController(window);
    // With WA_DeleteOnClose off, closing does not delete the wizard. This object deletes it on the
    // next run or in its destructor.
    wizard_->setAttribute(Qt::WA_DeleteOnClose, false);
    wizard_->setDelegate(this);
    // The step list and createPage_ are emptied before setupViewControllers, so the steps it adds
    // form this run's list and any Create page found belongs to this run.
    steps_.clear();
    createPage_ = nullptr;
    setupViewControllers();
    state_ = DdlCreateState::Editing;
    // One window size for every step: the largest page's, so that the buttons stay where they are.
    wizard_->setResizable(largestPageSize());
    wizard_->runAsSheet(window);
}

QSize DDLAssistantViewController::largestPageSize() const
{
    // Each page counts with the size it was explicitly given, or else its sizeHint. expandedTo
    // keeps the larger width and the larger height separately: 520x320 and 600x280 give 600x320.
    // With no pages the result is 0x0.
    QSize largest(0, 0);
    for (const auto &step : steps_) {
        const QWidget *view = step.page ? step.page->view() : nullptr;
        if (view)
            largest =
                largest.expandedTo(view->testAttribute(Qt::WA_Resized) ? view->size() : view->sizeHint());
    }
    return largest;
}

void DDLAssistantViewController::addPage(const QString &identifier, const QString &name, DdlPageRole role,
                                         std::unique_ptr<DDLSubViewController> page)
{
    // All pages of one run receive the same map object, so a value one data page writes is visible
    // to the others.
    page->setSharedData(sharedData_);
    page->setDelegate(this);
    page->setDdlController(controller_);
    steps_.push_back({identifier, name, role, std::move(page)});
}

DDLSimpleTextViewController *DDLAssistantViewController::addTextStep(const QString &identifier,
                                                                     const QString &name, DdlPageRole role,
                                                                     const QString &text)
{
    auto page = std::make_unique<DDLSimpleTextViewController>();
    DDLSimpleTextViewController *raw = page.get();
    raw->setText(text);
    // Text pages take no part in the run's data.
    steps_.push_back({identifier, name, role, std::move(page)});
    // Only a Create-role text page becomes createPage_. If several are added, the last one is
    // kept.
    if (role == DdlPageRole::Create)
        createPage_ = raw;
    return raw;
}

DDLSubViewController *DDLAssistantViewController::stepPage(qsizetype step) const
{
    // Any out-of-range index, including -1 from stepOf, gives null instead of indexing steps_.
    return step >= 0 && step < stepCount() ? steps_[step].page.get() : nullptr;
}

DDLSubViewController *DDLAssistantViewController::page(const QString &identifier) const
{
    return stepPage(stepOf(identifier));
}

qsizetype DDLAssistantViewController::stepOf(const QString &identifier) const
{
    for (qsizetype i = 0; i < stepCount(); ++i)
        if (steps_[i].identifier == identifier)
            return i;
    return -1;
}

qsizetype DDLAssistantViewController::shownStep() const
{
    if (!wizard_)
        return -1;
    // Compares the wizard's current view controller with each page. Callers treat -1, meaning no
    // wizard or no matching page, as a case to refuse or to give the Start title.
    for (qsizetype i = 0; i < stepCount(); ++i)
        if (steps_[i].page.get() == wizard_->currentViewController())
            return i;
    return -1;
}

bool DDLAssistantViewController::earlierPagesCanContinue(qsizetype step) const
{
    // Only earlier Data pages are checked; other roles never block. For step 3 with Data pages at
    // 0 and 2, both must be able to continue.
    for (qsizetype i = 0; i < step; ++i)
        if (steps_[i].role == DdlPageRole::Data && !steps_[i].page->canContinue())
            return false;
    return true;
}

bool DDLAssistantViewController::shownPageCanContinue(qsizetype step) const
{
    // Callers pass an index already checked against the step list.
    return steps_[step].page->canContinue();
}

QString DDLAssistantViewController::stepName(qsizetype step) const
{
    return steps_[step].name;
}

QString DDLAssistantViewController::titleForAssistantWindowController(AssistantWindowController *)
{
    return title();
}

QStringList
DDLAssistantViewController::pageIdentifiersForAssistantWindowController(AssistantWindowController *)
{
    QStringList identifiers;
    for (const Step &step : steps_)
        identifiers << step.identifier;
    return identifiers;
}

QString DDLAssistantViewController::nameForPageIdentifier(const QString &identifier,
                                                          AssistantWindowController *)
{
    const qsizetype step = stepOf(identifier);
    // An unknown identifier gives a fixed placeholder instead of reaching stepName with -1.
    return step < 0 ? QStringLiteral("nameForPageIdentifier") : stepName(step);
}

AssistantWindowSubViewController *
DDLAssistantViewController::viewControllerForPageIdentifier(const QString &identifier,
                                                            AssistantWindowController *)
{
    const qsizetype step = stepOf(identifier);
    if (step < 0)
        return nullptr;
    // Switching to Creating means a repeated request for this page starts no second run. Only
    // endError's return to Editing lets the next request start another.
    if (steps_[step].role == DdlPageRole::Create && state_ == DdlCreateState::Editing) {
        state_ = DdlCreateState::Creating;
        // After the page is shown: the wizard finishes its change of page first.
        QMetaObject::invokeMethod(
            qApp,
            [this, alive = std::weak_ptr<const char>(alive_)] {
                if (!alive.expired())
                    createAction();
            },
            Qt::QueuedConnection);
    }
    return steps_[step].page.get();
}

bool DDLAssistantViewController::canNavigateToPageIdentifier(const QString &identifier,
                                                             AssistantWindowController *)
{
    const qsizetype step = stepOf(identifier);
    if (step < 0)
        return false;
    // Whether a step may be entered depends on its role, the run state and whether every earlier
    // data page can continue.
    return DdlNavigation::canNavigateTo(steps_[step].role, state_, earlierPagesCanContinue(step));
}

bool DDLAssistantViewController::canMoveForwardForAssistantWindowController(AssistantWindowController *)
{
    const qsizetype step = shownStep();
    if (step < 0)
        return false;
    const DdlPageRole role = steps_[step].role;
    // Only Data and Script pages report readiness; for any other role, pageReady is false.
    const bool pageReady =
        (role == DdlPageRole::Data || role == DdlPageRole::Script) && shownPageCanContinue(step);
    return DdlNavigation::canMoveForward(role, state_, pageReady);
}

bool DDLAssistantViewController::canMoveBackwardForAssistantWindowController(AssistantWindowController *)
{
    const qsizetype step = shownStep();
    return step >= 0 && DdlNavigation::canMoveBackward(steps_[step].role, state_);
}

bool DDLAssistantViewController::canCancelAssistantWindowController(AssistantWindowController *)
{
    return DdlNavigation::canCancel(state_);
}

QString
DDLAssistantViewController::titleForForwardButtonForAssistantWindowController(AssistantWindowController *)
{
    const qsizetype step = shownStep();
    // With no page shown, the button gets the Start role's title.
    return DdlNavigation::forwardButtonTitle(step < 0 ? DdlPageRole::Start : steps_[step].role);
}

bool DDLAssistantViewController::forwardButtonCancelsAssistantWindowController(AssistantWindowController *)
{
    return DdlNavigation::forwardButtonCancels(state_);
}

void DDLAssistantViewController::DDLSubViewControllerDelegateUpdated(DDLSubViewController *)
{
    reevaluate();
}

void DDLAssistantViewController::DDLSubViewControllerWantsToClose(DDLSubViewController *)
{
    // Nothing happens when the wizard is already gone.
    if (wizard_)
        wizard_->cancel();
}

void DDLAssistantViewController::DDLSubViewControllerWantsToInsertCodeIntoEditor(DDLSubViewController *,
                                                                                 const QString &code)
{
    if (controller_)
        controller_->assistantWantsToInsertCodeIntoEditor(code);
}

void DDLAssistantViewController::reevaluate()
{
    // reevaluateInterface makes the wizard ask its delegate again. Any change to state_ or to a
    // page's readiness needs this before the buttons reflect it.
    if (wizard_)
        wizard_->reevaluateInterface();
}

void DDLAssistantViewController::createAction()
{
    // Without a controller or a Create text page, there is nothing to run with or report into, so
    // no root is reserved.
    if (!controller_ || !createPage_)
        return;
    const CreateRun run = createRun();
    createPage_->showProgress(true);
    RootLease lease = controller_->leaseRoot(run.reservation);
    // If the root cannot be leased, the state goes back to Editing and no worker starts.
    if (!lease) {
        createPage_->showProgress(false);
        createPage_->setText(QStringLiteral("ERROR"));
        state_ = DdlCreateState::Editing;
        reevaluate();
        return;
    }
    struct Outcome {
        bool created = false;
        QString error;
    };
    controller_->runReserved(
        std::move(lease), {run.threadName},
        [controller = controller_, statements = createStatements(), label = run.typeLabel] {
            Outcome outcome;
            outcome.created = controller->executeCreateSql(statements, label, &outcome.error);
            return outcome;
        },
        [this, alive = std::weak_ptr<const char>(alive_)](const Outcome &outcome) {
            // A result that arrives after the assistant was destroyed is ignored.
            if (alive.expired())
                return;
            if (outcome.created)
                endSuccess();
            else
                endError(outcome.error);
        },
        [](const QString &message) {
            // This callable turns a message into an unsuccessful Outcome, of the same shape the
            // worker returns.
            return Outcome{false, message};
        });
}

void DDLAssistantViewController::endSuccess()
{
    QString text = createRun().success;
    // For databases that need a commit, a note naming the database type follows after blank lines.
    if (controller_->needsCommitBeforeObjectIsVisible())
        text = QStringLiteral("%1\n\n\n%2")
                   .arg(text,
                        ddlText("Please note that on %1 databases new objects are not visible in the browser "
                                "until you perform a Commit.")
                            .arg(controller_->databaseType()));
    createPage_->setText(text);
    createPage_->showProgress(false);
    state_ = DdlCreateState::Created;
    // The DDL delegate, if there is one, is asked to reload connection info in the background.
    if (controller_->ddlDelegate())
        controller_->ddlDelegate()->DDLControllerNeedsBackgroundReloadConnectionInfo();
    reevaluate();
}

void DDLAssistantViewController::endError(const QString &error)
{
    const CreateRun run = createRun();
    // Shows, for example, "errorTitle:", a blank line, the error, a blank line, then the retry
    // hint.
    createPage_->setText(QStringLiteral("%1:\n\n%2\n\n%3").arg(run.errorTitle, error, run.retryHint));
    createPage_->showProgress(false);
    // Back in Editing, the user can go back, change the pages and show the Create page again,
    // which starts a new run.
    state_ = DdlCreateState::Editing;
    // A failed script may still have changed the schema (a statement before the one that failed).
    if (controller_->ddlDelegate())
        controller_->ddlDelegate()->DDLControllerNeedsBackgroundReloadConnectionInfo();
    reevaluate();
}
