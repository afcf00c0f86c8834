/*
 * Runs floating info panels, each a tool window with one InfoController's popped-out info column.
 * showWithSuggestedOrigin builds and places the window, wires the delegates and a thread registry
 * of its own, and starts loading. It holds a shared reference to itself in myself_. Closing the
 * window runs windowShouldClose once, which detaches the controller and removes the window.
 * waitForSafeClose then polls until no registered loading thread remains before that reference is
 * dropped.
 */
#include "browser/IndependentInfoColumnViewController.h"

#include "bridge/ThreadController.h"
#include "browser/InfoColumnView.h"
#include "browser/InfoColumnViewController.h"
#include "browser/InfoController.h"
#include "kit/CommandRouter.h"
#include "kit/ScreenPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{
// Initial size, within the window's limits of 200 to 400 wide and 400 to 800 high.
constexpr int PanelWidth = 250;
constexpr int PanelHeight = 400;

// The panel's window: its close asks the controller first.
class InfoPanelWindow : public QWidget
{
public:
    explicit InfoPanelWindow(std::function<void()> closing)
        : QWidget(nullptr, Qt::Tool), closing_(std::move(closing))
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The close is accepted at once; the callback is swapped out before it runs, so repeated
        // close events call windowShouldClose only once.
        event->accept();
        if (closing_)
            std::exchange(closing_, nullptr)();
    }

private:
    std::function<void()> closing_;
};

QList<QPointer<QWidget>> &openPanels()
{
    // Holds QPointers, so destroyed panels turn null and topInfoPanel prunes them.
    static QList<QPointer<QWidget>> panels;
    return panels;
}
} // namespace

std::shared_ptr<IndependentInfoColumnViewController>
IndependentInfoColumnViewController::create(std::shared_ptr<InfoController> info,
                                            ConnectionParametersPtr parameters)
{
    // Set before the panel exists; construction goes through new because the constructor is
    // private.
    info->setKeepConnection(true);
    return std::shared_ptr<IndependentInfoColumnViewController>(
        new IndependentInfoColumnViewController(std::move(info), std::move(parameters)));
}

IndependentInfoColumnViewController::IndependentInfoColumnViewController(std::shared_ptr<InfoController> info,
                                                                         ConnectionParametersPtr parameters)
    : infoController_(std::move(info)), connectionParameters_(std::move(parameters))
{
    managementTimer_.setSingleShot(true);
    connect(&managementTimer_, &QTimer::timeout, this,
            &IndependentInfoColumnViewController::managementRefresh);
    // Repeats every closingPollMs until waitForSafeClose stops it.
    closingTimer_.setInterval(closingPollMs);
    connect(&closingTimer_, &QTimer::timeout, this, &IndependentInfoColumnViewController::waitForSafeClose);
}

IndependentInfoColumnViewController::~IndependentInfoColumnViewController()
{
    managementTimer_.stop();
    // panel_ is a QPointer, so a window already freed through deleteLater is null here and the
    // delete does nothing.
    delete panel_;
}

QWidget *IndependentInfoColumnViewController::topInfoPanel()
{
    QList<QPointer<QWidget>> &panels = openPanels();
    panels.removeAll(nullptr);
    // Searched newest first, so the most recently opened visible panel wins; hidden panels, such
    // as those hidden while the application is inactive, are skipped.
    for (auto it = panels.crbegin(); it != panels.crend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return nullptr;
}

void IndependentInfoColumnViewController::showWithSuggestedOrigin(const QPoint &origin)
{
    Q_ASSERT_X(infoController_, "IndependentInfoColumnViewController", "Needs info controller");
    // The self-reference keeps the object alive after its creator lets go; shared_from_this
    // requires that the object came from create.
    myself_ = shared_from_this();
    viewController_ = std::make_unique<InfoColumnViewController>();
    auto *window = new InfoPanelWindow([this] { windowShouldClose(); });
    window->setObjectName(QStringLiteral("InfoPanel"));
    window->setWindowTitle(infoController_->name());
    window->setMinimumSize(200, 400);
    window->setMaximumSize(400, 800);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewController_->view());
    window->resize(PanelWidth, PanelHeight);
    // Wholly on the screen, however far the opener's point or the cascade of panels lies out.
    ScreenPlacement::placeOnScreen(window, origin);
    panel_ = window;
    openPanels() << panel_;
    CommandRouter::shared().setWindowResponder(window, this);
    // The panel has no menu bar, so the menus' Close Tab key never reaches it: it gets the key itself.
    auto *closeTab = new QShortcut(QKeySequence::Close, window);
    connect(closeTab, &QShortcut::activated, this, [this] { performCloseTab(nullptr); });
    // A utility panel is not in the way while the user works in another application.
    connect(qApp, &QGuiApplication::applicationStateChanged, window, [window](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            window->show();
        else if (state == Qt::ApplicationInactive)
            window->hide();
    });

    // The registry and the delegates are in place before loading starts, so the first loads
    // register with this panel and report to it.
    threadController_ = std::make_shared<ThreadController>();
    infoController_->setThreadController(threadController_);
    infoController_->setDelegate(this);
    infoController_->setInfoDelegate(this);
    viewController_->setInfoController(infoController_);
    viewController_->setPoppedOut(true);
    window->show();
    window->raise();
    window->activateWindow();
    infoController_->startLoadingImmediately();
}

void IndependentInfoColumnViewController::performCloseTab(QObject *)
{
    if (panel_)
        panel_->close();
}

void IndependentInfoColumnViewController::windowShouldClose()
{
    // Detaching everything first means no further update or request reaches this object while it
    // waits.
    infoController_->resetInfoUsingBrowserElement(nullptr, nullptr);
    managementTimer_.stop();
    infoController_->setDelegate(nullptr);
    infoController_->setInfoDelegate(nullptr);
    viewController_->setInfoController(nullptr);
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
    // Polling starts before the first check, which stops it at once when no thread is registered.
    closingTimer_.start();
    waitForSafeClose();
}

// Polled on the main thread: the controller's loading threads register with the panel's own registry.
void IndependentInfoColumnViewController::waitForSafeClose()
{
    // Still busy, so the next poll checks again closingPollMs later.
    if (threadController_ && threadController_->numberOfRegisteredThreads(true) > 0)
        return;
    closingTimer_.stop();
    // myself_ is moved out, so alive() is false from here on. Releasing in a later event-loop turn
    // keeps the object and its timers alive through the current call; the last reference may
    // destroy it then.
    QTimer::singleShot(0, this, [self = std::move(myself_)]() mutable {
        self->infoController_.reset();
        self.reset();
    });
}

void IndependentInfoColumnViewController::managementRefresh()
{
    if (infoController_)
        infoController_->refresh();
}

bool IndependentInfoColumnViewController::infoControllerShouldLoadExtendedInfo(InfoController *)
{
    return true;
}

void IndependentInfoColumnViewController::infoHasBeenUpdated(qint64 sectionType)
{
    if (!viewController_)
        return;
    // -1 means the whole info changed; any other value names one section.
    if (sectionType == -1)
        viewController_->infoControllerUpdate();
    else
        viewController_->infoUpdated(sectionType);
    // Each update restarts the single shot, so a fully loaded panel in management mode refreshes
    // once managementRefreshMs pass without another update.
    if (infoController_ && infoController_->fullyLoaded() && infoController_->managementMode())
        managementTimer_.start(managementRefreshMs);
}

void IndependentInfoColumnViewController::requestSeparatedViewOfInfoController(
    std::shared_ptr<InfoController> controller)
{
    auto next = create(std::move(controller), connectionParameters_);
    // The new panel cascades 20 px up and left of this one, from (0,0) when the window is gone;
    // placeOnScreen keeps it on screen.
    const QPoint here = panel_ ? panel_->pos() : QPoint();
    next->showWithSuggestedOrigin(here + QPoint(-20, -20));
}

qint64 IndependentInfoColumnViewController::infoControllerNeedsTabLabel(InfoController *)
{
    return connectionParameters_ ? qint64(connectionParameters_->label()) : 0;
}

QString IndependentInfoColumnViewController::infoControllerNeedsActiveConnectionName(InfoController *)
{
    return connectionParameters_ ? connectionParameters_->connectionName() : QString();
}

bool IndependentInfoColumnViewController::connectedControllerWantsRootReservationFor(ConnectedController *,
                                                                                     const QString &)
{
    // Every reservation, focus change and selection clear is granted.
    return true;
}

void IndependentInfoColumnViewController::connectedControllerWantsEndRootReservation(ConnectedController *) {}

bool IndependentInfoColumnViewController::connectedControllerWantsToChangeFocus(ConnectedController *, bool)
{
    return true;
}

bool IndependentInfoColumnViewController::connectedControllerWantsClearRootSelection(ConnectedController *)
{
    return true;
}

ConnectionParametersPtr
IndependentInfoColumnViewController::connectedControllerWantsConnectionParameters(ConnectedController *)
{
    return connectionParameters_;
}

QString
IndependentInfoColumnViewController::connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *)
{
    // Without parameters, the identifier is just the three separators.
    if (!connectionParameters_)
        return QStringLiteral("___");
    // Joined and uppercased: server db.local, port 5432, database sales and user ann give
    // DB.LOCAL_5432_SALES_ANN.
    return QStringLiteral("%1_%2_%3_%4")
        .arg(connectionParameters_->server(), connectionParameters_->port(),
             connectionParameters_->database(), connectionParameters_->userName())
        .toUpper();
}
