/*
 * Keeps the state of the one row under edit in a result set: the values typed into it, the texts
 * copied into a duplicate, the columns left to the database, a refused write, and the whole date
 * and time texts read for an editor. Rows are counted from 1, and -1 means none. Edits start
 * through the backend result set in addRecordAtRow, duplicateRowAt and setValueOfColumn. They
 * finish in shouldEndEdit, cancel or removeRecordAtRows, which on success go through endedEdit to
 * clear the state and tell the host and delegate. Whole-text reads and removals run on the
 * connection under a root lease, and their results are applied when they complete.
 */
#include "resultset/RowEdits.h"

#include "connection/ConnectedController.h"
#include "resultset/LargeObjects.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
// Looks the key up in the "resultset" translation context.
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

// Looks the key up in the "activity" translation context, used for lease names.
QString activity(const char *key)
{
    return QCoreApplication::translate("activity", key);
}

// Row numbers cross to the backend as 32-bit integers.
bool fitsRow(qint64 row)
{
    // Accepts 1 to 2147483647 only: 0, -1 and 2147483648 all fail.
    return row >= 1 && row <= std::numeric_limits<qint32>::max();
}
} // namespace

RowEdits::RowEdits(ConnectedController &connection, RowEditsHost &host, const LargeObjects &largeObjects)
    : connection_(connection), host_(host), largeObjects_(largeObjects)
{
}

// Only the row under edit has typed values; copied texts are stored here too, and wholeText tells
// them apart through copiedTexts_.
std::optional<QString> RowEdits::typedValue(const QString &columnName, qint64 row) const
{
    if (row != editingRowNumber_)
        return std::nullopt;
    const auto edited = editedValues_.constFind(columnName);
    return edited == editedValues_.constEnd() ? std::nullopt : std::optional<QString>(*edited);
}

// Only the row whose whole texts were read has them; a null text counts as absent. A value the
// user typed hides the whole text, while a copied one does not.
std::optional<QString> RowEdits::wholeText(const QString &columnName, qint64 row) const
{
    if (row != wholeTextsRow_)
        return std::nullopt;
    const auto whole = wholeTexts_.constFind(columnName);
    if (whole == wholeTexts_.constEnd() || whole->isNull() ||
        (typedValue(columnName, row) && !copiedTexts_.contains(columnName)))
        return std::nullopt;
    return *whole;
}

// Lists the "D"-type columns whose grid text may be shown in part, excluding columns typed into.
// In a newly added row only copied columns count, so a fresh empty row yields none; a result that
// shows moments whole yields none.
QStringList RowEdits::partlyShownColumns(const VornResultset &resultset, qint64 row) const
{
    QStringList columns;
    if (resultset.showsMomentsWhole())
        return columns;
    // A new row holds what was typed or copied into it, nothing stored.
    const bool added = row == editingRowNumber_ && resultset.adding();
    for (const QString &name : resultset.columnNames()) {
        if (resultset.primaryColumnTypeForColumn(name) != QLatin1String("D"))
            continue;
        const bool typed = typedValue(name, row) && !copiedTexts_.contains(name);
        if (!typed && (!added || copiedTexts_.contains(name)))
            columns.append(name);
    }
    return columns;
}

// True means the editor may open now; false means then runs after a read, or never if the
// connection is busy. An empty columnName asks for every partly shown column, otherwise only that
// one column matters.
bool RowEdits::wholeTextsKnown(qint64 row, const QString &columnName, std::function<void()> then)
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || !fitsRow(row))
        return true;
    const QStringList columns = partlyShownColumns(*resultset, row);
    const auto known = [&](const QString &column) {
        return (!columnName.isEmpty() && column != columnName) ||
               (row == wholeTextsRow_ && wholeTexts_.contains(column));
    };
    if (std::all_of(columns.cbegin(), columns.cend(), known))
        return true;
    // A read already under way for this row just takes the newer callback.
    if (row == readingWholeRow_) {
        afterWholeRead_ = std::move(then);
        return false;
    }
    StatusManager *status = connection_.statusManager().get();
    // A reserved root gives an empty lease here, so a busy connection ends in the message below
    // without trying to lease.
    RootLease lease = connection_.vornRoot()->reserved()
                          ? RootLease()
                          : connection_.leaseRoot(activity("Reading dates and times"));
    if (!lease) {
        if (status)
            status->setConnectionStatus(
                text("The grid shows this record's dates or times in part, and their whole values are read "
                     "from the database before an editor opens. The connection is busy: edit again once it "
                     "is free."),
                QString(), StatusManager::SqlEditor);
        return false;
    }
    // Earlier whole texts and any pending callback are dropped before the new read is recorded.
    forgetWholeTexts();
    readingWholeRow_ = row;
    afterWholeRead_ = std::move(then);
    readWholeTexts(std::move(lease), resultset, row, columns);
    return false;
}

// True only when a read is under way and a callback was still waiting; the read goes on and still
// stores its texts, but nothing opens.
bool RowEdits::forgoEditorAwaitingRead()
{
    return readingWholeRow_ > 0 && std::exchange(afterWholeRead_, {}) != nullptr;
}

void RowEdits::readWholeTexts(RootLease lease, const VornResultsetPtr &resultset, qint64 row,
                              const QStringList &columns)
{
    struct Read {
        QHash<QString, QString> texts;
        bool failed = false;
        QString failure;
    };
    StatusManager *status = connection_.statusManager().get();
    if (status)
        status->setActiveConnectionStatus(text("Reading the whole dates and times of the record"));
    // The first function reads each column's whole text and the second applies the Read; the third
    // turns a failure message into a failed Read, which reaches the second as well.
    connection_.runReserved(
        std::move(lease), {QStringLiteral("ResultsetController._readWholeTexts")},
        [resultset, row, columns] {
            Read read;
            for (const QString &column : columns)
                read.texts.insert(column, resultset->wholeTextForColumnOnRow(column, qint32(row)));
            return read;
        },
        [this, resultset, row](const Read &read) {
            StatusManager *status = connection_.statusManager().get();
            // An edit that ended meanwhile, or another result, opens nothing.
            if (row != readingWholeRow_ || resultset != host_.editedResultset()) {
                if (status)
                    status->setConnectionStatus(QString());
                return;
            }
            // The read is marked finished and the callback taken before anything runs, so a
            // callback that starts another read is not overwritten.
            readingWholeRow_ = -1;
            const std::function<void()> then = std::exchange(afterWholeRead_, {});
            if (read.failed) {
                if (status)
                    status->setConnectionStatus(text("Couldn't read the whole dates and times of the record"),
                                                read.failure, StatusManager::SqlEditor);
                return;
            }
            if (status)
                status->setConnectionStatus(QString());
            wholeTextsRow_ = row;
            wholeTexts_ = read.texts;
            if (then)
                then();
        },
        [](const QString &message) {
            return Read{{}, true, message};
        });
}

void RowEdits::forgetWholeTexts()
{
    wholeTextsRow_ = -1;
    wholeTexts_.clear();
    readingWholeRow_ = -1;
    afterWholeRead_ = {};
}

bool RowEdits::canCancel() const
{
    return host_.editedResultset() && editingRowNumber_ > 0;
}

// Unlike endedEdit, this clears everything, a refusal included, without telling the host or the
// delegate.
void RowEdits::reset()
{
    editingRowNumber_ = -1;
    editedValues_.clear();
    leftToDatabase_.clear();
    copiedTexts_.clear();
    refusedEdit_.reset();
    forgetWholeTexts();
}

void RowEdits::endedEdit()
{
    // The refusal is taken out first, so the delegate hears of it only after the row state is
    // cleared and the host notified.
    const std::optional<RefusedEdit> refused = std::exchange(refusedEdit_, std::nullopt);
    editingRowNumber_ = -1;
    editedValues_.clear();
    leftToDatabase_.clear();
    copiedTexts_.clear();
    forgetWholeTexts();
    host_.editedRowsChanged();
    ResultsetControllerDelegate *delegate = host_.editsDelegate();
    if (refused && delegate)
        delegate->resultsetRefusedEditEnded(refused->row);
}

void RowEdits::rowCountChanged() const
{
    if (StatusManager *status = connection_.statusManager().get())
        status->rowsChanged();
}

void RowEdits::refuseEdit(qint64 row, const VornResultset &resultset, const QString &errorMessage)
{
    QString message = errorMessage;
    // e.g. "INVALID_INPUT" with a refusal reason of "too long" becomes "You've entered an invalid
    // value." and "too long" on the next line; any other message is shown as it came.
    if (errorMessage == QLatin1String("INVALID_INPUT")) {
        // The backend refused the typed value before the database saw it, and says why.
        message = text("You've entered an invalid value.");
        const QString reason = resultset.refusalReason();
        if (!reason.isEmpty())
            message = QStringLiteral("%1\n%2").arg(message, reason);
    }
    // Kept until endedEdit or reset; the delegate is told of it now and told again when the edit
    // ends.
    refusedEdit_ = RefusedEdit{row, resultset.refusedColumnName(), message};
    if (StatusManager *status = connection_.statusManager().get()) {
        status->runErrorWithTitle(
            text("Database error"),
            QStringLiteral("%1\n%2").arg(text("Couldn't update the resultset."), message));
        status->setConnectionStatus(text("Error updating resultset"), message);
    }
    if (ResultsetControllerDelegate *delegate = host_.editsDelegate())
        delegate->resultsetRefusedEdit(row, refusedEdit_->columnName, message);
}

// False while the connection is reserved, since the backend cannot be asked then.
bool RowEdits::shouldEditColumn(const QString &columnName, qint64 row) const
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || connection_.vornRoot()->reserved() || !fitsRow(row))
        return false;
    return resultset->canStartEditing(columnName, qint32(row));
}

void RowEdits::showEditRefusal(const QString &columnName, qint64 row) const
{
    const VornResultsetPtr resultset = host_.editedResultset();
    StatusManager *status = connection_.statusManager().get();
    if (!resultset || !status || connection_.vornRoot()->reserved() || !fitsRow(row))
        return;
    // A result that cannot be edited at all says why: a view, a table without a primary key, ...
    const QString reason = resultset->readOnly()
                               ? StatusManager::readOnlyReasonFor(resultset->readOnlyReason())
                               : resultset->editRefusalReason(columnName, qint32(row));
    // Told as a statement's outcome is: the status bar shows no general status, so the user would see
    // nothing happen.
    if (!reason.isEmpty())
        status->setConnectionStatus(reason, QString(), StatusManager::SqlEditor);
}

bool RowEdits::shouldEditRow(qint64 row) const
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || connection_.vornRoot()->reserved() || !fitsRow(row))
        return false;
    return resultset->canStartEditingRow(qint32(row));
}

// Ignored unless the backend is editing exactly this row. A typed value replaces any copied text,
// so the column stops counting as copied.
void RowEdits::setValueOfColumn(const QString &columnName, qint64 row, const QString &value)
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || !fitsRow(row) || !resultset->editing() || resultset->editingOnRow() != row)
        return;
    editingRowNumber_ = row;
    editedValues_.insert(columnName, value);
    copiedTexts_.remove(columnName);
    resultset->setValueForColumnOnRow(columnName, qint32(row), value);
}

// True when no edit stays open: nothing was being edited, a clean edit was cancelled, or the write
// succeeded. False when the lease is refused, with the edit untouched, or when the database
// refuses the write.
bool RowEdits::shouldEndEdit()
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || !resultset->editing())
        return true;
    if (!resultset->hasADirtyEdit()) {
        cancel();
        return true;
    }
    const RootLease lease = connection_.leaseRoot(activity("Updating table"));
    if (!lease)
        return false;
    StatusManager *status = connection_.statusManager().get();
    if (status)
        status->setActiveConnectionStatus(text("Updating resultset"));
    const qint64 row = resultset->editingOnRow();
    // The write's success is read from the root's last outcome rather than from this call.
    resultset->canEndEditing(qint32(row));
    const BackendOutcome outcome = connection_.vornRoot()->lastOutcome();
    if (outcome) {
        endedEdit();
        if (status)
            status->setConnectionStatus(text("Resultset updated successfully"));
    } else {
        // The edit stays open, its typed values shown, until it is written or cancelled.
        editingRowNumber_ = row;
        refuseEdit(row, *resultset, outcome.errorMessage);
    }
    return outcome.successful;
}

bool RowEdits::cancel()
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset)
        return false;
    // Read before cancelling, because cancelling a new row takes it away and changes the row
    // count.
    const bool added = resultset->adding();
    const bool cancelled = resultset->cancel();
    if (cancelled)
        endedEdit();
    if (cancelled && added)
        rowCountChanged();
    return cancelled;
}

// Returns the backend's row under edit, or -1 when the connection is busy, the focus change is
// refused, the row is out of range or the backend fails.
qint64 RowEdits::addRecordAtRow(qint64 row)
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || connection_.vornRoot()->reserved() || !fitsRow(row) ||
        !connection_.requestFocusChange())
        return -1;
    resultset->addRow(qint32(row));
    if (!connection_.vornRoot()->lastActionSuccessful())
        return -1;
    editingRowNumber_ = resultset->editingOnRow();
    editedValues_.clear();
    leftToDatabase_.clear();
    copiedTexts_.clear();
    forgetWholeTexts();
    host_.editedRowsChanged();
    rowCountChanged();
    return editingRowNumber_;
}

qint64 RowEdits::duplicateRowAt(qint64 row)
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || connection_.vornRoot()->reserved() || !fitsRow(row) ||
        !connection_.requestFocusChange())
        return -1;
    // The shown texts are captured before duplicating, while the source row is still the one at
    // this number.
    const QVariantMap shown = resultset->rowValues(qint32(row));
    // The backend copies the values themselves: a shown text may be shortened (a timestamp to the minute).
    resultset->duplicateRow(qint32(row));
    if (!connection_.vornRoot()->lastActionSuccessful())
        return -1;
    editingRowNumber_ = resultset->editingOnRow();
    editedValues_.clear();
    StatusManager *status = connection_.statusManager().get();
    if (const QString notice = resultset->copyNotice(); status && !notice.isEmpty())
        status->setConnectionStatus(notice);
    // The copy shows its source's texts until it is written; they are not typed values. The key and what
    // the database computes (a copy cannot be typed into there) stay empty until then.
    leftToDatabase_.clear();
    copiedTexts_.clear();
    forgetWholeTexts();
    const QStringList key = resultset->primaryKeyColumnNames();
    // Blobs and columns missing from the shown values are skipped. Key columns and columns the
    // backend refuses to edit go to leftToDatabase_; e.g. a shown name becomes a copied edited
    // value, while the key stays for the database.
    for (const QString &name : resultset->columnNames()) {
        if (!shown.contains(name) || largeObjects_.columnIsBlob(name))
            continue;
        if (key.contains(name) || !resultset->editRefusalReason(name, qint32(editingRowNumber_)).isEmpty()) {
            leftToDatabase_.insert(name);
        } else {
            editedValues_.insert(name, shown.value(name).toString());
            copiedTexts_.insert(name);
        }
    }
    host_.editedRowsChanged();
    rowCountChanged();
    return editingRowNumber_;
}

void RowEdits::removeRecordAtRows(const QList<qint64> &rows)
{
    const VornResultsetPtr resultset = host_.editedResultset();
    if (!resultset || rows.isEmpty())
        return;
    ResultsetControllerDelegate *delegate = host_.editsDelegate();
    // The rows given are ignored here: only the new row goes.
    if (resultset->adding()) {
        // A new row is not in the database yet: dropping it is the whole removal.
        const qint64 added = resultset->editingOnRow();
        if (delegate)
            delegate->resultsetWillUpdate();
        resultset->cancel();
        endedEdit();
        if (delegate)
            delegate->resultSetRemovedRowAt(added);
        rowCountChanged();
        return;
    }
    // While the connection is busy (a read of the row under way, say) the removal is refused before it
    // touches the edit, and says so: a removal the user confirmed is never dropped unseen.
    RootLease lease;
    // No lease is sought while the root is reserved or when the focus change is refused.
    if (!connection_.vornRoot()->reserved() && connection_.requestFocusChange())
        lease = connection_.leaseRoot(activity("Removing record(s)"));
    if (!lease) {
        // The busy message appears only for a reserved root; a refused focus change returns
        // silently.
        if (StatusManager *status = connection_.statusManager().get();
            status && connection_.vornRoot()->reserved())
            status->setConnectionStatus(
                text("The connection is busy, so the records were not removed: remove them again once it is "
                     "free."),
                QString(), StatusManager::SqlEditor);
        return;
    }
    // The edit ends before the rows go, because the removal rebuilds the rows.
    endedEdit();
    removeRowsInBackground(std::move(lease), resultset, rows);
}

void RowEdits::removeRowsInBackground(RootLease lease, const VornResultsetPtr &resultset,
                                      const QList<qint64> &rows)
{
    // The background work and the failure handler both use the status manager unchecked.
    Q_ASSERT_X(connection_.statusManager(), "RowEdits", "A removal needs the document's status manager");
    struct Removal {
        QList<qint64> removed;
        bool failed = false;
    };
    // Sorted and without duplicates: e.g. {5, 2, 5} becomes {2, 5}.
    QList<qint64> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    connection_.runReserved(
        std::move(lease), {QStringLiteral("ResultsetController._removeRecordAtRows")},
        [resultset, ordered, root = connection_.vornRoot(), status = connection_.statusManager()] {
            status->setActiveConnectionStatus(text("Removing record(s)"));
            Removal removal;
            // Each removal moves the later rows up by one.
            for (qsizetype k = 0; k < ordered.size(); ++k) {
                // With {2, 5} this removes row 2, then row 4, where the old row 5 has moved.
                const qint64 row = ordered[k] - k;
                if (!fitsRow(row)) {
                    removal.failed = true;
                    break;
                }
                resultset->removeRow(qint32(row));
                const BackendOutcome outcome = root->lastOutcome();
                // A stop ends the loop early; the rows already removed are still reported.
                if (outcome.stopped()) {
                    // The user stopped it: no error to alert about.
                    removal.failed = true;
                    status->setStoppedConnectionStatus(text("Stopped removing record(s)"));
                    return removal;
                }
                if (!outcome) {
                    removal.failed = true;
                    status->runErrorWithTitle(
                        text("Database error"),
                        QStringLiteral("%1\n%2").arg(text("Couldn't remove record."), outcome.errorMessage));
                    status->setConnectionStatus(text("Error removing record"), outcome.errorMessage);
                    return removal;
                }
                // The shifted number is the one recorded, matching the order the delegate replays
                // below.
                removal.removed.append(row);
            }
            if (!removal.failed)
                status->setConnectionStatus(text("Records removed successfully"));
            return removal;
        },
        [this](const Removal &removal) {
            host_.editedRowsChanged();
            if (ResultsetControllerDelegate *delegate = host_.editsDelegate()) {
                for (const qint64 row : removal.removed) {
                    delegate->resultsetWillUpdate();
                    delegate->resultSetRemovedRowAt(row);
                }
                if (removal.failed)
                    delegate->resultsetCancelledUpdate();
            }
            host_.refillAfterRemoval();
        },
        [status = connection_.statusManager()](const QString &message) {
            status->setConnectionStatus(text("Error removing record"), message);
            return Removal{{}, true};
        });
}
