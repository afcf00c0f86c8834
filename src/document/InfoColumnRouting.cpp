/*
 * Keeps the document's info column in step with its own InfoController, made with the root client
 * and given the session's thread controller and status manager. The session's connection and
 * result announcements reset the controller to show nothing, and renewed metadata clears its
 * caches; the subscriptions live as long as this object. Loads from the browser or a statement
 * reset the controller and redraw the column in full, while the controller's own section updates
 * reach the column only while it is bound to this controller. bindWindowPane and unbindWindowPane
 * attach and detach the window's shared column, and the destructor unbinds before it clears both
 * delegates.
 */
#include "document/InfoColumnRouting.h"

#include "browser/IndependentInfoColumnViewController.h"
#include "browser/InfoColumnViewController.h"
#include "browser/InfoController.h"
#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "tabs/TabbedDocument.h"

#include <QScreen>

namespace
{
// The floating panel's expected height, used to centre a new panel against the info column.
constexpr int PanelHeight = 400;
// Offset between cascaded panels and from the column's left edge.
constexpr int Cascade = 20;
} // namespace

InfoColumnRouting::InfoColumnRouting(const TabbedDocument &tab, DocumentSession &session,
                                     DocumentWindow &window)
    : tab_(tab), session_(session), window_(window),
      infoController_(std::make_shared<InfoController>(session.vornRoot))
{
    infoController_->setDelegate(&session);
    infoController_->setInfoDelegate(this);
    infoController_->setThreadController(session.threadController);
    infoController_->setStatusManager(session.statusManager);
    // A new or lost connection, a cleared result and another result on its way all empty the
    // column the same way.
    for (SessionAnnouncement<> *news : {&session.connectedNews, &session.disconnectedNews,
                                        &session.resultClearedNews, &session.otherResultComingNews})
        subscriptions_.push_back(news->subscribe([this] { showNothing(); }));
    subscriptions_.push_back(session.metadataRenewedNews.subscribe([this] { clearCaches(); }));
}

InfoColumnRouting::~InfoColumnRouting()
{
    unbindWindowPane();
    infoController_->setInfoDelegate(nullptr);
    infoController_->setDelegate(nullptr);
}

InfoColumnViewController *InfoColumnRouting::infoColumnViewController() const
{
    return window_.paneAs<InfoColumnViewController>(DocumentWindow::Pane::InfoColumn);
}

// The details of an element loaded while the tab was in the background were not read then: the
// column would go on saying that they are loading.
void InfoColumnRouting::bindWindowPane() const
{
    if (InfoColumnViewController *column = infoColumnViewController()) {
        column->setInfoController(infoController_);
        infoController_->columnShown();
    }
}

void InfoColumnRouting::unbindWindowPane() const
{
    InfoColumnViewController *column = infoColumnViewController();
    // The window's column may already show another document's controller; only this one's is taken
    // away.
    if (column && column->infoController() == infoController_)
        column->setInfoController(nullptr);
}

void InfoColumnRouting::showNothing()
{
    // A null element and result set leave the controller showing nothing; -1 asks the column for a
    // full redraw.
    infoController_->resetInfoUsingBrowserElement(nullptr, nullptr);
    if (InfoColumnViewController *column = infoColumnViewController())
        column->infoUpdated(-1);
}

void InfoColumnRouting::showStatementResult(const BrowserElementPtr &element,
                                            const std::shared_ptr<VornResultset> &resultset)
{
    infoController_->resetInfoUsingSqlBrowserElement(element, resultset);
    if (InfoColumnViewController *column = infoColumnViewController())
        column->infoUpdated(-1);
}

void InfoColumnRouting::browserLoadedElement(const BrowserElementPtr &element,
                                             const std::shared_ptr<VornResultset> &resultset)
{
    infoController_->resetInfoUsingBrowserElement(element, resultset);
    if (InfoColumnViewController *column = infoColumnViewController())
        column->infoUpdated(-1);
}

void InfoColumnRouting::showInfoOfElementSeparately(const BrowserElementPtr &element)
{
    infoController_->referToBrowserElement(element);
}

void InfoColumnRouting::refreshColumn() const
{
    if (InfoColumnViewController *column = infoColumnViewController())
        column->infoControllerUpdate();
}

void InfoColumnRouting::clearCaches()
{
    infoController_->clearCaches();
}

void InfoColumnRouting::tableRowsChanged(const QString &schema, const QString &table)
{
    const BrowserElementPtr shown = infoController_->browserElement();
    // Only a table the controller shows in browsing mode, matched by both name and schema, is read
    // again.
    if (infoController_->managementMode() || !shown || shown->browserType() != BrowserElement::Table ||
        shown->name() != table || shown->schema() != schema)
        return;
    // What the pages kept was read before the rows were written; the details load a moment later, once
    // the grid has read the rows.
    infoController_->clearCaches();
    // The null result set keeps the shown table but makes its pages load again.
    browserLoadedElement(shown, nullptr);
}

bool InfoColumnRouting::infoControllerShouldLoadExtendedInfo(InfoController *)
{
    return window_.showsInfoColumn();
}

void InfoColumnRouting::infoHasBeenUpdated(qint64 sectionType)
{
    InfoColumnViewController *column = infoColumnViewController();
    // Updates for a controller the column no longer shows are dropped; -1 is a full redraw, any
    // other value redraws just that section.
    if (!column || column->infoController() != infoController_)
        return;
    if (sectionType == -1)
        column->infoControllerUpdate();
    else
        column->infoUpdated(sectionType);
}

// A new panel opens at the info column's left edge, or cascades from the topmost open panel.
void InfoColumnRouting::requestSeparatedViewOfInfoController(std::shared_ptr<InfoController> controller)
{
    QPoint origin(Cascade, Cascade);
    // Example: a top panel at (300, 200) gives (280, 180). Without panels, a column whose view
    // starts at global (0, 100) and is 600 high gives (20, 200); a view shorter than 400 gets no
    // downward shift. With neither, the panel goes to (20, 20).
    if (QWidget *top = IndependentInfoColumnViewController::topInfoPanel()) {
        origin = top->pos() + QPoint(-Cascade, -Cascade);
    } else if (InfoColumnViewController *column = infoColumnViewController()) {
        const QWidget *view = column->view();
        const QPoint left = view->mapToGlobal(QPoint(0, 0));
        origin = QPoint(left.x() + Cascade, left.y() + std::max(0, (view->height() - PanelHeight) / 2));
    }
    IndependentInfoColumnViewController::create(std::move(controller), session_.connectionParameters())
        ->showWithSuggestedOrigin(origin);
}

qint64 InfoColumnRouting::infoControllerNeedsTabLabel(InfoController *)
{
    // The tab's label is passed on as its integer value.
    return qint64(tab_.tabLabel());
}

QString InfoColumnRouting::infoControllerNeedsActiveConnectionName(InfoController *)
{
    // Without a live connection there is no active name, even when parameters are kept.
    if (!session_.vornRoot->hasConnection())
        return QString();
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    return parameters ? parameters->connectionName() : QString();
}
