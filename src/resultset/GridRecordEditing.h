#pragma once

#include "resultset/RecordEditControllerDelegate.h"

#include <QVariantMap>

#include <memory>

class GridAccess;
class QObject;
class RecordEditController;

// The grid's record editor: all values of a record in the input sheet (read-only where the result cannot
// be edited, a management view selecting its row instead), its large objects loaded, saved and cleared
// through the sheet's buttons, and the values that changed written back into the row edit through the
// grid's rows, NULL kept apart from empty text. Main thread.
class GridRecordEditing : public RecordEditControllerDelegate
{
public:
    explicit GridRecordEditing(GridAccess &grid);
    ~GridRecordEditing() override;

    // The record of the sender's "row" property, else of the current row.
    void editRecord(QObject *sender);
    // Made on first use; null before.
    RecordEditController *recordEditController() const { return recordEditController_.get(); }

    bool recordEditorColumnIsClobOrLargeString(const QString &column) override;
    bool recordEditorColumnIsBlob(const QString &column) override;
    bool recordEditorColumnIsBlobEmpty(const QString &column) override;
    void recordEditorLoadBlobFor(const QString &column, const QString &path,
                                 std::function<void()> then) override;
    void recordEditorSaveBlobFor(const QString &column, const QString &path) override;
    bool recordEditorClearBlobFor(const QString &column) override;

private:
    // The record editor for the row (0-based).
    void editRecordAt(int row);
    // Applies the record editor's values that changed.
    void recordEditResult(const QVariantMap &result, const QVariantMap &shownValues);

    GridAccess &grid_;
    std::unique_ptr<RecordEditController> recordEditController_;
};
