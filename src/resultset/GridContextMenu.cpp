/*
 * Builds the grid's context menu for a clicked cell and carries out its filter items. menuForCell
 * ends another row's edit, adds Refresh and, outside management views, the record commands, then
 * selects the row and adds Copy, the value items from addValueItems and the editors. Each value
 * item stores its element, column, value, add flag and modifiers as a five-entry list in
 * representedObject, which selectFromContextMenu reads back to filter here or to open a new
 * document. Item actions connect with context_ as the receiver, so they are cut off once it is
 * destroyed.
 */
#include "resultset/GridContextMenu.h"

#include "kit/CommandMenu.h"
#include "resultset/GridAccess.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

// Command (Ctrl) opens in a new tab, with Option (Alt) in a new window.
const char *titleFor(Qt::KeyboardModifiers modifiers, const char *plain, const char *tab, const char *window)
{
    // Without Ctrl the plain title; with Ctrl, the window title when Alt is held too, else the tab
    // title.
    if (!(modifiers & Qt::ControlModifier))
        return plain;
    return modifiers & Qt::AltModifier ? window : tab;
}
} // namespace

QString GridContextMenu::shownMenuValue(const QString &value)
{
    const QString quoted = QStringLiteral("\"%1\"").arg(value);
    // Quoted values under 31 characters show whole; from 31 on, the first and last 15 characters
    // are kept around an ellipsis, so a 40-character quoted value shows as 15 + … + 15.
    if (quoted.size() < 31)
        return quoted;
    return QStringLiteral("%1…%2").arg(quoted.left(15), quoted.right(15));
}

GridContextMenu::GridContextMenu(GridAccess &grid, QObject *context) : grid_(grid), context_(context) {}

QMenu *GridContextMenu::menuForCell(int row, int column, bool inEditMode)
{
    ResultsetController *model = grid_.resultsetController();
    // The cell being typed into shows its own text menu with the edit items.
    if (inEditMode || !model)
        return nullptr;
    // A right-click on another row first ends the selected row's edit; if endRowEdit refuses, no
    // menu shows.
    if (row != grid_.selectedRow() && !grid_.endRowEdit())
        return nullptr;
    QTableView *table = grid_.tableView();
    ResultsetTableModel *rows = grid_.tableModel();
    auto menu = std::make_unique<QMenu>();
    QWidget *window = table->window();
    CommandMenu::addItem(menu.get(), window, text("Refresh"), QStringLiteral("refresh:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_R)});
    // A management result offers only Refresh.
    if (model->management())
        return menu.release();
    CommandMenu::addItem(menu.get(), window, text("Add record"), QStringLiteral("addRow:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    CommandMenu::addItem(menu.get(), window, text("Remove record"), QStringLiteral("deleteRow:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    CommandMenu::addItem(menu.get(), window, text("Duplicate record"), QStringLiteral("duplicate:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_D)});
    QAction *cancelEdit = menu->addAction(text("Cancel Edit"));
    // The item takes the state of the cancel: rule at the moment the menu is built.
    cancelEdit->setEnabled(grid_.validateAction(QStringLiteral("cancel:")));
    QObject::connect(cancelEdit, &QAction::triggered, context_, [this] { grid_.cancel(nullptr); });
    // The unique_ptr deletes the half-built menu on this return. column may equal
    // columnNames().size(), because column 0 is the row-number column and the data columns run
    // from 1.
    if (row < 0 || column < 0 || row >= model->numberOfRowsInResultset() ||
        column > model->columnNames().size())
        return nullptr;
    // A click in the selection keeps it, to copy it whole.
    if (!table->selectionModel()->isRowSelected(row))
        grid_.selectRowKeepingColumn(row);
    // The current cell moves without changing the selection. The row-number column leaves the
    // current index where it was.
    if (column > 0)
        table->selectionModel()->setCurrentIndex(rows->index(row, column), QItemSelectionModel::NoUpdate);
    menu->addSeparator();
    QAction *copyRows = menu->addAction(text("Copy"));
    copyRows->setShortcut(QKeySequence::Copy);
    QObject::connect(copyRows, &QAction::triggered, context_, [this] { grid_.copy(nullptr); });
    addValueItems(menu.get(), row, column);
    menu->addSeparator();
    const QString name = rows->identifier(column);
    QAction *editValue = menu->addAction(text("Edit Value"));
    editValue->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    editValue->setProperty("representedObject", column);
    // Large-object columns and the row-number column get a disabled Edit Value. Otherwise the
    // click makes the clicked cell current again before editing, so the edit acts on that cell
    // whatever became current meanwhile.
    if (column > 0 && !model->largeObjects().columnIsBlob(name))
        QObject::connect(editValue, &QAction::triggered, context_, [this, row, column, editValue] {
            grid_.tableView()->setCurrentIndex(grid_.tableModel()->index(row, column));
            grid_.edit(editValue);
        });
    else
        editValue->setEnabled(false);
    QAction *editRecordItem = menu->addAction(text("Edit Record"));
    editRecordItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    editRecordItem->setProperty("representedObject", row);
    editRecordItem->setProperty("row", row);
    QObject::connect(editRecordItem, &QAction::triggered, context_,
                     [this, editRecordItem] { grid_.editRecord(editRecordItem); });
    return menu.release();
}

void GridContextMenu::addValueItems(QMenu *menu, int row, int column)
{
    ResultsetController *model = grid_.resultsetController();
    const QString name = grid_.tableModel()->identifier(column);
    // Value items appear only for a result with a table name and a column that the quick sort
    // knows. Missing and NULL values give none.
    if (model->tableName().isEmpty() || !model->filterAndSort().quickSortColumnInfo().contains(name))
        return;
    // row + 1: the model numbers its rows from 1, the grid from 0.
    const QVariant value = model->objectValueForColumn(name, row + 1);
    if (!value.isValid() || value.isNull())
        return;
    const QString shown = shownMenuValue(value.toString());
    // Modifiers are read once, when the menu is built, and stored in each item. This keeps an
    // item's title and its action in agreement whatever keys are held at the click.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    auto element = std::make_shared<BrowserElement>(model->tableName(), model->tableSchema(),
                                                    model->tableType(), BrowserElement::Table);
    // Each item gets the five-entry list that selectFromContextMenu expects; every item's list
    // holds the same shared element.
    auto addItem = [&](const QString &title, bool add) {
        QAction *item = menu->addAction(title);
        item->setProperty("representedObject", QVariantList{QVariant::fromValue<BrowserElementPtr>(element),
                                                            name, value.toString(), add, int(modifiers)});
        QObject::connect(item, &QAction::triggered, context_, [this, item] { selectFromContextMenu(item); });
    };
    menu->addSeparator();
    // Add-to-filter appears only when a filter is already applied; Find always appears.
    if (!model->filterAndSort().filterAsQuery().trimmed().isEmpty())
        addItem(text(titleFor(modifiers, QT_TRANSLATE_NOOP("resultset", "Add %1: %2 to filter"),
                              QT_TRANSLATE_NOOP("resultset", "Add %1: %2 to filter (In new Tab)"),
                              QT_TRANSLATE_NOOP("resultset", "Add %1: %2 to filter (In new Window)")))
                    .arg(name, shown),
                true);
    addItem(text(titleFor(modifiers, QT_TRANSLATE_NOOP("resultset", "Find %1: %2 in %3"),
                          QT_TRANSLATE_NOOP("resultset", "Find %1: %2 in %3 (In new Tab)"),
                          QT_TRANSLATE_NOOP("resultset", "Find %1: %2 in %3 (In new Window)")))
                .arg(name, shown, model->tableName()),
            false);
}

void GridContextMenu::selectFromContextMenu(QObject *sender)
{
    // A sender without a five-entry list, or a grid with no result, does nothing.
    const QVariantList represented = sender ? sender->property("representedObject").toList() : QVariantList();
    ResultsetController *model = grid_.resultsetController();
    if (represented.size() != 5 || !model)
        return;
    const ExtendedFilterPtr snapshot = model->extendedFilter();
    const bool add = represented[3].toBool();
    // Adding keeps the current quick-filter terms and appends an equality on the value. Finding
    // starts from empty lists, so the value becomes the only term.
    QVariantList columns = add && snapshot ? snapshot->quickFilterColumns() : QVariantList();
    QVariantList operators = add && snapshot ? snapshot->quickFilterOperators() : QVariantList();
    QVariantList values = add && snapshot ? snapshot->quickFilterValues() : QVariantList();
    columns.append(represented[1]);
    operators.append(QStringLiteral("="));
    values.append(represented[2]);
    const auto modifiers = Qt::KeyboardModifiers(represented[4].toInt());
    // With Ctrl, the terms are written into the extended filter snapshot and a new document opens
    // for it, in a window when Alt was also held. Without a snapshot nothing happens.
    if (modifiers & Qt::ControlModifier) {
        if (!snapshot)
            return;
        snapshot->setQuickFilterColumns(columns);
        snapshot->setQuickFilterOperators(operators);
        snapshot->setQuickFilterValues(values);
        model->newDocumentFor(snapshot, represented[0].value<BrowserElementPtr>(),
                              modifiers & Qt::AltModifier);
        return;
    }
    // Without Ctrl, the terms filter this grid and the quick-filter bar is reloaded.
    model->filterAndSort().updateQuickFilterWithColumns(columns, operators, values);
    grid_.reloadQuickFilterBar();
}
