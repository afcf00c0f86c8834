#pragma once

#include "bridge/QoJavaObject.h"
#include "client/FetchedRows.h"
#include "client/VornRow.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class VornResultsetMetaData;

// The backend's result set ("nl/dalmerik/vorn/VornResultset") of one statement or object. The rows the
// backend fetches cross to this side a portion at a time and are kept here (FetchedRows): rows are read
// without calling Java, 1-based. Column names and labels do not change for the life of a result set, so
// they are read once. One client per backend result set (the root client hands out the same one), since
// rows cross only once. Other calls go to Java: use it on a thread that may call Java.
class VornResultset
{
public:
    explicit VornResultset(QoJavaObjectPtr object);

    QoJavaObjectPtr object() const { return object_; }
    // The backend root that holds the result set.
    QoJavaObjectPtr root() const;

    // The rows fetched so far; rows the backend fetched meanwhile cross first.
    qint32 rowCount() const;
    bool fullyLoaded() const;
    // The row limit ended the result while the database had more rows.
    bool stoppedAtRowLimit() const;
    // The statement wrote when it ran again to show its rows once more: the database refused that, and
    // neither Refresh nor an export runs it again.
    bool writesWhenRunAgain() const;
    // What became of the rows the cursor has not read: held by a cursor left open, as they would not fit
    // the memory, or let go when that cursor closed (executing the statement again reads them).
    enum class UnreadRest { None = 0, Held = 1, Gone = 2 };
    UnreadRest unreadRest() const;
    // Rows read from the database so far, including those not yet taken.
    qint32 rowsRead() const;
    // Fetches the next portion of rows and takes it over; the outcome is on the root (a portion that
    // cannot be read is a failure of the calling thread, see JavaCall).
    void preload() const;
    // The row; none when it has not been fetched.
    std::optional<VornRow> getRow(qint32 row) const;
    // The cells of a row by column name as text, character large objects by their text; SQL NULL and
    // binary values (which have no text) left out. Empty when the row is not fetched.
    QVariantMap rowValues(qint32 row) const;
    // The column with that name (0-based); -1 when there is none. The guess, where the column should be,
    // is checked (see FetchedRows).
    int columnIndex(const QString &columnName, int guess = -1) const;

    QStringList columnNames() const;
    QStringList columnLabels() const;
    QString tableName() const;
    QString resultSetDescription() const;
    QString selectStatement() const;
    bool readOnly() const;
    QString readOnlyReason() const;
    QStringList searchableColumnNames() const;
    // "S", "N", "D", "B" (binary) or another code; null for an unknown column.
    QString primaryColumnTypeForColumn(const QString &columnName) const;
    VornResultsetMetaData resultsetMetaData() const;

    // Conditions on a column as SQL text, names quoted and values written as the database's literals;
    // null when the condition cannot be written.
    QString queryPartForColumnValueAndOperator(const QString &columnName, const QString &value,
                                               const QString &operatorCode) const;
    // Equal to the value (a null value: IS NULL); negated when asked.
    QString queryPartForColumnAndValue(const QString &columnName, const QString &value, bool negative) const;
    QString inQueryForColumnAndValues(const QString &columnName, const QStringList &values,
                                      bool negative) const;

    // Editing the rows of a table by primary key: one row at a time, its values kept by the backend until
    // the row ends. The rows kept here follow every change (see FetchedRows). The outcome of the calls
    // that write is on the root (lastActionSuccessful, lastErrorMessage).
    // The columns of the table's primary key; empty for a result that is not editable.
    QStringList primaryKeyColumnNames() const;
    bool editing() const;
    bool adding() const;
    bool hasADirtyEdit() const;
    // The row being edited; -1 when none.
    qint32 editingOnRow() const;
    // Starts editing the row (or allows it, on the row being edited); binary columns are not typed into.
    bool canStartEditing(const QString &columnName, qint32 row) const;
    bool canStartEditingRow(qint32 row) const;
    // A null value is SQL NULL.
    void setValueForColumnOnRow(const QString &columnName, qint32 row, const QString &value) const;
    // Writes the row being edited and shows it as the database now holds it; the edit stays open when
    // the database refuses it ("INVALID_INPUT" for a typed value that cannot be taken, with refusalReason;
    // else the database's own message).
    void canEndEditing(qint32 row) const;
    // The column of the last refused write of the edit (the one typed into last where the database does
    // not say which); null when it was not refused.
    QString refusedColumnName() const;
    // Why a typed value was refused ("INVALID_INPUT"); null otherwise.
    QString refusalReason() const;
    // Drops the edit; a new row goes, a row whose write was refused shows the database's values again.
    // Whether a row was being edited.
    bool cancel() const;
    // Why the column of the row cannot be edited, as the user reads it; null when it can.
    QString editRefusalReason(const QString &columnName, qint32 row) const;
    // Whether every date and time shows whole in the user's pattern (MomentPatterns::showsWhole), so that
    // no editor needs wholeTextForColumnOnRow; false where that is not known here.
    bool showsMomentsWhole() const;
    // The text an editor opens the row's date or time with where the user's pattern shows only part of it
    // (a hidden time, seconds or fraction): the whole value as the database holds it now, or of a copied
    // row as copied. Null where the shown text is the whole value, for other columns and for values typed
    // in the edit. A database read for a stored row: not on the main thread; a read that fails throws the
    // bridge's exception (which ends the runner's work as failed).
    QString wholeTextForColumnOnRow(const QString &columnName, qint32 row) const;
    // An empty row before the row, edited from now on.
    void addRow(qint32 row) const;
    // A copy of the row before it, edited from now on: the database's values, not the shown texts, binary
    // ones too (without the key).
    void duplicateRow(qint32 row) const;
    // Which values the last copy left out (binary values too large to hold), and why; null when none.
    QString copyNotice() const;
    // Deletes the row in the database and here.
    void removeRow(qint32 row) const;
    void uploadBlobForColumnOnRowFrom(const QString &columnName, qint32 row, const QString &path) const;
    void downloadBlobForColumnOnRowTo(const QString &columnName, qint32 row, const QString &path) const;
    void clearBlobForColumnOnRow(const QString &columnName, qint32 row) const;

private:
    // The last write succeeded, by the root's outcome and the bridge's.
    bool succeeded() const;
    // Shows the row the backend read back after a write.
    void takeWrittenRow(qint32 row) const;
    FetchedRows &rows() const;
    // Takes over the rows the backend has fetched since the last take.
    void takeRows() const;
    // The backend's writer of conditions on this result's columns.
    QoJavaObjectPtr conditionTexts() const;

    QoJavaObjectPtr object_;
    mutable std::once_flag columnsRead_;
    mutable QStringList columnLabels_;
    // Each column's kind ("S", "N", "D", "B", "C" or "O"), in column order.
    mutable QStringList columnKinds_;
    // Set with the columns: see showsMomentsWhole.
    mutable bool momentsShownWhole_ = false;
    mutable std::unique_ptr<FetchedRows> rows_;
    // rows_ once it is read: every cell asks for the rows, and a load costs less than a call_once.
    mutable std::atomic<FetchedRows *> readRows_{nullptr};
    // Portions cross one at a time, so that they arrive in order.
    mutable std::mutex takeMutex_;
};

using VornResultsetPtr = std::shared_ptr<VornResultset>;
