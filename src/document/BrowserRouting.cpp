#include "document/BrowserRouting.h"
#include "document/ManagementRefresh.h"
#include "status/StatusManagerDelegate.h"

#include "browser/BrowserCompletionSource.h"
#include "browser/BrowserController.h"
#include "browser/BrowserViewController.h"
#include "browser/InfoController.h"
#include "client/VornBrowserClient.h"
#include "document/ConnectionLife.h"
#include "document/DdlRouting.h"
#include "document/DocumentSession.h"
#include "document/DocumentStartInfo.h"
#include "document/DocumentWindow.h"
#include "document/ExportRouting.h"
#include "document/ImportRouting.h"
#include "document/InfoColumnRouting.h"
#include "document/NewDocumentOpening.h"
#include "document/PaneSelection.h"
#include "document/ProcedureRouting.h"
#include "document/RecyclebinRouting.h"
#include "document/StatementRouting.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorTextStorage.h"
#include "kit/ImageUtil.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetReadStatus.h"
#include "resultset/ResultsetViewController.h"
#include "resultset/RowEdits.h"
#include "status/StatusManager.h"
#include "tabs/TabbedDocument.h"
#include "window/SimpleTextController.h"
#include "window/SimpleTextViewController.h"

#include <utility>

namespace
{
const QString browserStateKey = QStringLiteral("browserController");
const QString filterKey = QStringLiteral("filter");
const QString elementKey = QStringLiteral("element");
const QString extendedFilterKey = QStringLiteral("extendedFilter");
const QString lastElementKey = QStringLiteral("lastElement");
const QString lastElementFilterKey = QStringLiteral("lastElementFilter");

// An extended filter as the info carries it: the object, or its archive once restored from disk.
// A filter handed over as itself, or kept as its archive: in base64 text, which the restoration's JSON
// keeps. Older runs had the archive's bytes read as UTF-8 text there, which brings back the archives
// of plain ASCII; text that is no archive reads as no filter.
ExtendedFilterPtr extendedFilterFrom(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return ExtendedFilter::fromArchive(value.toByteArray());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (const auto decoded =
                QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors))
            return ExtendedFilter::fromArchive(decoded.decoded);
        return ExtendedFilter::fromArchive(text.toUtf8());
    }
    return qvariant_cast<ExtendedFilterPtr>(value);
}
} // namespace

// The selected element as the status bar shows it: its name and its type's icon.
class BrowserRouting::ElementForStatusBar : public StatusBarElement
{
public:
    void setElement(BrowserElementPtr element) { element_ = std::move(element); }
    QString name() const override { return element_ ? element_->name() : QString(); }
    QIcon icon() const override
    {
        return element_
                   ? QIcon(ImageUtil::imageForBrowserElement(element_->browserType(), element_->subtype()))
                   : QIcon();
    }

private:
    BrowserElementPtr element_;
};

BrowserRouting::BrowserRouting(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                               PaneSelection &panes, StatementRouting &statements, DdlRouting &definitions,
                               SimpleTextController &text)
    : tab_(tab), session_(session), window_(window), panes_(panes), statements_(statements),
      definitions_(definitions), text_(text),
      browserController_(std::make_unique<BrowserController>(session.vornRoot)),
      sessionSchema_(*browserController_), statusBarElement_(std::make_unique<ElementForStatusBar>())
{
    browserController_->setDelegate(&session);
    browserController_->setBrowserDelegate(this);
    browserController_->setThreadController(session.threadController);
    browserController_->setStatusManager(session.statusManager);
    completionSource_ = std::make_shared<BrowserCompletionSource>(*browserController_);
    statements.sqlEditorController()->sqlEditorTextStorage()->setAutoCompleteSource(completionSource_);

    subscriptions_.push_back(session.connectedNews.subscribe([this] { startFromNewConnection(); }));
    subscriptions_.push_back(session.disconnectedNews.subscribe([this] { resetFromRoot(); }));
    subscriptions_.push_back(session.otherResultComingNews.subscribe(
        [this] { browserController_->nonBrowserResultWillBeLoaded(); }));
    subscriptions_.push_back(
        session.metadataRenewedNews.subscribe([this] { metaDataWasExternallyUpdated(); }));
    subscriptions_.push_back(
        session.metadataCheckNews.subscribe([this](bool running) { metadataCheckRuns(running); }));
    // A load that found the root busy goes now; a failure that ended the transaction is said as soon
    // as the action that met it is over.
    subscriptions_.push_back(session.reservationEndedNews.subscribe([this] {
        browserController_->rootReservationEnded();
        browserController_->transactions().offerRollbackWhenAborted();
    }));
}

BrowserRouting::~BrowserRouting()
{
    unbindWindowPane();
    browserController_->setBrowserDelegate(nullptr);
}

void BrowserRouting::meet(const Neighbours &neighbours)
{
    neighbours_.emplace(neighbours);
}

const BrowserRouting::Neighbours &BrowserRouting::neighbours() const
{
    Q_ASSERT_X(neighbours_, "BrowserRouting", "The other roles are met before the browser loads.");
    return *neighbours_;
}

BrowserViewController *BrowserRouting::browserViewController() const
{
    return window_.paneAs<BrowserViewController>(DocumentWindow::Pane::Browser);
}

void BrowserRouting::bindWindowPane() const
{
    if (BrowserViewController *pane = browserViewController()) {
        pane->setBrowserController(browserController_.get());
        pane->setDefinitionActions(&definitions_);
    }
}

void BrowserRouting::unbindWindowPane() const
{
    if (BrowserViewController *pane = paneShowingBrowser()) {
        pane->setBrowserController(nullptr);
        pane->setDefinitionActions(nullptr);
    }
}

BrowserViewController *BrowserRouting::paneShowingBrowser() const
{
    BrowserViewController *pane = browserViewController();
    return pane && pane->browserController() == browserController_.get() ? pane : nullptr;
}

void BrowserRouting::selectDefaultSchema()
{
    if (BrowserViewController *pane = paneShowingBrowser())
        pane->schemaSelectionUpdated(nullptr);
}

BrowserElementPtr BrowserRouting::selectedElement() const
{
    const BrowserElementStore *store = browserController_->browserElementStore();
    return store ? store->selectedElement() : nullptr;
}

QString BrowserRouting::selectedSchema() const
{
    const BrowserElementStore *store = browserController_->browserElementStore();
    return store ? store->selectedSchema() : QString();
}

const StatusBarElement *BrowserRouting::selectedStatusBarElement()
{
    const BrowserElementPtr element = selectedElement();
    if (!element)
        return nullptr;
    statusBarElement_->setElement(element);
    return statusBarElement_.get();
}

void BrowserRouting::resetFromRoot()
{
    pendingElement_.clear();
    browserController_->resetBrowserFromRoot();
    sessionSchema_.start();
}

void BrowserRouting::startFromNewConnection()
{
    startFromRoot(tab_.initializationInfo());
    // A restored or duplicated tab's browser state is taken once: a reconnect comes back to what the
    // user chose since, which the browser and the backend keep.
    if (session_.vornRoot->isConnected())
        tab_.setInitializationInfo(withoutBrowserState(tab_.initializationInfo()));
}

void BrowserRouting::metadataCheckRuns(bool running)
{
    browserController_->setUpdatingMetaDataInBackground(running);
    if (BrowserViewController *pane = paneShowingBrowser())
        pane->browserMetaDataCheckUpdated();
}

void BrowserRouting::startFromRoot(const QVariantMap &info)
{
    pendingElement_.clear();
    browserController_->resetBrowserFromRoot();
    sessionSchema_.start();
    if (info.contains(browserStateKey)) {
        browserController_->restoreWithInfo(info.value(browserStateKey).toMap());
        // A document saved in management mode comes back in it: the info column shows its notice.
        infoFollowsManagementMode();
    }
    for (const QString &key :
         {filterKey, elementKey, extendedFilterKey, lastElementKey, lastElementFilterKey}) {
        if (info.contains(key))
            pendingElement_.insert(key, info.value(key));
    }
    // The element to show waits until its schema's objects have been read.
    loadPendingElement();
}

QVariantMap BrowserRouting::withoutBrowserState(QVariantMap initializationInfo)
{
    for (const QString &key :
         {browserStateKey, filterKey, elementKey, extendedFilterKey, lastElementKey, lastElementFilterKey})
        initializationInfo.remove(key);
    return initializationInfo;
}

void BrowserRouting::loadPendingElement()
{
    const BrowserElementStore *store = browserController_->browserElementStore();
    if (pendingElement_.isEmpty() || !store || !store->sectionsPerSchema().contains(store->selectedSchema()))
        return;
    const QVariantMap info = std::exchange(pendingElement_, {});
    if (const FilterPtr filter = qvariant_cast<FilterPtr>(info.value(filterKey))) {
        browserController_->requestExternalLoadOfFilter(filter);
    } else if (const BrowserElementPtr element = qvariant_cast<BrowserElementPtr>(info.value(elementKey))) {
        browserController_->requestExternalLoadOfElement(element,
                                                         extendedFilterFrom(info.value(extendedFilterKey)));
    } else if (info.contains(lastElementKey)) {
        if (const BrowserElementPtr last =
                BrowserElement::elementForIdentifier(info.value(lastElementKey).toString()))
            browserController_->requestExternalLoadOfElement(
                last, extendedFilterFrom(info.value(lastElementFilterKey)));
    }
}

void BrowserRouting::metaDataWasExternallyUpdated()
{
    if (browserController_->managementMode())
        return;
    // The renewed elements are in the backend's cache: the schema's sections are rebuilt from it
    // without a load, so a statement running meanwhile neither waits nor keeps the outline stale.
    const QString schema = selectedSchema();
    if (!schema.isNull())
        browserController_->browserDidChangeSchemaSelection(schema);
    completionSource_->forgetNames();
    browserHasBeenUpdated();
}

QVariantMap BrowserRouting::restorableInfo() const
{
    QVariantMap info{{browserStateKey, browserController_->restorableDocumentInfo()}};
    if (const BrowserElementPtr element = selectedElement()) {
        info.insert(lastElementKey, element->serializableIdentifier());
        if (const ExtendedFilterPtr filter = statements_.resultsetController()->extendedFilter())
            info.insert(lastElementFilterKey, QString::fromLatin1(filter->archive().toBase64()));
    }
    return info;
}

QVariantMap BrowserRouting::duplicationInfo() const
{
    QVariantMap info{{browserStateKey, browserController_->restorableDocumentInfo()}};
    if (const BrowserElementPtr element = selectedElement()) {
        info.insert(elementKey, QVariant::fromValue(element));
        info.insert(extendedFilterKey,
                    QVariant::fromValue(statements_.resultsetController()->extendedFilter()));
    }
    return info;
}

// The browser's news.

void BrowserRouting::resultsetHasBeenUpdated()
{
    statements_.resultsetHasBeenUpdated();
}

void BrowserRouting::browserHasBeenUpdated()
{
    BrowserViewController *pane = paneShowingBrowser();
    if (pane)
        pane->browserUpdated();
    // A reload forgot every schema's objects: the shown schema reads its own again, as after a connect.
    if (std::exchange(reloadedConnectionInfo_, false) && pane &&
        browserController_->dataBrowserElementStore())
        pane->schemaSelectionUpdated(nullptr);
    loadPendingElement();
    completionSource_->announceLoadedNames();
    window_.statusUpdated();
}

void BrowserRouting::browserControllerLoadedElement(const BrowserElementPtr &element)
{
    ResultsetController *resultset = statements_.resultsetController();
    statements_.resultsetClearedFromRoot();
    neighbours().procedures.resetFromRoot();
    browserController_->quickFilterUpdatedForCurrentSelection(resultset->extendedFilter());
    if (!element)
        panes_.show(ContentPane::Nothing);
    else if (resultset->vornResultset()) {
        panes_.show(ContentPane::Resultset);
        neighbours().managementRefresh.checkManagementTimer();
    } else if (!neighbours().procedures.showLoadedProcedure() && !showContentDescription(element))
        panes_.show(ContentPane::NotSupported);
    if (element)
        neighbours().infoColumn.browserLoadedElement(element, resultset->vornResultset());
    else
        neighbours().infoColumn.showNothing();
    window_.statusUpdated();
}

bool BrowserRouting::showContentDescription(const BrowserElementPtr &element)
{
    const VornRootClientPtr &root = session_.vornRoot;
    if (!root->hasContentDescription())
        return false;
    // With its element the text is the object's own, and can be printed as such.
    text_.setText(root->contentDescription());
    text_.setBrowserElement(element);
    if (SimpleTextViewController *pane = window_.textPane())
        pane->textUpdated();
    panes_.show(ContentPane::SimpleText);
    return true;
}

// Asked after a rollback: the grid drops a pending edit with the transaction, reads again what it
// showed and says the work was rolled back. A view's rows are not read again: its query may write (a
// sequence's next value, a function it calls), and reading it would write again into the transaction
// just rolled back, which would stand as uncommitted changes the user never made. Its rows stay as read
// before the rollback; the status says so, and the grid until its rows are read again.
void BrowserRouting::browserNeedsARefresh()
{
    ResultsetController *grid = statements_.resultsetController();
    const std::shared_ptr<VornBrowserClient> browser = session_.vornRoot->browser();
    if (!browser || !browser->showsObjectRows() || browser->type() != QLatin1String("VIEW")) {
        grid->transactionRolledBack();
        return;
    }
    grid->rowEdits().cancel();
    if (ResultsetViewController *shown = statements_.resultsetViewController())
        shown->markRowsStale(ResultsetReadStatus::viewRowsStaleAfterRollback());
    ResultsetReadStatus::viewKeptAfterRollback(*session_.statusManager);
}

void BrowserRouting::browserWillUpdate() {}

void BrowserRouting::browserDidUpdate(const std::optional<BrowserElementSectionUpdate> &update)
{
    if (BrowserViewController *pane = paneShowingBrowser())
        pane->browserDidUpdate(update);
    window_.statusUpdated();
}

void BrowserRouting::browserWantsToConnect()
{
    neighbours().connection.connect();
}

void BrowserRouting::browserWantsToDisconnect()
{
    neighbours().connection.disconnect();
}

void BrowserRouting::browserDidReloadConnectionInfo()
{
    reloadedConnectionInfo_ = true;
    neighbours().infoColumn.clearCaches();
    completionSource_->forgetNames();
}

void BrowserRouting::browserRequestsNewDocumentFor(const BrowserElementPtr &element, const FilterPtr &filter,
                                                   bool newWindow)
{
    QVariantMap info{
        {QStringLiteral("connectionParameters"), QVariant::fromValue(session_.connectionParameters())}};
    if (filter)
        info.insert(filterKey, QVariant::fromValue(filter));
    else
        info.insert(elementKey, QVariant::fromValue(element));
    openNewDocumentLater(tab_, info, newWindow);
}

void BrowserRouting::browserWantsInfoOfElement(const BrowserElementPtr &element)
{
    neighbours().infoColumn.showInfoOfElementSeparately(element);
}

void BrowserRouting::browserWantsExportOfElement(const BrowserElementPtr &element)
{
    neighbours().exports.startExport(element);
}

void BrowserRouting::browserWantsImportOfDataIntoElement(const BrowserElementPtr &element)
{
    neighbours().imports.startImport(element);
}

void BrowserRouting::browserWantsToOpenRecyclebin()
{
    neighbours().recyclebin.openSheet();
}

void BrowserRouting::browserNeedsBackgroundReloadConnectionInfo()
{
    // The background checker reads the schema's metadata.
    session_.markMetadataDirty();
}

void BrowserRouting::commitOrRollbackCompleted()
{
    // Definitions changed inside the transaction are read again now that it has ended.
    if (session_.dirtyDDLWaitingForTransaction())
        session_.markDDLDirty();
    followSession();
    window_.statusUpdated();
}

void BrowserRouting::followSession()
{
    sessionSchema_.follow();
}

void BrowserRouting::browserUpdatedManagementMode()
{
    if (browserController_->managementMode()) {
        // The mode is already on, so the browser's selection is the management store's: what the grid
        // showed is the data store's selection.
        const BrowserElementStore *data = browserController_->dataBrowserElementStore();
        elementBeforeManagement_ = data ? data->selectedElement() : nullptr;
        filterBeforeManagement_ = statements_.resultsetController()->extendedFilter();
    } else {
        gridFollowsEndOfManagementMode();
    }
    infoFollowsManagementMode();
    // The status bar names the browser's schema, which the mode just changed.
    StatusManager &status = *session_.statusManager;
    if (StatusManagerDelegate *statusBar = status.delegate())
        statusBar->statusManagerHasStatusUpdate(&status);
}

void BrowserRouting::gridFollowsEndOfManagementMode()
{
    const BrowserElementPtr element = std::exchange(elementBeforeManagement_, nullptr);
    const ExtendedFilterPtr filter = std::exchange(filterBeforeManagement_, nullptr);
    // A grid no management view took (none was read, or a statement ran since) stays as it is, and so
    // does one an element asked for takes next.
    if (!statements_.resultsetController()->management() || browserController_->modeFollowsElement())
        return;
    // The object the grid showed comes back with its filter; anything else (a statement's result the
    // view replaced) cannot, and the grid and the status bar then show nothing rather than the view.
    if (element)
        browserController_->requestExternalLoadOfElement(element, filter);
    else if (session_.clearRootSelection())
        browserControllerLoadedElement(nullptr);
}

void BrowserRouting::infoFollowsManagementMode()
{
    neighbours().infoColumn.infoController()->setManagementMode(browserController_->managementMode());
    neighbours().infoColumn.refreshColumn();
}

DDLController *BrowserRouting::browserWantsDDLController()
{
    return definitions_.ddlController();
}
