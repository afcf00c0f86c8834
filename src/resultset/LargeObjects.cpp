/*
 * Answers questions about a result set's columns and cells for large-object editing, and runs blob
 * import, export and clear against the connection. Each call first asks resultset_ for the current
 * result set and gives up when there is none or the row lies outside 1 to the largest qint32.
 * clearBlob runs at once under a leased root through runOnRow. loadBlob and saveBlob go through
 * transfer, which hands the lease to a background task, polls a VornResultsetBinaryTransfer for
 * progress and finishes on the main thread. Once the root was leased, each path ends by calling
 * rowChanged_, and failures reach an alert through reportOutcome.
 */
#include "resultset/LargeObjects.h"

#include "client/VornResultsetMetaData.h"
#include "connection/ConnectedController.h"
#include "status/StatusManager.h"

#include "client/BackgroundRunner.h"
#include "client/VornResultsetBinaryTransfer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

#include <limits>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

// Type names of character large objects, as the result's columns name them.
const QStringList characterObjectTypes{"CLOB", "NCLOB",      "LONGVARCHAR", "LONG VARCHAR",
                                       "TEXT", "MEDIUMTEXT", "LONGTEXT"};
const int largeStringLength = 1000;
const int largeStringLines = 3;

bool fitsRow(qint64 row)
{
    // Rows are counted from 1 and must fit the qint32 that getRow takes: 0 and 2147483648 are both
    // rejected.
    return row >= 1 && row <= std::numeric_limits<qint32>::max();
}
} // namespace

LargeObjects::LargeObjects(ConnectedController &connection, std::function<VornResultsetPtr()> resultset,
                           std::function<void()> rowChanged)
    : connection_(connection), resultset_(std::move(resultset)), rowChanged_(std::move(rowChanged))
{
}

bool LargeObjects::columnIsBlob(const QString &columnName) const
{
    const VornResultsetPtr resultset = resultset_();
    // The column counts as binary when its primary type code is "B".
    return resultset && resultset->primaryColumnTypeForColumn(columnName) == QLatin1String("B");
}

bool LargeObjects::blobValueIsEmpty(const QString &columnName, qint64 row) const
{
    // The assert holds only in debug builds; in release a row below 1 fails fitsRow and gives
    // false.
    Q_ASSERT_X(row >= 1, "LargeObjects", "rowIndex must be 1 or greater");
    const VornResultsetPtr resultset = resultset_();
    if (!resultset || !fitsRow(row))
        return false;
    const std::optional<VornRow> fetched = resultset->getRow(qint32(row));
    // Only a BinaryNull cell counts as empty; a missing row or any other kind of cell gives false.
    return fetched && fetched->cell(resultset->columnIndex(columnName)).kind == VornCell::Kind::BinaryNull;
}

std::optional<VornCell::Bytes> LargeObjects::binaryValue(const QString &columnName, qint64 row) const
{
    const VornResultsetPtr resultset = resultset_();
    if (!resultset || !fitsRow(row))
        return std::nullopt;
    const std::optional<VornRow> fetched = resultset->getRow(qint32(row));
    return fetched ? fetched->cell(resultset->columnIndex(columnName)).binary() : std::nullopt;
}

bool LargeObjects::isLargeString(const QString &text)
{
    // Example: 500 characters with two line feeds is not large; three line feeds, or 1001
    // characters, make it large.
    return text.size() > largeStringLength || text.count(QLatin1Char('\n')) >= largeStringLines;
}

bool LargeObjects::columnIsClobOrLargeString(const QString &columnName) const
{
    const VornResultsetPtr resultset = resultset_();
    if (!resultset)
        return false;
    for (const QVariantMap &column : resultset->resultsetMetaData().columns()) {
        // Type names are compared upper-cased, so a column typed "clob" matches too.
        if (column.value("name").toString() == columnName &&
            characterObjectTypes.contains(column.value("typeName").toString().toUpper()))
            return true;
    }
    // Otherwise the value of the row being edited decides.
    const qint32 row = resultset->editingOnRow();
    // Without a row in edit (editingOnRow below 1) an empty VornCell is used.
    const std::optional<VornRow> fetched = row >= 1 ? resultset->getRow(row) : std::nullopt;
    const VornCell cell = fetched ? fetched->cell(resultset->columnIndex(columnName)) : VornCell{};
    switch (cell.kind) {
    case VornCell::Kind::CharacterLob:
    case VornCell::Kind::CharacterLobNull:
        return true;
    case VornCell::Kind::Text:
        return isLargeString(cell.string());
    default:
        return false;
    }
}

bool LargeObjects::reportOutcome(const BackendOutcome &outcome, const char *title, const char *sentence)
{
    // The alert appears only when a status manager exists; its text is the sentence, a blank line
    // and the backend's message.
    if (!outcome && connection_.statusManager())
        connection_.statusManager()->runErrorWithTitle(
            text(title), QStringLiteral("%1\n\n%2").arg(text(sentence), outcome.errorMessage));
    // rowChanged_ runs on success as well, since the row may have changed either way.
    rowChanged_();
    return outcome.successful;
}

// One large-object call on the row, holding the root, then its outcome.
bool LargeObjects::runOnRow(qint64 row, const char *activity,
                            const std::function<void(VornResultset &)> &call, const char *title,
                            const char *sentence)
{
    const VornResultsetPtr resultset = resultset_();
    if (!resultset || !fitsRow(row))
        return false;
    {
        // Given back before the outcome is reported.
        const RootLease lease = connection_.leaseRoot(QCoreApplication::translate("activity", activity));
        // A busy root returns false with no alert and no rowChanged_.
        if (!lease)
            return false;
        call(*resultset);
    }
    // The outcome is read from the root after the call, once the lease has been given back.
    return reportOutcome(connection_.vornRoot()->lastOutcome(), title, sentence);
}

void LargeObjects::transfer(qint64 row, const char *activity, const char *progressText, Call call,
                            const char *title, const char *sentence, QWidget *window, Done done)
{
    const VornResultsetPtr resultset = resultset_();
    // Without a result set or with a row out of range the lease stays empty, and the caller gets
    // done(false) as when the root is busy.
    RootLease lease = resultset && fitsRow(row)
                          ? connection_.leaseRoot(QCoreApplication::translate("activity", activity))
                          : RootLease();
    if (!lease) {
        done(false);
        return;
    }
    // Shown once the transfer has taken a moment; it goes with the transfer's end.
    auto *progress = new QProgressDialog(text(progressText), text("Cancel"), 0, 0, window);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    // Neither reset nor closed by itself: the dialog stays until the finishing callback deletes
    // it.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    auto lane = std::make_shared<BackgroundLane>();
    // The lane is shared with the task, so Cancel in the dialog cancels the worker's lane.
    QObject::connect(progress, &QProgressDialog::canceled, progress, [lane] { lane->cancel(); });
    const VornResultsetBinaryTransfer moved(resultset);
    auto *poll = new QTimer(progress);
    // Every 100 ms the progress becomes per mille: 1,000,000 bytes done of 4,000,000 shows 250.
    QObject::connect(poll, &QTimer::timeout, progress, [progress, moved] {
        const qint64 size = moved.size();
        const qint64 done = moved.done();
        // While the size is 0 the busy indicator stays, and no division by zero happens.
        if (size > 0) {
            progress->setRange(0, 1000);
            progress->setValue(int(std::min<qint64>(1000, done * 1000 / size)));
        }
    });
    poll->start(100);
    struct Outcome {
        BackendOutcome backend;
        bool cancelled = false;
    };
    // Held through a QPointer, so deleting a dialog that is already gone does nothing.
    QPointer<QProgressDialog> shown(progress);
    connection_.runReserved(
        std::move(lease), BackgroundTask(QStringLiteral("LargeObjects.transfer")).onLane(lane),
        [resultset, moved, call, root = connection_.vornRoot()](const WorkerControl &control) {
            // Made ready first, so that a cancel that comes before the transfer starts stops it.
            moved.prepare();
            Outcome outcome;
            const bool ran = control.runInterruptibly([moved] { moved.cancel(); }, [&] { call(*resultset); });
            // An interrupted run becomes a failure with an empty message.
            outcome.backend = ran ? root->lastOutcome() : BackendOutcome::failure(QString());
            outcome.cancelled = !ran || control.isCanceled();
            return outcome;
        },
        [this, shown, title, sentence, done](const Outcome &outcome) {
            delete shown.data();
            // Only a cancelled transfer whose backend also failed finishes silently; a cancel that
            // came after success is reported as a success.
            if (outcome.cancelled && !outcome.backend) {
                // Stopped before its end: the row and the file are as they were.
                rowChanged_();
                done(false);
                return;
            }
            done(reportOutcome(outcome.backend, title, sentence));
        },
        [](const QString &message) {
            // An error raised by the task becomes a failure that is not cancelled, so
            // reportOutcome shows it.
            return Outcome{BackendOutcome::failure(message), false};
        });
}

void LargeObjects::loadBlob(const QString &columnName, const QString &path, qint64 row, QWidget *window,
                            Done done)
{
    transfer(
        row, "Updating table", "Loading the file into the database",
        [columnName, path, row](VornResultset &resultset) {
            // The qint32 cast is safe because transfer checks fitsRow before this runs.
            resultset.uploadBlobForColumnOnRowFrom(columnName, qint32(row), path);
        },
        "Error importing BLOB", "There was an error importing the file into the database", window,
        std::move(done));
}

void LargeObjects::saveBlob(const QString &columnName, const QString &path, qint64 row, QWidget *window,
                            Done done)
{
    transfer(
        row, "Reading table", "Saving the value into the file",
        [columnName, path, row](VornResultset &resultset) {
            resultset.downloadBlobForColumnOnRowTo(columnName, qint32(row), path);
        },
        "Error exporting BLOB", "There was an error exporting the file from the database", window,
        std::move(done));
}

bool LargeObjects::clearBlob(const QString &columnName, qint64 row)
{
    return runOnRow(
        row, "Updating table",
        [&](VornResultset &resultset) { resultset.clearBlobForColumnOnRow(columnName, qint32(row)); },
        "Error clearing BLOB", "There was an error clearing the BLOB value");
}
