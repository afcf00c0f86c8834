// The grid's record editor: the selected record's values in the input sheet, its large objects, and the
// changed values written back into the row edit.
#include "resultset/ResultsetViewController.h"

#include "resultset/RecordEditController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"

#include <QTableView>

// The row comes from the sender's "row" property when it has one, or else from the current row. A
// row outside the model is ignored, and the editor controller is made on first use and kept.
void ResultsetViewController::editRecord(QObject *sender)
{
    if (!resultsetController_)
        return;
    const QVariant represented = sender ? sender->property("row") : QVariant();
    const int row = represented.isValid() ? represented.toInt() : currentRow();
    if (row < 0 || row >= tableModel_->rowCount())
        return;
    if (!recordEditController_)
        recordEditController_ = std::make_unique<RecordEditController>();
    recordEditController_->setDelegate(this);
    const bool readOnly = !resultsetController_->canEditResultSet();
    recordEditController_->setReadOnly(readOnly);
    tableView_->setFocus(); // an open cell editor hands its text over
    // Opening another record first ends the open row edit; if that is refused, no editor opens.
    if (row != selectedRow() && !endRowEdit())
        return;
    selectRowKeepingColumn(row);
    // A management result selects the row through the controller instead of opening the editor.
    if (resultsetController_->management()) {
        resultsetController_->selectManagementRow(row);
        return;
    }
    QVariantMap values;
    const QStringList columns = resultsetController_->columnNames();
    for (const QString &column : columns) {
        // The controller counts rows from 1 and the grid from 0, hence row + 1. Invalid values are
        // left out of the map, and recordEditResult reads a missing key as a null that was shown.
        const QVariant value = resultsetController_->objectValueForColumn(column, row + 1);
        if (value.isValid())
            values.insert(column, value.toString());
    }
    // A read-only record is shown for viewing and copying.
    if (!readOnly && !resultsetController_->rowEdits().shouldEditRow(row + 1))
        return;
    // The row travels in the user info and returns in the result, where recordEditResult reads it
    // back.
    recordEditController_->runForColumns(
        columns, tableView_->window(), QVariantMap{{"row", row}},
        [this, values](const QVariantMap &result) { recordEditResult(result, values); }, values);
}

// An empty result ends the editing with nothing written; focus goes back to the grid in every
// case.
void ResultsetViewController::recordEditResult(const QVariantMap &result, const QVariantMap &shownValues)
{
    tableView_->setFocus();
    if (result.isEmpty() || !resultsetController_ || !resultsetController_->canEditResultSet())
        return;
    const int row = result.value("userInfo").toMap().value("row").toInt();
    const QVariantMap values = result.value("values").toMap();
    for (const QString &column : result.value("columns").toStringList()) {
        // Large objects changed through their buttons, not through the result.
        if (resultsetController_->largeObjects().columnIsBlob(column))
            continue;
        const QString value = values.value(column).toString();
        // A column missing from the shown values was null: e.g. null left as "" is skipped, and a
        // shown "5" still reading "5" is skipped too, so only real changes reach the model.
        const bool wasNull = !shownValues.contains(column);
        if ((wasNull && value.isEmpty()) || (!wasNull && shownValues.value(column).toString() == value))
            continue;
        // Through the grid's model, which marks what was typed.
        tableModel_->setData(tableModel_->index(row, tableModel_->columnForIdentifier(column)), value);
    }
    // The row is redrawn once, after all its columns are written.
    tableModel_->rowChanged(row);
}

bool ResultsetViewController::recordEditorColumnIsClobOrLargeString(const QString &column)
{
    return resultsetController_ && resultsetController_->largeObjects().columnIsClobOrLargeString(column);
}

bool ResultsetViewController::recordEditorColumnIsBlob(const QString &column)
{
    return resultsetController_ && resultsetController_->largeObjects().columnIsBlob(column);
}

bool ResultsetViewController::recordEditorColumnIsBlobEmpty(const QString &column)
{
    // The record being edited is the selected one; the grid's 0-based row becomes the controller's
    // 1-based row.
    const int row = selectedRow();
    return resultsetController_ && row >= 0 &&
           resultsetController_->largeObjects().blobValueIsEmpty(column, row + 1);
}

bool ResultsetViewController::recordEditorLoadBlobFor(const QString &column, const QString &path)
{
    const int row = selectedRow();
    const bool loaded = resultsetController_ && row >= 0 &&
                        resultsetController_->largeObjects().loadBlob(column, path, row + 1);
    // The row is redrawn whether or not the load succeeded.
    tableModel_->rowChanged(row);
    return loaded;
}

bool ResultsetViewController::recordEditorSaveBlobFor(const QString &column, const QString &path)
{
    const int row = selectedRow();
    return resultsetController_ && row >= 0 &&
           resultsetController_->largeObjects().saveBlob(column, path, row + 1);
}

bool ResultsetViewController::recordEditorClearBlobFor(const QString &column)
{
    const int row = selectedRow();
    const bool cleared =
        resultsetController_ && row >= 0 && resultsetController_->largeObjects().clearBlob(column, row + 1);
    // The row is redrawn whether or not the clear succeeded.
    tableModel_->rowChanged(row);
    return cleared;
}
