#pragma once

#include "client/RootLease.h"
#include "client/VornResultset.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ConnectedController;
class LargeObjects;
class ResultsetControllerDelegate;

// A row write the database refused: the row stays in edit with its typed values until it is written or
// cancelled. The column is the one whose value was refused (the one typed into last where the database
// does not say which); the message is the database's own, or why the typed value cannot be taken.
struct RefusedEdit {
    qint64 row = -1;
    QString columnName;
    QString message;
};

// What the row edits need of the result-set model whose rows they change. Main thread.
class RowEditsHost
{
public:
    virtual ~RowEditsHost() = default;
    // The model's current result set; null without one.
    virtual VornResultsetPtr editedResultset() const = 0;
    // The rows changed: cells read before are read again.
    virtual void editedRowsChanged() = 0;
    // Rows were removed: a result left thin fetches more rows so that the grid fills up again.
    virtual void refillAfterRemoval() = 0;
    // Who hears of refused writes and removed rows; null when nobody listens.
    virtual ResultsetControllerDelegate *editsDelegate() const = 0;
};

// The edit side of a result-set model: the one row in edit and the values typed into it, its write
// (refused writes kept with the database's reason), new and copied rows, and removals by primary key on
// a worker thread. The backend keeps the edited row's values until the row ends; rows here follow.
// Writes hold the root's reservation of the model's connection; an edit starts only while the root is
// free. Rows are counted from 1. Main thread.
class RowEdits
{
public:
    RowEdits(ConnectedController &connection, RowEditsHost &host, const LargeObjects &largeObjects);

    // The row in edit; -1 for none.
    qint64 editingRowNumber() const { return editingRowNumber_; }
    // The value typed into the column of the row, when there is one (null: SQL NULL).
    std::optional<QString> typedValue(const QString &columnName, qint64 row) const;
    // What an editor opens the column of the row with, where the shown text holds only part of a date or
    // time (see VornResultset::wholeTextForColumnOnRow): the whole value, as wholeTextsKnown read it; none
    // where the shown text is whole or the value was typed. Asks no database.
    std::optional<QString> wholeText(const QString &columnName, qint64 row) const;
    // Whether wholeText knows the column of the row (every column of it, for an empty name) for an editor
    // to open: true where none needs it (the pattern shows it whole, another kind, a typed value). Else
    // false, and, while the connection is free, the row's dates and times are read on a worker (the status
    // says so), then runs once they are, unless the row's edit ended meanwhile; while it is busy the status
    // says why no editor opens. An editor opens on the whole value or not at all, never on the part shown.
    // Another call for the row replaces then.
    bool wholeTextsKnown(qint64 row, const QString &columnName, std::function<void()> then);
    // Drops the editor waiting for its row's dates and times to be read (Escape); the read goes on, and what
    // it reads serves the next editor of the row. False where none waits.
    bool forgoEditorAwaitingRead();
    bool canCancel() const;
    bool shouldEditColumn(const QString &columnName, qint64 row) const;
    bool shouldEditRow(qint64 row) const;
    // Shows in the status why the column of the row cannot be edited (not while the connection is busy,
    // which passes).
    void showEditRefusal(const QString &columnName, qint64 row) const;
    // Keeps a value of the row being edited (null: SQL NULL); the cell shows it from now on.
    void setValueOfColumn(const QString &columnName, qint64 row, const QString &value);
    // Ends the row edit: unchanged, it is dropped; else written under the root's reservation. False when
    // the root is busy or the database refused the row, which then stays in edit (refusedEdit()).
    bool shouldEndEdit();
    // The refused write of the row in edit, if its last write was refused.
    const std::optional<RefusedEdit> &refusedEdit() const { return refusedEdit_; }
    // Drops the row edit (and a new row); whether there was one. The row shows the database's values
    // again (read anew after a refused write) and no refusal is left.
    bool cancel();
    // A new empty row, or a copy of the row (without its key; the status names binary values too large to
    // copy), before the row; the new row's number, or -1 when nothing was added.
    qint64 addRecordAtRow(qint64 row);
    qint64 duplicateRowAt(qint64 row);
    // The column of the row is one a copy leaves to the database (its key, a generated or identity column):
    // it shows empty until the copy is written, not as NULL, which would read as "stores NULL".
    bool leftToDatabase(const QString &columnName, qint64 row) const
    {
        return row == editingRowNumber_ && leftToDatabase_.contains(columnName);
    }
    // Deletes the rows by primary key on a worker thread (a new row is only dropped); while the connection
    // is busy nothing is removed and the status says so.
    void removeRecordAtRows(const QList<qint64> &rows);
    // Forgets the edit of a result the model no longer shows.
    void reset();

private:
    // Ends the pending edit's state here once the backend ended it.
    void endedEdit();
    // Forgets the whole texts read and any read under way.
    void forgetWholeTexts();
    // The date and time columns of the row whose editor text wholeText takes from the backend.
    QStringList partlyShownColumns(const VornResultset &resultset, qint64 row) const;
    void readWholeTexts(RootLease lease, const VornResultsetPtr &resultset, qint64 row,
                        const QStringList &columns);
    // A row was added, or a new one dropped unwritten: the status counts the rows again.
    void rowCountChanged() const;
    // Notes the refusal of the row's write and tells the delegate; the message as the user reads it.
    void refuseEdit(qint64 row, const VornResultset &resultset, const QString &errorMessage);
    void removeRowsInBackground(RootLease lease, const VornResultsetPtr &resultset,
                                const QList<qint64> &rows);

    ConnectedController &connection_;
    RowEditsHost &host_;
    const LargeObjects &largeObjects_;
    qint64 editingRowNumber_ = -1;
    // The values typed into the row being edited, shown until the row is written or dropped.
    QHash<QString, QString> editedValues_;
    // The columns the copy in edit leaves to the database.
    QSet<QString> leftToDatabase_;
    // The columns of the copy in edit that show their source's text (in editedValues_), not typed into.
    QSet<QString> copiedTexts_;
    // The whole texts of one row's dates and times by column (null: shown whole), read while it is in
    // edit; -1 for none. The row a read under way is for, and what runs once it is.
    qint64 wholeTextsRow_ = -1;
    QHash<QString, QString> wholeTexts_;
    qint64 readingWholeRow_ = -1;
    std::function<void()> afterWholeRead_;
    std::optional<RefusedEdit> refusedEdit_;
};
