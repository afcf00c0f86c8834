/*
 * Runs the quick-filter bar's entries. `load` rebuilds them either as column rows from the offered
 * columns and the applied request, or as radio and search entries from the management
 * configuration. Every entry is a QObject kept in `items_` in bar order, with its widget parented
 * to the view. Edits, additions, removals and drops end in `handleUpdate`, which revalidates the
 * rows through the delegate and reports the change. The delegate then reads the request back
 * through `columns`, `operators` and `values`. `layoutItems` sizes the view to `requiredHeight`
 * and places the entries, and the options menu hands stored-filter actions to the delegate's
 * `StoredFilters`.
 */
#include "resultset/QuickFilterController.h"

#include "resultset/ResultsetController.h"
#include "resultset/StoredFilters.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace
{
// This is the column name `QuickFilterConditions` treats as a free condition. Radio entries and
// multi-value drops use it as both column and operator.
const QString customFilter = QStringLiteral("__CUSTOM_FILTER__");

QString text(const char *key)
{
    return QCoreApplication::translate("quickfilter", key);
}

bool isNullTest(const QString &code)
{
    return code == QLatin1String("IS NULL") || code == QLatin1String("NOT IS NULL");
}

// A custom-filter row has its own height, which differs from an ordinary row's. Both height sums
// and vertical placement depend on it.
int rowHeight(const QuickFilterItem *row)
{
    return row->isCustomFilter() ? QuickFilterItem::customFilterHeight : QuickFilterItem::ordinaryHeight;
}
} // namespace

QuickFilterController::QuickFilterController(QuickFilterView *view, QScrollArea *scrollArea, QObject *parent)
    : QObject(parent), view_(view), scrollArea_(scrollArea)
{
    view_->setDelegate(this);
}

// `view_` is a `QPointer` and may already be gone with its widget tree. The entries are deleted
// here, in the destructor body, before the `QObject` base runs.
QuickFilterController::~QuickFilterController()
{
    if (view_)
        view_->setDelegate(nullptr);
    qDeleteAll(items_);
}

// `qobject_cast` keeps only column rows, so in management mode this list is empty.
QList<QuickFilterItem *> QuickFilterController::rows() const
{
    QList<QuickFilterItem *> rows;
    for (QObject *item : items_) {
        if (auto *row = qobject_cast<QuickFilterItem *>(item))
            rows.append(row);
    }
    return rows;
}

// A running move animation targets widgets that are about to be deleted, so it is stopped first.
void QuickFilterController::resultsetReset()
{
    if (layoutAnimation_)
        layoutAnimation_->stop();
    qDeleteAll(items_);
    items_.clear();
    columnInfo_.clear();
    // Without a view, the entries are still cleared, but there are no child widgets to remove.
    if (!view_)
        return;
    // This removes every remaining direct child widget of the view, including the options button
    // that `load` adds. A later `load` then starts from an empty view.
    const QList<QWidget *> children = view_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        delete *child;
}

// The row is built from the current `columnInfo_`, so `columnInfo_` must be set before rows are
// made.
QuickFilterItem *QuickFilterController::newRow()
{
    auto *row = new QuickFilterItem(columnInfo_, this);
    row->setDelegate(this);
    return row;
}

// The position in `items_` is the entry's place in the bar and in the request lists. Parenting the
// widget to the view lets `resultsetReset` find and delete it.
void QuickFilterController::addEntry(QObject *item, QWidget *itemView)
{
    items_.append(item);
    itemView->setParent(view_);
    itemView->show();
}

// Without a controller, the bar loads empty: it has no offered columns, so no rows, but it still
// gets an options button because the mode is not management.
void QuickFilterController::loadFromController(ResultsetController *resultsetController)
{
    if (!resultsetController) {
        load({}, {}, false, {});
        return;
    }
    const QuickFilterConditions &conditions = resultsetController->filterAndSort().conditions();
    load(conditions.columnInfo(), {conditions.columns(), conditions.operators(), conditions.values()},
         resultsetController->management(), resultsetController->managementConfig());
}

void QuickFilterController::load(const QVariantList &columnInfo, const QuickFilterRequest &current,
                                 bool management, const QVariantMap &managementConfig)
{
    managementMode_ = management;
    // `resultsetReset` clears `columnInfo_`, so the new column information is assigned only after
    // it.
    resultsetReset();
    columnInfo_ = columnInfo;
    view_->setManagementMode(managementMode_);
    if (managementMode_) {
        managementConfig_ = managementConfig;
        loadManagementEntries(current.columns, current.values);
    } else if (!columnInfo_.isEmpty()) {
        // With no applied conditions, one blank row gives the user somewhere to type. Otherwise
        // there is one row per condition, and any missing operator or value reads as an empty
        // string.
        if (current.columns.isEmpty()) {
            QuickFilterItem *row = newRow();
            addEntry(row, row->view());
        }
        for (qsizetype i = 0; i < current.columns.size(); ++i) {
            QuickFilterItem *row = newRow();
            row->setSelectionColumn(current.columns[i].toString(), current.operators.value(i).toString(),
                                    current.values.value(i).toString());
            addEntry(row, row->view());
        }
    }
    layoutItems(false);
    verifyInput();
    // Management views get no options button, and so no stored-filter menu.
    if (!managementMode_)
        addOptionsButton();
}

void QuickFilterController::loadManagementEntries(const QVariantList &currentColumns,
                                                  const QVariantList &currentValues)
{
    // Each option becomes a radio entry when it has a "values" list of maps with "value", or a
    // search entry on its "field" column.
    for (const QVariant &entry : managementConfig_.value(QStringLiteral("options")).toList()) {
        const QVariantMap option = entry.toMap();
        const QString name = option.value(QStringLiteral("name")).toString();
        const QVariant choices = option.value(QStringLiteral("values"));
        const QVariant field = option.value(QStringLiteral("field"));
        Q_ASSERT_X(!name.isNull(), "QuickFilterController", "Name cannot be nil");
        Q_ASSERT_X(choices.isValid() != field.isValid(), "QuickFilterController",
                   "Exactly 1 of values or field must be set");
        // The selection is the last choice whose value appears anywhere in `currentValues`. For
        // example, choices "active" and "idle" with `currentValues` `{"idle"}` select "idle"; no
        // match leaves a null selection.
        if (choices.isValid()) {
            QString selection;
            for (const QVariant &choice : choices.toList()) {
                const QString value = choice.toMap().value(QStringLiteral("value")).toString();
                if (currentValues.contains(value))
                    selection = value;
            }
            auto *radio = new QuickFilterRadioItem(name, choices.toList(), selection,
                                                   option.value(QStringLiteral("select")).toString(), this);
            radio->setDelegate(this);
            addEntry(radio, radio->view());
        } else {
            const QString column = field.toString();
            // A search entry takes the value at the same index as its field in `currentColumns`,
            // or an empty string when that column is not filtered.
            const qsizetype position = currentColumns.indexOf(column);
            auto *search = new QuickFilterSearchItem(
                name, column, position >= 0 ? currentValues.value(position).toString() : QString(), this);
            search->setNumeric(option.value(QStringLiteral("numeric")).toBool());
            search->setDelegate(this);
            addEntry(search, search->view());
        }
    }
}

void QuickFilterController::addOptionsButton()
{
    optionsButton_ = new MouseDownActionButton(view_);
    optionsButton_->setObjectName(QStringLiteral("FilterOptions"));
    optionsButton_->setText(QStringLiteral("\u2699"));
    optionsButton_->setToolTip(text("Filter Options"));
    optionsButton_->setFlat(true);
    optionsButton_->adjustSize();
    // The button is at least 28 px wide and 20 px high, and sits at (10, 5) in the bar.
    optionsButton_->resize(std::max(optionsButton_->width(), 28), 20);
    optionsButton_->move(10, 5);
    optionsButton_->setExternalContextMenuDelegate(this);
    optionsButton_->show();
}

// Only the offered columns are refreshed here. The rows stay as they are, but rows added later use
// the new list, and `verifyInput` revalidates the existing ones.
void QuickFilterController::updateFromController(ResultsetController *resultsetController)
{
    if (resultsetController)
        columnInfo_ = resultsetController->filterAndSort().conditions().columnInfo();
    verifyInput();
}

// An ordinary bar is 4 px plus the sum of its row heights; two ordinary rows give 4 + 2 ×
// `ordinaryHeight`. A management bar stacks one line of radios over one line of searches, each as
// tall as its tallest entry, plus 8 px. An empty bar is `emptyHeight`.
int QuickFilterController::requiredHeight() const
{
    if (items_.isEmpty())
        return emptyHeight;
    if (!managementMode_) {
        int height = 4;
        for (const QuickFilterItem *row : rows())
            height += rowHeight(row);
        return height;
    }
    int radioHeight = 0;
    int searchHeight = 0;
    for (QObject *item : items_) {
        if (auto *radio = qobject_cast<QuickFilterRadioItem *>(item))
            radioHeight = std::max(radioHeight, radio->view()->height());
        else if (auto *search = qobject_cast<QuickFilterSearchItem *>(item))
            searchHeight = std::max(searchHeight, search->view()->height());
    }
    return radioHeight + searchHeight + 8;
}

void QuickFilterController::layoutItems(bool animate)
{
    if (!view_)
        return;
    if (layoutAnimation_)
        layoutAnimation_->stop();
    // Taking the width from the scroll area's viewport makes the bar fill the visible pane. Rows
    // are right-aligned 10 px from its edge.
    const int width = scrollArea_ ? scrollArea_->viewport()->width() : view_->width();
    view_->resize(width, requiredHeight());
    // The group is deleted when it stops (`DeleteWhenStopped`), which nulls the `QPointer`
    // `layoutAnimation_`. The stop call above therefore halts only a group that is still running,
    // before new targets are set.
    auto *group = animate ? new QParallelAnimationGroup(this) : nullptr;
    auto place = [&](QWidget *itemView, const QPoint &to) {
        // A widget that is already in place, or any widget when not animating, is moved directly.
        if (!group || itemView->pos() == to) {
            itemView->move(to);
            return;
        }
        auto *move = new QPropertyAnimation(itemView, "pos", group);
        move->setDuration(animationMs);
        move->setEasingCurve(QEasingCurve::InOutQuad);
        move->setEndValue(to);
        group->addAnimation(move);
    };
    if (!managementMode_) {
        int y = 2;
        for (QuickFilterItem *row : rows()) {
            place(row->view(), QPoint(width - row->view()->width() - 10, y));
            y += rowHeight(row);
            row->setEnableRemoval(true);
        }
    } else {
        // Management entries are always moved directly, never animated. Radios run along y = 4 and
        // searches along the line below the tallest radio, each spaced 2 px apart from left to
        // right.
        int radioLine = 0;
        for (QObject *item : items_) {
            if (auto *radio = qobject_cast<QuickFilterRadioItem *>(item))
                radioLine = std::max(radioLine, radio->view()->height());
        }
        int radioX = 4;
        int searchX = 4;
        for (QObject *item : items_) {
            if (auto *radio = qobject_cast<QuickFilterRadioItem *>(item)) {
                radio->view()->move(radioX, 4);
                radioX += radio->view()->width() + 2;
            } else if (auto *search = qobject_cast<QuickFilterSearchItem *>(item)) {
                search->view()->move(searchX, radioLine + 4);
                searchX += search->view()->width() + 2;
            }
        }
    }
    if (group) {
        layoutAnimation_ = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// `columns`, `operators` and `values` walk `items_` in the same order and skip the same rows
// (those without a column), so index i refers to one entry in all three lists.
QVariantList QuickFilterController::columns() const
{
    QVariantList list;
    for (QObject *item : items_) {
        if (auto *row = qobject_cast<QuickFilterItem *>(item)) {
            if (!row->columnValue().isNull())
                list.append(row->columnValue());
        } else if (qobject_cast<QuickFilterRadioItem *>(item)) {
            list.append(customFilter);
        } else if (auto *search = qobject_cast<QuickFilterSearchItem *>(item)) {
            list.append(search->value());
        }
    }
    return list;
}

QVariantList QuickFilterController::operators() const
{
    QVariantList list;
    for (QObject *item : items_) {
        if (auto *row = qobject_cast<QuickFilterItem *>(item)) {
            if (!row->columnValue().isNull())
                list.append(row->operatorValue());
        } else if (qobject_cast<QuickFilterRadioItem *>(item)) {
            list.append(customFilter);
        } else if (auto *search = qobject_cast<QuickFilterSearchItem *>(item)) {
            // A numeric search entry filters with "=", and any other search entry with "LIKE".
            list.append(search->numeric() ? QStringLiteral("=") : QStringLiteral("LIKE"));
        }
    }
    return list;
}

QVariantList QuickFilterController::values() const
{
    QVariantList list;
    for (QObject *item : items_) {
        if (auto *row = qobject_cast<QuickFilterItem *>(item)) {
            if (!row->columnValue().isNull())
                list.append(row->value());
        } else if (auto *radio = qobject_cast<QuickFilterRadioItem *>(item)) {
            // A radio entry with no choice adds an empty string rather than a null, so it still
            // occupies its index.
            list.append(radio->selection().isNull() ? QStringLiteral("") : radio->selection());
        } else if (auto *search = qobject_cast<QuickFilterSearchItem *>(item)) {
            list.append(search->selection());
        }
    }
    return list;
}

QuickFilterRequest QuickFilterController::request() const
{
    return {columns(), operators(), values()};
}

void QuickFilterController::verifyInput()
{
    // Management entries are not validated. Without a delegate, rows keep whatever validity they
    // last had.
    if (managementMode_ || !delegate_)
        return;
    for (QuickFilterItem *row : rows())
        row->setValid(delegate_->quickFilter(this, row->columnValue(), row->value(), row->operatorValue(),
                                             row->columnType()));
}

void QuickFilterController::handleUpdate()
{
    verifyInput();
    // The delegate reads the new request back from this controller.
    if (delegate_)
        delegate_->quickFilterWasUpdated(this);
}

void QuickFilterController::selectQuickFilter()
{
    if (items_.isEmpty())
        return;
    // An ordinary bar focuses its first row's search field.
    if (auto *row = qobject_cast<QuickFilterItem *>(items_.first())) {
        row->selectSearchfield();
        return;
    }
    // A management view: its first search entry, else its first radio button.
    for (QObject *item : items_) {
        if (auto *search = qobject_cast<QuickFilterSearchItem *>(item)) {
            search->search()->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    if (auto *radio = qobject_cast<QuickFilterRadioItem *>(items_.first());
        radio && !radio->options().isEmpty())
        radio->options().first()->setFocus(Qt::ShortcutFocusReason);
}

void QuickFilterController::quickFilterItemWasUpdated(QuickFilterItem *item)
{
    // An entry no longer in `items_` (a removed row reporting late) does not trigger an update.
    // The layout and the re-fit request still happen.
    if (items_.contains(item))
        handleUpdate();
    layoutItems(true);
    if (delegate_)
        delegate_->quickFilterRequestsRelayout(this);
}

void QuickFilterController::fadeIn(QWidget *itemView)
{
    // The effect owns the fade animation, and the widget owns the effect. The widget starts fully
    // transparent.
    auto *effect = new QGraphicsOpacityEffect(itemView);
    effect->setOpacity(0);
    itemView->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(animationMs);
    fade->setEndValue(1.0);
    // Widgets under an effect draw through a pixmap: the row goes back to drawing itself.
    connect(fade, &QPropertyAnimation::finished, itemView,
            [itemView] { itemView->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The order matters. Layout comes first, so the view has its new height. Validation and the
// delegate's update come next. The fade and the split view's re-fit follow.
void QuickFilterController::settleAfterChange(QWidget *fadingView, bool animate)
{
    layoutItems(animate);
    handleUpdate();
    if (fadingView)
        fadeIn(fadingView);
    if (delegate_)
        delegate_->quickFilterRequestsRelayout(this);
}

void QuickFilterController::quickFilterItemWantsToAddANewItem(QuickFilterItem *item)
{
    if (!items_.contains(item))
        return;
    QuickFilterItem *row = newRow();
    const int width = scrollArea_ ? scrollArea_->viewport()->width() : view_->width();
    // The new row starts at the bar's current bottom edge. The animated layout then slides it into
    // its slot while it fades in.
    row->view()->move(width - row->view()->width() - 10, view_->height());
    addEntry(row, row->view());
    settleAfterChange(row->view(), true);
}

void QuickFilterController::quickFilterItemWantsToBeRemoved(QuickFilterItem *item)
{
    if (!items_.contains(item))
        return;
    // Whether the removed row is taller than 40 px is compared with the replacement row's height
    // below.
    const bool removedWasTall = rowHeight(item) > 40;
    items_.removeOne(item);
    // The row's own button is still reporting the click: the row goes once that is done.
    item->view()->hide();
    item->setDelegate(nullptr);
    item->deleteLater();
    bool animate = true;
    // Removing the last row leaves one blank row, so an ordinary bar never ends up empty. The
    // change animates only when exactly one of the removed and new rows is taller than 40 px.
    if (items_.isEmpty()) {
        QuickFilterItem *row = newRow();
        row->view()->move(view_->width() - row->view()->width(), view_->height() - row->view()->height() - 2);
        addEntry(row, row->view());
        animate = removedWasTall != (rowHeight(row) > 40);
    }
    settleAfterChange(nullptr, animate);
}

void QuickFilterController::quickFilterRadioItemUpdatedSelectionFrom(const QString &, const QString &)
{
    handleUpdate();
}

void QuickFilterController::quickFilterSearchItemUpdatedSelectionFrom(const QString &, const QString &)
{
    handleUpdate();
}

bool QuickFilterController::canReceiveFilterItem(const Filter &filter)
{
    // A management view's entries are fixed by its configuration: drops would have nowhere to go.
    if (managementMode_ || filter.columnName().isEmpty())
        return false;
    return std::any_of(columnInfo_.cbegin(), columnInfo_.cend(), [&](const QVariant &entry) {
        return entry.toMap().value(QStringLiteral("name")).toString() == filter.columnName();
    });
}

void QuickFilterController::quickFilterReceivedFilterItem(const Filter &filter)
{
    QuickFilterItem *target = nullptr;
    QWidget *fading = nullptr;
    // The last row is reused when it is empty and not a NULL test. Otherwise a new row is added at
    // the bottom and faded in.
    const QList<QuickFilterItem *> current = rows();
    if (!current.isEmpty()) {
        QuickFilterItem *last = current.last();
        if (!isNullTest(last->operatorValue()) && last->value().trimmed().isEmpty())
            target = last;
    }
    if (!target) {
        target = newRow();
        target->view()->move(view_->width() - target->view()->width(), view_->height());
        addEntry(target, target->view());
        fading = target->view();
    }
    const QStringList values = filter.values();
    // One value gives "=", or "!=" when negated; for example, dropping "city" with {"Rome"}
    // negated yields city != Rome. Several values become a free condition built by the delegate,
    // which is null without a delegate. No values give "IS NULL" or "NOT IS NULL".
    if (values.size() == 1)
        target->setSelectionColumn(
            filter.columnName(), filter.isNot() ? QStringLiteral("!=") : QStringLiteral("="), values.first());
    else if (values.size() > 1)
        target->setSelectionColumn(customFilter, customFilter,
                                   delegate_ ? delegate_->quickFilterNeedsCustomFilterForColumn(
                                                   filter.columnName(), values, filter.isNot())
                                             : QString());
    else
        target->setSelectionColumn(filter.columnName(),
                                   filter.isNot() ? QStringLiteral("NOT IS NULL") : QStringLiteral("IS NULL"),
                                   {});
    target->setDelegate(this);
    settleAfterChange(fading, true);
}

StoredFilters *QuickFilterController::storage() const
{
    return delegate_ ? delegate_->quickFilterNeedsStoredFilters() : nullptr;
}

QMenu *QuickFilterController::generateContextMenu()
{
    StoredFilters *filters = storage();
    // The menu is created without a parent and returned to the caller.
    auto *menu = new QMenu;
    QMenu *stored = menu->addMenu(text("Load Stored Filter"));
    stored->setObjectName(QStringLiteral("storedfiltermenu"));
    const QStringList names = filters ? filters->names() : QStringList();
    for (const QString &name : names) {
        QAction *entry = stored->addAction(name);
        // Stored filters are addressed by name, not by their place in a list that may change meanwhile.
        entry->setData(name);
        connect(entry, &QAction::triggered, this, [this, entry] { loadStoredFilter(entry); });
    }
    // The submenu is disabled when no filters are stored.
    stored->menuAction()->setEnabled(!names.isEmpty());
    menu->addSeparator();
    const QString current = filters ? filters->current() : QString();
    // The update entry appears only while a stored filter is current. It is enabled only when that
    // filter's changes can be stored.
    if (!current.isNull()) {
        QAction *update = menu->addAction(text("Update '%1' Filter").arg(current));
        update->setObjectName(QStringLiteral("updateCurrentFilter"));
        update->setEnabled(filters->canStoreFilterChanges());
        connect(update, &QAction::triggered, this, &QuickFilterController::updateCurrentFilter);
    }
    const bool canStore = filters && filters->canStoreCurrentFilter();
    // The "As…" wording is used when storing is possible and a stored filter is already current.
    QAction *store = menu->addAction(canStore && !current.isNull() ? text("Store Current Filter As…")
                                                                   : text("Store Current Filter"));
    store->setObjectName(QStringLiteral("storeCurrentFilter"));
    store->setEnabled(canStore);
    connect(store, &QAction::triggered, this, [this] {
        // `delegate_` is checked when the action fires, not when the menu is built, because it may
        // have changed in between.
        if (delegate_)
            delegate_->quickFilterWantsToStoreCurrentFilter(this);
    });
    QAction *edit = menu->addAction(text("Edit Stored Filters"));
    edit->setObjectName(QStringLiteral("editStoredFilters"));
    edit->setEnabled(!names.isEmpty());
    connect(edit, &QAction::triggered, this, [this] {
        if (delegate_)
            delegate_->quickFilterWantsToEditStoredFilters(this);
    });
    menu->addSeparator();
    QAction *clear = menu->addAction(text("Clear Sort and Filter"));
    clear->setObjectName(QStringLiteral("clearFilterAndSort"));
    connect(clear, &QAction::triggered, this, &QuickFilterController::clearFilterAndSort);
    return menu;
}

void QuickFilterController::loadStoredFilter(QAction *item)
{
    // The stored filter is loaded by the name kept in the action's data. Nothing happens without
    // stored filters.
    if (StoredFilters *filters = storage())
        filters->load(item->data().toString());
}

void QuickFilterController::updateCurrentFilter()
{
    if (StoredFilters *filters = storage())
        filters->updateCurrent();
}

void QuickFilterController::clearFilterAndSort()
{
    if (delegate_)
        delegate_->quickFilterWantsToClearFilterAndSort(this);
}
