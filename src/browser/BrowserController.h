#pragma once

#include "browser/BrowserCompletionNames.h"
#include "browser/BrowserControllerLoadingElement.h"
#include "browser/BrowserDrops.h"
#include "browser/BrowserElementStore.h"
#include "browser/BrowserFavourites.h"
#include "browser/BrowserHistory.h"
#include "browser/BrowserNavigation.h"
#include "browser/BrowserPanelActions.h"
#include "browser/BrowserTransactions.h"
#include "browser/ConnectionInfoReload.h"
#include "browser/SchemaLoad.h"
#include "connection/ConnectedController.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class BrowserControllerDelegate;
class DDLController;
class VornBrowserClient;

// The per-document controller of the schema browser. It owns the element stores the outline shows and
// turns a selection into one backend load on the runner (only the latest request is loaded); its parts
// keep the history and the moves in it, the favourites, the drops, schema loads, the metadata reload,
// transactions, the panel's actions and the completion names. Main thread unless said otherwise. The delegate
// answers the connection's questions; the browser delegate hears what the browser did.
class BrowserController : public ConnectedController
{
public:
    static inline const QString loadThreadName =
        QStringLiteral("BrowserController.updateBrowserForSelection");

    explicit BrowserController(VornRootClientPtr vornRoot);
    ~BrowserController() override;

    BrowserControllerDelegate *browserDelegate() const { return browserDelegate_; }
    void setBrowserDelegate(BrowserControllerDelegate *delegate) { browserDelegate_ = delegate; }

    // Stores.
    BrowserElementStore *dataBrowserElementStore() const { return dataStore_.get(); }
    BrowserElementStore *managementBrowserElementStore() const { return managementStore_.get(); }
    BrowserElementStore *temporaryBrowserElementStore() const { return drops_.targetStore(); }
    // The management store in management mode, else the data store; null without a connection.
    BrowserElementStore *browserElementStore() const;
    // The drop store during a grid drag, else browserElementStore().
    BrowserElementStore *activeElementStore() const;
    const BrowserElementSectionPtr &sharedFavourites() const { return favourites_.section(); }
    const BrowserElementSectionPtr &sharedRecentItems() const { return sharedRecentItems_; }
    bool managementMode() const { return managementMode_; }
    // The last change of mode came with an element of the other mode to load.
    bool modeFollowsElement() const { return modeFollowsElement_; }
    bool updatingMetaDataInBackground() const { return updatingMetaDataInBackground_; }
    void setUpdatingMetaDataInBackground(bool updating) { updatingMetaDataInBackground_ = updating; }
    // Where the management lists live; the application's resources unless set.
    void setResourceFolder(const QString &folder) { resourceFolder_ = folder; }

    // Rebuilds the stores from the root's connection and forgets the history.
    void resetBrowserFromRoot();

    // Selection and loading.
    bool isLoading() const { return isLoading_; }
    BrowserControllerLoadingElementPtr desiredSelection() const { return desiredSelection_; }
    bool browserShouldChangeElementSelection();
    void browserDidChangeElementSelection(const BrowserElementPtr &element);
    void loadElement(const BrowserControllerLoadingElementPtr &request);
    void loadDesiredElement();
    // A load refused for a busy root waits for the root's reservation to end; the document calls this
    // whenever a reservation ended.
    void rootReservationEnded();
    void requestExternalLoadOfFilter(const FilterPtr &filter);
    void requestExternalLoadOfElement(const BrowserElementPtr &element,
                                      const ExtendedFilterPtr &extendedFilter);
    void ensureModePreElementSelection(const BrowserElement &element);
    // The stored code shown was built under another name (a new routine beside its namesake, or renamed
    // in its text): the selection names that one, listed or about to be once the schema is read again.
    void shownStoredCodeBuiltAs(const QString &name);

    // The back/forward history of the loads; moving in it loads an entry again (with its filter).
    const BrowserHistory &history() const { return history_; }
    const QList<BrowserControllerLoadingElementPtr> &browserHistory() const { return history_.entries(); }
    std::optional<BrowserElementSectionUpdate> addItemToRecentHistory(const BrowserElementPtr &element);
    // Moving in it (see BrowserNavigation).
    bool canNavigateBack() const { return navigation_.canGoBack(); }
    bool canNavigateForward() const { return navigation_.canGoForward(); }
    void navigateBack() { navigation_.goBack(); }
    void navigateForward() { navigation_.goForward(); }
    void selectItem(quint64 index, bool back) { navigation_.choose(index, back); }
    void quickFilterUpdatedForCurrentSelection(const ExtendedFilterPtr &extendedFilter);
    void nonBrowserResultWillBeLoaded();
    void nonBrowserResultWasLoaded() { nonBrowserResultWillBeLoaded(); }

    // Schemas, metadata, transactions and the panel's actions.
    bool browserShouldChangeSchemaSelection(const QString &schema);
    void browserDidChangeSchemaSelection(const QString &schema);
    void updateAfterSchemaLoadForSchema(const QString &schema);
    // Reading the connection's metadata anew; the stores are rebuilt after it.
    ConnectionInfoReload &connectionInfoReload() { return connectionInfoReload_; }
    const ConnectionInfoReload &connectionInfoReload() const { return connectionInfoReload_; }
    // Commit and rollback, and the questions the document asks of them.
    BrowserTransactions &transactions() { return transactions_; }
    bool canCommitOrRollback() const { return transactions_.canCommitOrRollback(); }
    bool canCommit() const { return transactions_.canCommit(); }
    void commit() { transactions_.commit(); }
    void rollback() { transactions_.rollback(); }
    // The panel's connection and transfer actions.
    BrowserPanelActions &panelActions() { return panelActions_; }
    const BrowserPanelActions &panelActions() const { return panelActions_; }

    // Favourites, kept in the connection's settings; false without a data store.
    bool itemIsFavourite(const BrowserElement &element);
    void updateFavouriteStatus(bool favourite, const BrowserElement &element);
    void loadFavouritesIntoElementStore();
    // Drops of dragged grid values on the browser's objects, and where they went last.
    BrowserDrops &drops() { return drops_; }
    void setTemporaryStoreConstraintedElement(const BrowserElementPtr &source, const QString &column);
    void clearTemporaryStore();
    void setActiveElementStoreSelection(const BrowserElementPtr &element,
                                        const BrowserElementSection *section);
    QString qualifiedNameOfBrowserElement(const BrowserElement &element) const;
    QString fullyQualifiedNameOfBrowserElement(const BrowserElement &element) const;
    void shouldSelectElementInNewTab(const BrowserElementPtr &element, bool newWindow);
    void shouldOpenInfoOfElement(const BrowserElementPtr &element);
    DDLController *ddlController() const;
    void loadSettingsIfNecessary() override;

    // The browser's part of the document's restorable state.
    QVariantMap restorableDocumentInfo() const;
    void restoreWithInfo(const QVariantMap &info);
    bool canToggleManagementMode() const;
    void toggleManagementMode(bool followsElement = false);

    // Names for the editor's completion (see BrowserCompletionNames), and the two the document asks.
    BrowserCompletionNames &completionNames() { return completionNames_; }
    QStringList tableAndViewNamesForAutoComplete() { return completionNames_.tableAndViewNames(); }
    QStringList columnNamesForAutoCompleteInTables(const QStringList &tables, bool restrictedToTables,
                                                   const std::optional<QList<CompletionAlias>> &usedAliases)
    {
        return completionNames_.columnNamesInTables(tables, restrictedToTables, usedAliases);
    }

private:
    struct LoadOutcome;
    std::shared_ptr<VornBrowserClient> backendBrowser() const;
    void browserUpdatedForSelection(const BrowserControllerLoadingElementPtr &request);
    void finishLoad(const BrowserControllerLoadingElementPtr &request, const LoadOutcome &outcome);
    // Whether the current history entry's element is on screen.
    bool elementShown() const;
    void schemaLoadEnded(const QString &schema, bool loaded);
    // A commit or rollback ended: the document hears what changed.
    void transactionEnded(bool commit);
    void clearColumnCache() { completionNames_.clearCache(); }
    // The favourites section as the store kept it, after a schema's objects were checked.
    void storeFavouritesIntoElementStore() { favourites_.storeSection(); }
    // Another controller of the connection changed the favourites.
    void favouritesUpdated();

    BrowserControllerDelegate *browserDelegate_ = nullptr;
    std::unique_ptr<BrowserElementStore> dataStore_;
    std::unique_ptr<BrowserElementStore> managementStore_;
    BrowserFavourites favourites_;
    BrowserDrops drops_;
    BrowserElementSectionPtr sharedRecentItems_;
    BrowserHistory history_;
    BrowserNavigation navigation_{*this, history_};
    bool isLoading_ = false;
    // Counts the resets, so that a load started before one is not taken for the current one.
    quint64 resets_ = 0;
    // A load that found the root busy: it starts when the reservation ends.
    bool waitingForReservation_ = false;
    BrowserControllerLoadingElementPtr desiredSelection_;
    bool managementMode_ = false;
    bool modeFollowsElement_ = false;
    bool updatingMetaDataInBackground_ = false;
    QString resourceFolder_;
    std::shared_ptr<BackgroundLane> loadLane_ = std::make_shared<BackgroundLane>();
    NotificationCenter::ObserverId favouritesObserver_ = 0;
    // Lets work posted to the main thread tell whether this controller still exists.
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
    BrowserCompletionNames completionNames_;
    SchemaLoad schemaLoad_;
    BrowserTransactions transactions_;
    ConnectionInfoReload connectionInfoReload_;
    BrowserPanelActions panelActions_;
};
