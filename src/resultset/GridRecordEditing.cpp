/*
 * Opens the record editor for one grid row and applies what it returns. editRecordAt checks the
 * row and ends any edit of another row. It then selects the row and either hands a management row
 * to the model or collects each column's value as text and runs the editor. recordEditResult later
 * writes back only the values that changed, through the table model. The large-object delegate
 * methods act on the selected row. Grid rows count from 0, while every model call takes row + 1.
 */
#include "resultset/GridRecordEditing.h"

#include "resultset/GridAccess.h"
#include "resultset/RecordEditController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"

#include <QPointer>
#include <QTableView>

GridRecordEditing::GridRecordEditing(GridAccess &grid) : grid_(grid) {}

GridRecordEditing::~GridRecordEditing() = default;

void GridRecordEditing::editRecord(QObject *sender)
{
    // A sender with a valid "row" property edits that row; for example an action carrying row 3
    // edits row 3. A null sender, or one without the property, edits the current row.
    const QVariant represented = sender ? sender->property("row") : QVariant();
    editRecordAt(represented.isValid() ? represented.toInt() : grid_.currentRow());
}

void GridRecordEditing::editRecordAt(int row)
{
    ResultsetController *model = grid_.resultsetController();
    QTableView *table = grid_.tableView();
    // The row must lie in [0, rowCount) of the table model; otherwise nothing opens.
    if (!model || row < 0 || row >= grid_.tableModel()->rowCount())
        return;
    // The controller is made on first use and kept; its delegate and read-only state are set again
    // on every opening.
    if (!recordEditController_)
        recordEditController_ = std::make_unique<RecordEditController>();
    recordEditController_->setDelegate(this);
    const bool readOnly = !model->canEditResultSet();
    recordEditController_->setReadOnly(readOnly);
    table->setFocus(); // an open cell editor hands its text over
    // Moving to another row first ends the current row edit. If that end is refused, the selection
    // stays and no editor opens.
    if (row != grid_.selectedRow() && !grid_.endRowEdit())
        return;
    grid_.selectRowKeepingColumn(row);
    // A management model selects its row instead of opening the editor.
    if (model->management()) {
        model->selectManagementRow(row);
        return;
    }
    // A read-only record is shown for viewing and copying.
    if (!readOnly && !model->rowEdits().shouldEditRow(row + 1))
        return;
    // Its dates and times open whole: where the grid shows them in part, once they are read.
    const auto reopen = [this, table = QPointer<QTableView>(table), row] {
        // The deferred reopen only acts if the table still exists, is visible and still has this
        // row selected. Otherwise it does nothing.
        if (table && table->isVisible() && grid_.selectedRow() == row)
            editRecordAt(row);
    };
    // When the whole texts are not known yet, nothing opens now. reopen is handed over so the
    // editor can be opened again later.
    if (!readOnly && !model->rowEdits().wholeTextsKnown(row + 1, QString(), reopen))
        return;
    // Only columns with a valid value get a key, so a missing key stands for NULL.
    // recordEditResult relies on this.
    QVariantMap values;
    const QStringList columns = model->columnNames();
    for (const QString &column : columns) {
        // A date or time opens whole where the grid shows part of it.
        const std::optional<QString> whole =
            readOnly ? std::nullopt : model->rowEdits().wholeText(column, row + 1);
        // In read-only mode the model's object value is always used.
        const QVariant value = whole ? QVariant(*whole) : model->objectValueForColumn(column, row + 1);
        if (value.isValid())
            values.insert(column, value.toString());
    }
    // The {"row": row} map is read back from the result's "userInfo" in recordEditResult. The
    // shown values are captured so changes can be told apart from what was displayed.
    recordEditController_->runForColumns(
        columns, table->window(), QVariantMap{{"row", row}},
        [this, values](const QVariantMap &result) { recordEditResult(result, values); }, values);
}

void GridRecordEditing::recordEditResult(const QVariantMap &result, const QVariantMap &shownValues)
{
    // Focus returns to the table whatever the result.
    grid_.tableView()->setFocus();
    ResultsetController *model = grid_.resultsetController();
    // An empty result, a missing model, or a result set that can no longer be edited writes
    // nothing.
    if (result.isEmpty() || !model || !model->canEditResultSet())
        return;
    ResultsetTableModel *rows = grid_.tableModel();
    const int row = result.value("userInfo").toMap().value("row").toInt();
    const QVariantMap values = result.value("values").toMap();
    for (const QString &column : result.value("columns").toStringList()) {
        // Large objects changed through their buttons, not through the result.
        if (model->largeObjects().columnIsBlob(column))
            continue;
        const QString value = values.value(column).toString();
        // A column absent from the shown values was NULL. Shown NULL with "" typed is skipped,
        // shown "5" with "5" is skipped, and shown NULL with "x" is written.
        const bool wasNull = !shownValues.contains(column);
        if ((wasNull && value.isEmpty()) || (!wasNull && shownValues.value(column).toString() == value))
            continue;
        // Through the grid's model, which marks what was typed.
        rows->setData(rows->index(row, rows->columnForIdentifier(column)), value);
    }
    // The row is refreshed once after the loop, even when no column was written.
    rows->rowChanged(row);
}

bool GridRecordEditing::recordEditorColumnIsClobOrLargeString(const QString &column)
{
    ResultsetController *model = grid_.resultsetController();
    return model && model->largeObjects().columnIsClobOrLargeString(column);
}

bool GridRecordEditing::recordEditorColumnIsBlob(const QString &column)
{
    ResultsetController *model = grid_.resultsetController();
    return model && model->largeObjects().columnIsBlob(column);
}

bool GridRecordEditing::recordEditorColumnIsBlobEmpty(const QString &column)
{
    ResultsetController *model = grid_.resultsetController();
    const int row = grid_.selectedRow();
    // False without a model or a selected row; the model is asked with row + 1.
    return model && row >= 0 && model->largeObjects().blobValueIsEmpty(column, row + 1);
}

void GridRecordEditing::recordEditorLoadBlobFor(const QString &column, const QString &path,
                                                std::function<void()> then)
{
    ResultsetController *model = grid_.resultsetController();
    const int row = grid_.selectedRow();
    // The continuation still runs, so the editor is never left waiting.
    if (!model || row < 0) {
        then();
        return;
    }
    QPointer<QTableView> table(grid_.tableView());
    // The success flag is ignored. If the table is still there, the row is refreshed and then the
    // continuation runs.
    model->largeObjects().loadBlob(column, path, row + 1, table->window(), [this, table, row, then](bool) {
        // The record editor and its grid go with the table.
        if (!table)
            return;
        grid_.tableModel()->rowChanged(row);
        then();
    });
}

void GridRecordEditing::recordEditorSaveBlobFor(const QString &column, const QString &path)
{
    ResultsetController *model = grid_.resultsetController();
    const int row = grid_.selectedRow();
    if (model && row >= 0)
        model->largeObjects().saveBlob(column, path, row + 1, grid_.tableView()->window(), [](bool) {});
}

bool GridRecordEditing::recordEditorClearBlobFor(const QString &column)
{
    ResultsetController *model = grid_.resultsetController();
    const int row = grid_.selectedRow();
    const bool cleared = model && row >= 0 && model->largeObjects().clearBlob(column, row + 1);
    // The row is refreshed whether or not the clear succeeded.
    grid_.tableModel()->rowChanged(row);
    return cleared;
}
