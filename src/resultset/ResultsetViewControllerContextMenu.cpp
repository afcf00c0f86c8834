// The grid's context menu: refresh and the record commands (dropping the row's edit among them), copying
// the selected rows, and for a value of a table's searchable column the items that filter by it here or
// in a new tab or window; then the editors.
#include "resultset/ResultsetViewController.h"

#include "kit/CommandMenu.h"
#include "kit/DragAndDroppableTableView.h"
#include "resultset/QuickFilterController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

namespace
{
// Looks the key up at run time in the "resultset" translation context, so the strings marked with
// QT_TRANSLATE_NOOP below are translated only when a menu is built.
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

// Command (Ctrl) opens in a new tab, with Option (Alt) in a new window.
const char *titleFor(Qt::KeyboardModifiers modifiers, const char *plain, const char *tab, const char *window)
{
    // Alt without Ctrl still gives the plain title, because only Ctrl picks a new tab or window.
    if (!(modifiers & Qt::ControlModifier))
        return plain;
    return modifiers & Qt::AltModifier ? window : tab;
}
} // namespace

// Quotes the value and keeps it whole while the quoted text is under 31 characters; a 40-character
// value becomes 42 quoted and is shown as its first 15 and last 15 characters around "...", 33 in
// all, with both quote marks kept.
QString ResultsetViewController::shownMenuValue(const QString &value)
{
    const QString quoted = QStringLiteral("\"%1\"").arg(value);
    if (quoted.size() < 31)
        return quoted;
    return QStringLiteral("%1...%2").arg(quoted.left(15), quoted.right(15));
}

QMenu *ResultsetViewController::dragAndDroppableTableViewNeedsMenuForRow(DragAndDroppableTableView *, int row,
                                                                         int column, bool inEditMode)
{
    // The cell being typed into shows its own text menu with the edit items.
    if (inEditMode || !resultsetController_)
        return nullptr;
    ResultsetController *model = resultsetController_;
    // A right click on another row first writes the edited row; if the database refuses it,
    // endRowEdit marks the refusal and no menu opens, so the edited row stays selected.
    if (row != selectedRow() && !endRowEdit())
        return nullptr;
    // Held in a unique_ptr so the early return after the bounds check deletes the half-built menu;
    // the caller takes ownership of the returned menu.
    auto menu = std::make_unique<QMenu>();
    QWidget *window = tableView_->window();
    CommandMenu::addItem(menu.get(), window, text("Refresh"), QStringLiteral("refresh:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_R)});
    // A management view gets Refresh only.
    if (model->management())
        return menu.release();
    CommandMenu::addItem(menu.get(), window, text("Add record"), QStringLiteral("addRow:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    CommandMenu::addItem(menu.get(), window, text("Remove record"), QStringLiteral("deleteRow:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    CommandMenu::addItem(menu.get(), window, text("Duplicate record"), QStringLiteral("duplicate:"),
                         {QKeySequence(Qt::CTRL | Qt::Key_D)});
    // Cancel Edit is enabled by the same check as the cancel: command, and it calls cancel with no
    // sender.
    QAction *cancelEdit = menu->addAction(text("Cancel Edit"));
    cancelEdit->setEnabled(validateAction(QStringLiteral("cancel:")));
    connect(cancelEdit, &QAction::triggered, this, [this] { cancel(nullptr); });
    // Column 0 is the row-number column, so data columns run from 1 up to columnNames().size(),
    // hence ">" here. The record items built so far are discarded with the menu.
    if (row < 0 || column < 0 || row >= model->numberOfRowsInResultset() ||
        column > model->columnNames().size())
        return nullptr;
    // A click in the selection keeps it, to copy it whole.
    if (!tableView_->selectionModel()->isRowSelected(row))
        selectRowKeepingColumn(row);
    // NoUpdate makes the clicked cell current without touching the selection, so the value and
    // edit items refer to that cell.
    if (column > 0)
        tableView_->selectionModel()->setCurrentIndex(tableModel_->index(row, column),
                                                      QItemSelectionModel::NoUpdate);
    menu->addSeparator();
    QAction *copyRows = menu->addAction(text("Copy"));
    copyRows->setShortcut(QKeySequence::Copy);
    connect(copyRows, &QAction::triggered, this, [this] { copy(nullptr); });
    // The filter items, if any, sit between the Copy and editor separators.
    addValueItems(menu.get(), row, column);
    menu->addSeparator();
    const QString name = tableModel_->identifier(column);
    QAction *editValue = menu->addAction(text("Edit Value"));
    editValue->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    editValue->setProperty("representedObject", column);
    // Edit Value works only on a data column that is not a large object. When triggered, it makes
    // the clicked cell current again before opening the popup, because the current cell may have
    // moved since the menu opened.
    if (column > 0 && !model->largeObjects().columnIsBlob(name))
        connect(editValue, &QAction::triggered, this, [this, row, column, editValue] {
            tableView_->setCurrentIndex(tableModel_->index(row, column));
            edit(editValue);
        });
    else
        editValue->setEnabled(false);
    QAction *editRecordItem = menu->addAction(text("Edit Record"));
    editRecordItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // editRecord reads the row from the action, which stores it under both properties.
    editRecordItem->setProperty("representedObject", row);
    editRecordItem->setProperty("row", row);
    connect(editRecordItem, &QAction::triggered, this,
            [this, editRecordItem] { editRecord(editRecordItem); });
    return menu.release();
}

void ResultsetViewController::addValueItems(QMenu *menu, int row, int column)
{
    ResultsetController *model = resultsetController_;
    const QString name = tableModel_->identifier(column);
    // Filter items exist only for a result read from a named table, and only for a column listed
    // in quickSortColumnInfo.
    if (model->tableName().isEmpty() || !model->filterAndSort().quickSortColumnInfo().contains(name))
        return;
    // The model counts rows from 1, the grid from 0.
    const QVariant value = model->objectValueForColumn(name, row + 1);
    // A NULL or missing value offers no filter items.
    if (!value.isValid() || value.isNull())
        return;
    const QString shown = shownMenuValue(value.toString());
    // The held keys are read when the menu is built, so the titles and the stored modifiers agree.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    auto element = std::make_shared<BrowserElement>(model->tableName(), model->tableSchema(),
                                                    model->tableType(), BrowserElement::Table);
    // Each item stores five entries in a fixed order: element, column name, value text, add flag
    // and modifiers. selectFromContextMenu reads them by position and ignores any list of another
    // size.
    auto addItem = [&](const QString &title, bool add) {
        QAction *item = menu->addAction(title);
        item->setProperty("representedObject", QVariantList{QVariant::fromValue<BrowserElementPtr>(element),
                                                            name, value.toString(), add, int(modifiers)});
        connect(item, &QAction::triggered, this, [this, item] { selectFromContextMenu(item); });
    };
    menu->addSeparator();
    // "Add to filter" appears only while a non-blank filter query exists; "Find" always appears.
    if (!model->filterAndSort().filterAsQuery().trimmed().isEmpty())
        addItem(text(titleFor(modifiers, QT_TRANSLATE_NOOP("resultset", "Add %1: %2 to filter"),
                              QT_TRANSLATE_NOOP("resultset", "Add %1: %2 to filter (In new Tab)"),
                              QT_TRANSLATE_NOOP("resultset", "Add %1: %2 to filter (In new Window)")))
                    .arg(name, shown),
                true);
    // For column id, value 7 and table users, this reads: Find id: "7" in users.
    addItem(text(titleFor(modifiers, QT_TRANSLATE_NOOP("resultset", "Find %1: %2 in %3"),
                          QT_TRANSLATE_NOOP("resultset", "Find %1: %2 in %3 (In new Tab)"),
                          QT_TRANSLATE_NOOP("resultset", "Find %1: %2 in %3 (In new Window)")))
                .arg(name, shown, model->tableName()),
            false);
}

void ResultsetViewController::selectFromContextMenu(QObject *sender)
{
    const QVariantList represented = sender ? sender->property("representedObject").toList() : QVariantList();
    if (represented.size() != 5 || !resultsetController_)
        return;
    ResultsetController *model = resultsetController_;
    const ExtendedFilterPtr snapshot = model->extendedFilter();
    const bool add = represented[3].toBool();
    // Adding starts from the current quick filter, and finding starts empty. Either way the
    // clicked value is appended as an "=" condition; adding id 7 to a filter on name gives columns
    // [name, id].
    QVariantList columns = add && snapshot ? snapshot->quickFilterColumns() : QVariantList();
    QVariantList operators = add && snapshot ? snapshot->quickFilterOperators() : QVariantList();
    QVariantList values = add && snapshot ? snapshot->quickFilterValues() : QVariantList();
    columns.append(represented[1]);
    operators.append(QStringLiteral("="));
    values.append(represented[2]);
    const auto modifiers = Qt::KeyboardModifiers(represented[4].toInt());
    // The modifiers held when the menu opened decide the outcome: Ctrl opens a new document with
    // the lists set on the extended filter, and Alt makes that a window. Without an extended
    // filter, nothing happens.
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
    // Without Ctrl, this grid's quick filter changes, and the filter bar reloads from the
    // controller to show it.
    model->filterAndSort().updateQuickFilterWithColumns(columns, operators, values);
    quickFilterController_->loadFromController(model);
}
