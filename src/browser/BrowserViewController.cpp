/*
 * Wires the browser pane's widgets to the current BrowserController. It builds the view and sets
 * itself as the outline's drag and outline delegate and as the event filter of its controls.
 * Helpers do the work: BrowserOutlineSync reloads the outline and keeps its selection,
 * BrowserSearchFold handles search bursts, menus_ builds the menus, and the drag members handle
 * drags and drops. Every helper reaches the controller through callbacks that read
 * browserController_, so setBrowserController switches the target for all of them at once, and
 * browserReset then brings the widgets in line with the active store. A selection goes from the
 * outline through outlineShouldSelect into the store and the controller; a refused one is put back
 * through selectStoreSelection.
 */
#include "browser/BrowserViewController.h"

#include "browser/BrowserCommandRules.h"
#include "browser/BrowserController.h"
#include "browser/BrowserMDUpdateView.h"
#include "browser/BrowserOutlineModel.h"
#include "browser/BrowserPaneView.h"
#include "kit/CommandRouter.h"
#include "platform/MainThread.h"
#include "platform/Preferences.h"
#include "resultset/FilterDragSource.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>

#include <utility>

namespace
{
Q_LOGGING_CATEGORY(lcBrowserPane, "vorn.browser.pane")

QString browserText(const char *text)
{
    return QCoreApplication::translate("browser", text);
}

} // namespace

// The default constructor makes each timer a BrowserQtFoldTimer; the other constructor takes the
// factory, so other timers can be given.
BrowserViewController::BrowserViewController(QObject *parent)
    : BrowserViewController([] { return std::make_unique<BrowserQtFoldTimer>(); }, parent)
{
}

// The helpers get only lambdas over this, so they read whichever browserController_, definitions_
// and outline_ are current when called. The grid-drag callbacks end an open search fold without
// animation, scroll the outline to the top, and scroll the selection into view.
BrowserViewController::BrowserViewController(TimerFactory timers, QObject *parent)
    : PaneViewController(parent), model_(std::make_unique<BrowserOutlineModel>()),
      elementDrag_([this] { return browserController_; },
                   [this] { return outline_ ? outline_->window() : nullptr; }),
      columnDrop_([this] { return browserController_ ? &browserController_->drops() : nullptr; }),
      gridDragMode_([this] { return browserController_; },
                    {[this] {
                         if (searchFold_->pending())
                             searchFold_->end(false);
                     },
                     [this] { outline_->scrollToTop(); },
                     [this] { outlineSync_->scrollSelectionIntoView(); }}),
      menus_({*this, [this] { return browserController_; }, [this] { return definitions_; },
              [this] { return outline_->window(); }}),
      commands_([this] { return browserController_; }, [this] { return definitions_; },
                [this] { return outline_->window(); })
{
    // buildView must come first: outline_ is null until it runs, and the sync and fold objects
    // below bind to it.
    buildView();
    outlineSync_ = std::make_unique<BrowserOutlineSync>(*model_, *outline_, [this] { return activeStore(); });
    // The order in which function arguments are evaluated is unspecified, so the first timer is
    // taken into a local; this fixes which call gives the fold timer.
    std::unique_ptr<BrowserFoldTimer> foldTimer = timers();
    searchFold_ = std::make_unique<BrowserSearchFold>(*outlineSync_, std::move(foldTimer), timers());
    // Drags from the outline build their data with the keyboard modifiers held at the moment of
    // the drag.
    model_->setDragWriter([this](const BrowserElementPtr &element) {
        return pasteboardForElement(element, QGuiApplication::queryKeyboardModifiers());
    });
    // This runs with no controller yet, which leaves the pop-up empty and the search field and
    // pop-up disabled.
    browserReset();
}

BrowserViewController::~BrowserViewController()
{
    // The model goes before model_ is destroyed with this object, so an outline that outlives this
    // object never reads a destroyed model.
    if (outline_)
        outline_->setModel(nullptr);
}

void BrowserViewController::buildView()
{
    auto *view = new BrowserPaneView;
    schemaSelection_ = view->schemaSelection();
    searchField_ = view->searchField();
    outline_ = view->outline();
    badge_ = view->badge();
    actionButton_ = view->actionButton();
    newButton_ = view->newButton();
    outline_->setModel(model_.get());
    outline_->setDragDelegate(this);
    outline_->setOutlineDelegate(this);
    // The filter lets eventFilter take the Down key and the reload key from these three controls.
    for (QWidget *control : std::initializer_list<QWidget *>{searchField_, schemaSelection_, outline_})
        control->installEventFilter(this);

    // Ctrl+Alt+B searches the browser from anywhere in the window.
    auto *search = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B), view);
    // With WindowShortcut the shortcut fires whenever the pane's window is active, wherever its
    // focus is.
    search->setContext(Qt::WindowShortcut);
    QObject::connect(search, &QShortcut::activated, this, [this] { selectSearchField(nullptr); });

    // activated fires only for a pick by the user, not for the setCurrentIndex calls this class
    // makes under signal blockers.
    QObject::connect(schemaSelection_, &QComboBox::activated, this,
                     [this] { schemaSelectionUpdated(nullptr); });
    // textEdited, unlike textChanged, ignores the setText in browserReset, so restoring a store's
    // filter does not count as typing.
    QObject::connect(searchField_, &QLineEdit::textEdited, this, [this] { searchFieldUpdate(); });
    QObject::connect(outline_, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        outlineSync_->sectionExpansionChanged(index, true);
    });
    QObject::connect(outline_, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        outlineSync_->sectionExpansionChanged(index, false);
    });
    QObject::connect(outline_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { selectionChanged(); });
    // The menu pops up with its bottom edge on the button's top-left corner: a 200-pixel menu over
    // a button at global y 700 opens at y 500. WA_DeleteOnClose frees each generated menu once it
    // closes.
    const auto popUp = [](QToolButton *button, QMenu *menu) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
    };
    QObject::connect(actionButton_, &QToolButton::clicked, this,
                     [this, popUp] { popUp(actionButton_, generateContextMenu()); });
    QObject::connect(newButton_, &QToolButton::clicked, this,
                     [this, popUp] { popUp(newButton_, generateNewMenu()); });
    setView(view);
}

bool BrowserViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Down in the search field moves into the results and is consumed.
    if (watched == searchField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        searchFieldMoveDown();
        return true;
    }
    // The reload key from any of the three controls is consumed even when the action is disabled,
    // so it never reaches other handlers.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->keyCombination() == reloadConnectionInfoKey &&
        (watched == searchField_ || watched == outline_ || watched == schemaSelection_)) {
        if (validateAction(QStringLiteral("reloadConnectionInfo:")))
            reloadConnectionInfo(nullptr);
        return true;
    }
    return PaneViewController::eventFilter(watched, event);
}

BrowserElementStore *BrowserViewController::activeStore() const
{
    return browserController_ ? browserController_->activeElementStore() : nullptr;
}

BrowserElementPtr BrowserViewController::selectedDataElement() const
{
    // The selected element is read from browserElementStore(), not from the active store that
    // activeStore() returns.
    const BrowserElementStore *store =
        browserController_ ? browserController_->browserElementStore() : nullptr;
    return store ? store->selectedElement() : nullptr;
}

QList<BrowserElementPtr> BrowserViewController::activeItems() const
{
    return model_->activeItems();
}

// Wiring and updates.

void BrowserViewController::setBrowserController(BrowserController *controller)
{
    Q_ASSERT_X(MainThread::isMainThread(), "BrowserViewController",
               "setBrowserController must be called on the main thread");
    // The temporary store of the controller being left is cleared before the switch.
    if (browserController_)
        browserController_->clearTemporaryStore();
    browserController_ = controller;
    browserReset();
    // gridDragMode_ hears of the change only after the reset.
    gridDragMode_.browserChanged();
}

void BrowserViewController::detachModel()
{
    setBrowserController(nullptr);
}

void BrowserViewController::browserUpdated()
{
    browserReset();
}

void BrowserViewController::fillSchemaSelection()
{
    // The blocker keeps clear, addItems and setCurrentIndex from emitting the combo box's signals.
    const QSignalBlocker blocker(schemaSelection_);
    schemaSelection_->clear();
    BrowserElementStore *store = activeStore();
    if (!store)
        return;
    // A store without a selected schema gets its first schema. With no schemas at all only a
    // warning is logged, and the pop-up stays empty.
    if (store->selectedSchema().isEmpty()) {
        if (store->schemas().isEmpty())
            qCWarning(lcBrowserPane, "Couldn't set schema");
        else
            store->setSelectedSchema(store->schemas().first());
    }
    schemaSelection_->addItems(store->schemas());
    // indexOf gives −1 for a schema not in the list, which leaves the pop-up without a current
    // item.
    schemaSelection_->setCurrentIndex(int(store->schemas().indexOf(store->selectedSchema())));
}

void BrowserViewController::browserReset()
{
    Q_ASSERT_X(MainThread::isMainThread(), "BrowserViewController",
               "browserReset must be called on the main thread");
    fillSchemaSelection();
    BrowserElementStore *store = activeStore();
    // The text is set only when it differs, so an unchanged field keeps its cursor and selection.
    if (searchField_->text() != (store ? store->filter() : QString()))
        searchField_->setText(store ? store->filter() : QString());
    reloadOutlineView();
    // Searching needs a selected schema; the pop-up needs only a store.
    searchField_->setEnabled(store && !store->selectedSchema().isEmpty());
    schemaSelection_->setEnabled(store != nullptr);
    outlineSync_->scrollSelectionIntoView();
    updateBadge(true);
}

void BrowserViewController::reloadOutlineView()
{
    Q_ASSERT_X(MainThread::isMainThread(), "BrowserViewController",
               "reloadOutlineView must be called on the main thread");
    outlineSync_->reload();
}

void BrowserViewController::updateBadge(bool animated)
{
    // The badge is fully opaque while the controller updates metadata in the background, and
    // invisible otherwise or when there is no controller.
    const qreal alpha = browserController_ && browserController_->updatingMetaDataInBackground() ? 1.0 : 0.0;
    if (animated)
        badge_->fadeTo(alpha);
    else
        badge_->setAlpha(alpha);
    // raise keeps the badge above the pane's other children, over which it floats.
    badge_->raise();
}

void BrowserViewController::browserMetaDataCheckUpdated()
{
    updateBadge(true);
}

void BrowserViewController::browserDidUpdate(const std::optional<BrowserElementSectionUpdate> &update)
{
    // A missing update, or one without a section, reloads the whole pane; otherwise only that
    // section is applied.
    if (!update || !update->section) {
        browserReset();
        return;
    }
    outlineSync_->applySectionUpdate(*update);
}

// Schemas.

void BrowserViewController::schemaSelectionUpdated(QObject *)
{
    BrowserElementStore *store = activeStore();
    if (!store || !browserController_)
        return;
    const QString schema = schemaSelection_->currentText();
    // An empty text or a change the controller refuses goes straight to the snap-back below.
    if (!schema.isEmpty() && browserController_->browserShouldChangeSchemaSelection(schema)) {
        const bool sameSchema = schema == store->selectedSchema();
        // Choosing the schema already shown keeps the scroll position through the reload; a new
        // schema starts at the top and then scrolls to its selection.
        const int scroll = outline_->verticalScrollBar()->value();
        store->setSelectedSchema(schema);
        browserController_->browserDidChangeSchemaSelection(schema);
        // The controller may have replaced the stores meanwhile.
        store = activeStore();
        reloadOutlineView();
        if (sameSchema) {
            outline_->verticalScrollBar()->setValue(scroll);
        } else {
            outline_->scrollToTop();
            outlineSync_->scrollSelectionIntoView();
        }
        searchField_->setEnabled(store && !store->selectedSchema().isEmpty());
    }
    // A refused change snaps back to the schema shown.
    store = activeStore();
    if (store) {
        const QSignalBlocker blocker(schemaSelection_);
        schemaSelection_->setCurrentIndex(int(store->schemas().indexOf(store->selectedSchema())));
    }
}

void BrowserViewController::selectSearchField(QObject *)
{
    // When the field or the pane is hidden, the window's target for the toggle command shows the
    // panel first; without a target, the focus call below still runs.
    if (!searchField_->isVisibleTo(view()) || !view()->isVisible()) {
        if (QObject *target = CommandRouter::shared().targetForAction(QStringLiteral("toggleMainLeftView:"),
                                                                      view()->window()))
            CommandRouter::perform(target, QStringLiteral("toggleMainLeftView:"), this);
    }
    searchField_->setFocus(Qt::OtherFocusReason);
    searchField_->selectAll();
}

// Ctrl+F in the browser: its search field, shown first when the panel is hidden.
void BrowserViewController::performFindPanelAction(QObject *sender)
{
    selectSearchField(sender);
}

// Selection.

bool BrowserViewController::skipFavourites() const
{
    // The preference is read on every call, so a change applies at once.
    return Preferences().flag(PreferenceKey::browser_skip_favourite_keyboard_navigation);
}

bool BrowserViewController::outlineKeyMaySelect(const QModelIndex &index)
{
    // A row with no parent section is never selected by key, a row under the recent section never,
    // and a row under favourites only while the skip preference is off.
    const BrowserElementSectionPtr parent = model_->parentSectionAt(index);
    if (!parent)
        return false;
    if (parent->type() == BrowserElementSection::Recent)
        return false;
    return !(parent->type() == BrowserElementSection::Favourites && skipFavourites());
}

bool BrowserViewController::outlineUpArrowLeavesAt(const QModelIndex &index)
{
    // Up at a section row leaves for the search field at the favourites section, or at the recent
    // section while favourites are skipped.
    const BrowserElementSectionPtr section = model_->sectionAt(index);
    if (!section)
        return false;
    const bool leaves = section->type() == BrowserElementSection::Favourites ||
                        (section->type() == BrowserElementSection::Recent && skipFavourites());
    if (leaves)
        searchField_->setFocus(Qt::OtherFocusReason);
    return leaves;
}

bool BrowserViewController::outlineShouldSelect(const QModelIndex &index)
{
    const BrowserElementPtr element = model_->elementAt(index);
    BrowserElementStore *store = activeStore();
    if (!element || !store || !browserController_)
        return false;
    // The controller may refuse any change of selection.
    if (!browserController_->browserShouldChangeElementSelection())
        return false;
    const BrowserElementPtr selected = store->selectedElement();
    // Choosing the element already loaded returns true without telling the controller again; a new
    // element is stored first and then announced.
    if (selected && element->isSameDatabaseElement(*selected))
        return true;
    store->setSelectedElement(element);
    browserController_->browserDidChangeElementSelection(element);
    return true;
}

void BrowserViewController::outlineModifiedClick(const QModelIndex &index, Qt::KeyboardModifiers modifiers)
{
    const BrowserElementPtr element = model_->elementAt(index);
    if (!element || !browserController_)
        return;
    // Ctrl opens the element in a new tab, passing whether Alt is held as well; Alt alone opens
    // its info, except in management mode. With both held, Ctrl wins.
    if (modifiers & Qt::ControlModifier)
        browserController_->shouldSelectElementInNewTab(element, modifiers & Qt::AltModifier);
    else if ((modifiers & Qt::AltModifier) && !browserController_->managementMode())
        browserController_->shouldOpenInfoOfElement(element);
}

void BrowserViewController::outlineReturnPressed(const QModelIndex &index)
{
    if (!outlineShouldSelect(index))
        return;
    // The outline's current row moves only after the selection has been accepted.
    outline_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void BrowserViewController::selectionChanged()
{
    // Changes made while outlineSync_ resets the outline come from the reload, not the user, and
    // are ignored.
    if (outlineSync_->resetting() || !browserController_)
        return;
    const QModelIndex current = outline_->currentIndex();
    const BrowserElementPtr element = model_->elementAt(current);
    if (!element || !outline_->selectionModel()->isSelected(current))
        return;
    // A row selected other than by a click or an arrow key (the space bar, say) loads as they do, so
    // that the outline never shows one element selected while another is loaded.
    const BrowserElementStore *store = activeStore();
    const BrowserElementPtr loaded = store ? store->selectedElement() : nullptr;
    if ((!loaded || !loaded->isSameDatabaseElement(*element)) && !outlineShouldSelect(current)) {
        // A refused change puts the store's selection back in the outline.
        outlineSync_->selectStoreSelection();
        return;
    }
    const BrowserElementSectionPtr section = model_->parentSectionAt(current);
    // The parent section tells the controller in which section the row was picked.
    browserController_->setActiveElementStoreSelection(element, section.get());
    outline_->scrollTo(current);
}

// Searching.

void BrowserViewController::searchFieldUpdate()
{
    if (BrowserElementStore *store = activeStore())
        searchFold_->searchTextChanged(*store, searchField_->text());
}

void BrowserViewController::searchFieldMoveDown()
{
    // Down goes to the first section that responds to the filter. Focus always moves to the
    // outline; the section's first row is selected only when the section is expanded and has a
    // row, and outlineShouldSelect agrees. With no such section nothing changes.
    const QList<BrowserElementSectionPtr> sections = model_->sections();
    for (int i = 0; i < sections.size(); ++i) {
        if (!sections.at(i)->respondsToFilter())
            continue;
        outline_->setFocus(Qt::OtherFocusReason);
        const QModelIndex section = model_->index(i, 0);
        const QModelIndex first = model_->index(0, 0, section);
        if (outline_->isExpanded(section) && first.isValid() && outlineShouldSelect(first))
            outline_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        return;
    }
}

// Interface state.

void BrowserViewController::encodeInferfaceState(QVariantMap &archive) const
{
    // An open fold is ended without animation first, so the saved offsets are those of the
    // unfolded outline.
    if (searchFold_->pending())
        searchFold_->end(false);
    // The rectangle holds the scroll offsets as its origin and the viewport's size as its size.
    const QRect visible(
        QPoint(outline_->horizontalScrollBar()->value(), outline_->verticalScrollBar()->value()),
        outline_->viewport()->size());
    archive.insert(visibleRectKey, visible);
}

void BrowserViewController::decodeInferfaceState(const QVariantMap &archive)
{
    const QRect visible = archive.value(visibleRectKey).toRect();
    // A rectangle of another size belongs to another layout: the position stays as it is.
    if (!archive.contains(visibleRectKey) || visible.size() != outline_->viewport()->size())
        return;
    outline_->horizontalScrollBar()->setValue(visible.x());
    outline_->verticalScrollBar()->setValue(visible.y());
}

void BrowserViewController::setDefaultInterfaceState()
{
    outline_->scrollToTop();
}

QList<VisualShortcut> BrowserViewController::visualShortcuts()
{
    // Two shortcuts are shown: the panel's on the outline and the search's on the search field.
    VisualShortcut panel = VisualShortcut::visualShortCutWithView(
        outline_, "0", Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, true);
    panel.subTitle = browserText("Show/hide Browser Panel");
    VisualShortcut search =
        VisualShortcut::visualShortCutWithView(searchField_, "f/⌥⌘b", Qt::ControlModifier, true);
    search.subTitle = browserText("Search Browser");
    return {panel, search};
}

// Enabling.

bool BrowserViewController::validateAction(const QString &action) const
{
    // BrowserCommandRules decides from the action's name, the controller and the definitions,
    // either of which may be null.
    return BrowserCommandRules::enabled(action, browserController_, definitions_);
}

bool BrowserViewController::validateMenuItem(QAction *item)
{
    menus_.validateMenuItem(item, selectedDataElement());
    // menus_ prepares the item; the return is true for every item.
    return true;
}

// Menus.

QMenu *BrowserViewController::generateContextMenu()
{
    // The action button's menu concerns the selected element of the browser's element store.
    return generateContextMenu(selectedDataElement());
}

QMenu *BrowserViewController::generateContextMenu(const BrowserElementPtr &element)
{
    return menus_.contextMenu(element);
}

QMenu *BrowserViewController::generateNewMenu()
{
    return menus_.newMenu();
}

QMenu *BrowserViewController::dragAndDroppableOutlineViewNeedsContextMenu(DragAndDroppableOutlineView *,
                                                                          const QPoint &position)
{
    // A click over empty space finds no element, which gives the pane's own menu.
    return generateContextMenu(model_->elementAt(outline_->indexAt(position)));
}

QMenu *BrowserViewController::historyMenu(bool back)
{
    return menus_.historyMenu(back);
}

void BrowserViewController::showButtonMenuForSelector(const QString &action, QWidget *view, QPoint)
{
    // Any action other than navigateBack: shows the forward history.
    QMenu *menu = historyMenu(action == QLatin1String("navigateBack:"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu opens under the control's bottom-left corner and is freed once closed.
    menu->popup(view->mapToGlobal(QPoint(0, view->height())));
}

// Drags and drops.

FilterPtr BrowserViewController::filterForElement(const BrowserElementPtr &element,
                                                  Qt::KeyboardModifiers modifiers) const
{
    return elementDrag_.filterForElement(element, modifiers);
}

QMimeData *BrowserViewController::pasteboardForElement(const BrowserElementPtr &element,
                                                       Qt::KeyboardModifiers modifiers) const
{
    return elementDrag_.pasteboardForElement(element, modifiers);
}

DragAndDropItemSource *
BrowserViewController::dragAndDroppableOutlineViewItemFromPasteboard(DragAndDroppableOutlineView *,
                                                                     const QMimeData *data)
{
    const FilterPtr filter = BrowserElementDrag::filterOf(data);
    // Only data carrying a filter becomes a drag source; other data gives null.
    return filter ? new FilterDragSource(filter) : nullptr;
}

void BrowserViewController::dragAndDroppableOutlineViewNeedsUpdatedPasteboard(DragAndDroppableOutlineView *,
                                                                              QMimeData *data,
                                                                              Qt::KeyboardModifiers modifiers)
{
    elementDrag_.updatePasteboard(data, modifiers);
}

bool BrowserViewController::outlineValidateDrop(const QMimeData *data, const QModelIndex &target)
{
    // The check takes the element under the target row, which is null where there is none.
    return BrowserColumnDrop::mayDrop(data, model_->elementAt(target));
}

bool BrowserViewController::outlineAcceptDrop(const QMimeData *data, const QModelIndex &target,
                                              const QPoint &position, Qt::KeyboardModifiers modifiers)
{
    // The drop point is taken in global coordinates and moved 50 pixels left and 10 up before the
    // column drop uses it.
    const QPoint point = outline_->viewport()->mapToGlobal(position) + QPoint(-50, -10);
    return columnDrop_.drop(data, model_->elementAt(target), point, modifiers);
}

void BrowserViewController::resultsetDragBegan(const FilterPtr &filter)
{
    // gridDragMode_ uses the callbacks given in the constructor to fold the search away and scroll
    // the outline for the drag.
    gridDragMode_.begin(filter);
}

void BrowserViewController::resultsetDragEnded()
{
    gridDragMode_.end();
}
