#pragma once

#include "browser/BrowserColumnDrop.h"
#include "browser/BrowserElementDrag.h"
#include "browser/BrowserElementSection.h"
#include "browser/BrowserFoldTimer.h"
#include "browser/BrowserGridDragMode.h"
#include "browser/BrowserMDUpdateView.h"
#include "browser/BrowserOutlineSync.h"
#include "browser/BrowserOutlineView.h"
#include "browser/BrowserPaneCommands.h"
#include "browser/BrowserPaneMenus.h"
#include "browser/BrowserSearchFold.h"
#include "kit/VisualShortcut.h"
#include "resultset/Filter.h"
#include "window/PaneViewController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class BrowserController;
class BrowserDefinitionActions;
class BrowserElementStore;
class BrowserOutlineModel;
class QMenu;

// The schema browser pane of a main window: the schema pop-up, the search field, the outline of the
// active element store of one document's BrowserController, and the badge shown while metadata is
// refreshed in the background. It turns clicks, keys and commands into requests to that controller;
// its parts keep the outline in step with the store, fold sections while searching, write and take
// drags, build the menus and decide which commands are enabled. One per window; the document hands it
// its controller when its tab becomes active. Main thread only.
class BrowserViewController : public PaneViewController,
                              public DragAndDroppableOutlineViewDelegate,
                              public BrowserOutlineViewDelegate,
                              public VisualShortcutAdopter
{
    Q_OBJECT
public:
    static inline const QString beganDragNotification = QStringLiteral("ResultsetViewController_BeganDrag");
    static inline const QString updatedDragNotification =
        QStringLiteral("ResultsetViewController_UpdatedDrag");
    static inline const QString endedDragNotification = QStringLiteral("ResultsetViewController_EndedDrag");
    static inline const QString visibleRectKey = QStringLiteral("BrowserVisibleRect");
    static constexpr int searchReloadMs = BrowserSearchFold::reloadMs;
    static constexpr int foldMs = BrowserSearchFold::foldMs;
    static constexpr int newMenuTag = BrowserPaneMenus::newMenuTag;
    // Reloads the connection's metadata while the browser has the keyboard.
    static constexpr QKeyCombination reloadConnectionInfoKey = BrowserPaneMenus::reloadKey;
    // Extra formats of a browser drag: the SELECT and UPDATE texts of a table or view, so that a drop
    // side may pick by the modifiers held when it drops.
    static inline const QString selectTextType = BrowserElementDrag::selectTextType;
    static inline const QString updateTextType = BrowserElementDrag::updateTextType;

    // Chooses one of the drop menu's columns at the point; -1 when the menu was dismissed.
    using ColumnChooser = BrowserColumnDrop::ColumnChooser;
    using TimerFactory = std::function<std::unique_ptr<BrowserFoldTimer>()>;

    explicit BrowserViewController(QObject *parent = nullptr);
    BrowserViewController(TimerFactory timers, QObject *parent = nullptr);
    ~BrowserViewController() override;

    BrowserController *browserController() const { return browserController_; }
    void setBrowserController(BrowserController *controller);
    void setDefinitionActions(BrowserDefinitionActions *actions) { definitions_ = actions; }
    void setColumnChooser(ColumnChooser chooser) { columnDrop_.setColumnChooser(std::move(chooser)); }

    // Told by the document.
    void browserUpdated();
    void browserReset();
    void browserDidUpdate(const std::optional<BrowserElementSectionUpdate> &update);
    void browserMetaDataCheckUpdated();
    void reloadOutlineView();
    // The search field's text went to the store.
    void searchFieldUpdate();

    // The controls, for the window and for tests.
    QComboBox *schemaSelection() const { return schemaSelection_; }
    QLineEdit *searchField() const { return searchField_; }
    BrowserOutlineView *outlineView() const { return outline_; }
    BrowserOutlineModel *outlineModel() const { return model_.get(); }
    BrowserMDUpdateView *browserMDUpdateView() const { return badge_; }
    QToolButton *actionButton() const { return actionButton_; }
    QToolButton *newButton() const { return newButton_; }
    bool foldPending() const { return searchFold_->pending(); }
    bool browserInDragMode() const { return gridDragMode_.active(); }
    QList<BrowserElementPtr> activeItems() const;

    // Drag and drop.
    FilterPtr filterForElement(const BrowserElementPtr &element, Qt::KeyboardModifiers modifiers) const;
    // The data of a browser drag of the element with the modifiers held.
    QMimeData *pasteboardForElement(const BrowserElementPtr &element, Qt::KeyboardModifiers modifiers) const;
    void resultsetDragBegan(const FilterPtr &filter);
    void resultsetDragEnded();

    // Menus.
    QMenu *generateContextMenu();
    QMenu *generateContextMenu(const BrowserElementPtr &element);
    QMenu *generateNewMenu();
    QMenu *historyMenu(bool back);

    // Commands, found through the window's command router.
    Q_INVOKABLE void schemaSelectionUpdated(QObject *sender);
    Q_INVOKABLE void selectSearchField(QObject *sender);
    Q_INVOKABLE void performFindPanelAction(QObject *sender);
    Q_INVOKABLE void navigateBack(QObject *) { commands_.navigate(true); }
    Q_INVOKABLE void navigateForward(QObject *) { commands_.navigate(false); }
    Q_INVOKABLE void reloadConnectionInfo(QObject *) { commands_.reloadConnectionInfo(); }
    Q_INVOKABLE void commit(QObject *) { commands_.commit(); }
    Q_INVOKABLE void rollback(QObject *) { commands_.rollback(); }
    Q_INVOKABLE void connect(QObject *) { commands_.connect(); }
    Q_INVOKABLE void disconnect(QObject *) { commands_.disconnect(); }
    Q_INVOKABLE void importDatafile(QObject *) { commands_.importInto(nullptr); }
    Q_INVOKABLE void exportData(QObject *) { commands_.exportOf(nullptr); }
    Q_INVOKABLE void openRecycleBin(QObject *) { commands_.openRecycleBin(); }
    Q_INVOKABLE void toggleManagementMode(QObject *) { commands_.toggleManagementMode(); }
    Q_INVOKABLE void menuInfo(QObject *) { commands_.openInfo(selectedDataElement()); }
    Q_INVOKABLE void contextMenuInfo(QObject *sender) { commands_.openInfo(itemElement(sender)); }
    Q_INVOKABLE void menuFavourite(QObject *) { favourite(selectedDataElement()); }
    Q_INVOKABLE void contextMenuFavourite(QObject *sender) { favourite(itemElement(sender)); }
    Q_INVOKABLE void menuDrop(QObject *) { commands_.drop(selectedDataElement()); }
    Q_INVOKABLE void contextMenuDrop(QObject *sender) { commands_.drop(itemElement(sender)); }
    Q_INVOKABLE void menuTruncate(QObject *) { commands_.truncate(selectedDataElement()); }
    Q_INVOKABLE void contextMenuTruncate(QObject *sender) { commands_.truncate(itemElement(sender)); }
    Q_INVOKABLE void contextMenuTab(QObject *sender) { commands_.openElsewhere(itemElement(sender), false); }
    Q_INVOKABLE void contextMenuWindow(QObject *sender)
    {
        commands_.openElsewhere(itemElement(sender), true);
    }
    Q_INVOKABLE void contextMenuImport(QObject *sender) { commands_.importIntoElement(itemElement(sender)); }
    Q_INVOKABLE void contextMenuExport(QObject *sender) { commands_.exportOfElement(itemElement(sender)); }
    Q_INVOKABLE void createNewItem(QObject *sender) { commands_.createNew(sender); }
    Q_INVOKABLE void navigateFromMenuBack(QObject *sender) { commands_.navigateTo(sender, true); }
    Q_INVOKABLE void navigateFromMenuForward(QObject *sender) { commands_.navigateTo(sender, false); }
    Q_INVOKABLE void menuNothing(QObject *) {}
    Q_INVOKABLE bool validateAction(const QString &action) const;
    Q_INVOKABLE bool validateMenuItem(QAction *item);
    Q_INVOKABLE void showButtonMenuForSelector(const QString &action, QWidget *view, QPoint pressed);
    void favourite(const BrowserElementPtr &element) { commands_.favourite(element); }

    // PaneViewController.
    void encodeInferfaceState(QVariantMap &archive) const override;
    void decodeInferfaceState(const QVariantMap &archive) override;
    void setDefaultInterfaceState() override;
    void detachModel() override;
    // VisualShortcutAdopter.
    QList<VisualShortcut> visualShortcuts() override;

    // DragAndDroppableOutlineViewDelegate.
    DragAndDropItemSource *dragAndDroppableOutlineViewItemFromPasteboard(DragAndDroppableOutlineView *,
                                                                         const QMimeData *data) override;
    void dragAndDroppableOutlineViewNeedsUpdatedPasteboard(DragAndDroppableOutlineView *, QMimeData *data,
                                                           Qt::KeyboardModifiers modifiers) override;
    QMenu *dragAndDroppableOutlineViewNeedsContextMenu(DragAndDroppableOutlineView *,
                                                       const QPoint &position) override;
    // BrowserOutlineViewDelegate.
    bool outlineShouldSelect(const QModelIndex &index) override;
    bool outlineKeyMaySelect(const QModelIndex &index) override;
    bool outlineUpArrowLeavesAt(const QModelIndex &section) override;
    void outlineModifiedClick(const QModelIndex &index, Qt::KeyboardModifiers modifiers) override;
    void outlineReturnPressed(const QModelIndex &index) override;
    bool outlineValidateDrop(const QMimeData *data, const QModelIndex &target) override;
    bool outlineAcceptDrop(const QMimeData *data, const QModelIndex &target, const QPoint &position,
                           Qt::KeyboardModifiers modifiers) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildView();
    BrowserElementStore *activeStore() const;
    BrowserElementPtr selectedDataElement() const;
    // The element of the menu item that sent a command.
    static BrowserElementPtr itemElement(QObject *sender)
    {
        return BrowserPaneMenus::representedElement(sender);
    }
    void updateBadge(bool animated);
    void fillSchemaSelection();
    void selectionChanged();
    void searchFieldMoveDown();
    bool skipFavourites() const;

    BrowserController *browserController_ = nullptr;
    BrowserDefinitionActions *definitions_ = nullptr;
    std::unique_ptr<BrowserOutlineModel> model_;
    QPointer<QComboBox> schemaSelection_;
    QPointer<QLineEdit> searchField_;
    QPointer<BrowserOutlineView> outline_;
    QPointer<BrowserMDUpdateView> badge_;
    QPointer<QToolButton> actionButton_;
    QPointer<QToolButton> newButton_;
    std::unique_ptr<BrowserOutlineSync> outlineSync_;
    std::unique_ptr<BrowserSearchFold> searchFold_;
    BrowserElementDrag elementDrag_;
    BrowserColumnDrop columnDrop_;
    BrowserGridDragMode gridDragMode_;
    BrowserPaneMenus menus_;
    BrowserPaneCommands commands_;
};
