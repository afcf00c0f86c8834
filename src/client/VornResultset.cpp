#include "client/VornResultset.h"
#include "client/JavaCall.h"

#include "bridge/JavaUtils.h"
#include "bridge/QoJavaBridgeException.h"
#include "client/VornResultsetMetaData.h"

namespace
{
// The first character of rows taken (ResultRows.java): more rows wait after them, or none do.
constexpr QChar moreWaiting = u'+';
constexpr QChar noneWaiting = u'.';

QStringList stringsOf(const QVariant &vector)
{
    QStringList strings;
    for (const QVariant &element : JavaUtils::arrayFromVector(vector.value<QoJavaObjectPtr>()))
        strings.append(element.toString());
    return strings;
}
} // namespace

VornResultset::VornResultset(QoJavaObjectPtr object) : object_(std::move(object))
{
    Q_ASSERT_X(object_, "VornResultset", "A result set needs its backend object");
}

QoJavaObjectPtr VornResultset::root() const
{
    return JavaCall::object(object_, QStringLiteral("root"));
}

FetchedRows &VornResultset::rows() const
{
    if (FetchedRows *read = readRows_.load(std::memory_order_acquire))
        return *read;
    std::call_once(columnsRead_, [this] {
        // The patterns, then name, label and kind of each column.
        const QStringList shape = stringsOf(JavaCall::send(object_, QStringLiteral("columnShape")));
        QStringList names;
        for (qsizetype i = 1; i + 2 < shape.size(); i += 3) {
            names.append(shape[i]);
            columnLabels_.append(shape[i + 1]);
            columnKinds_.append(shape[i + 2]);
        }
        std::optional<MomentPatterns> moments = MomentPatterns::fromCode(shape.value(0));
        momentsShownWhole_ = moments && moments->showsWhole();
        rows_ = std::make_unique<FetchedRows>(std::move(names), std::move(moments));
        readRows_.store(rows_.get(), std::memory_order_release);
    });
    return *rows_;
}

void VornResultset::takeRows() const
{
    FetchedRows &fetched = rows();
    std::lock_guard lock(takeMutex_);
    for (;;) {
        const bool failedBefore = JavaCall::hasFailure();
        const QString packed = JavaCall::send(object_, QStringLiteral("takeRows")).toString();
        // A take that failed on its way (the VM out of memory) lost its rows: the backend fails the result
        // and tells why, and whether the connection survived, in place of the bridge's bare report.
        if (!failedBefore && JavaCall::hasFailure()) {
            JavaCall::takeFailure();
            JavaCall::send(object_, QStringLiteral("takeRowsFailed"));
            return;
        }
        if (packed.isEmpty())
            return;
        // The first character says whether more rows wait after these: the last of them ends the take
        // without asking again.
        const QChar waiting = packed.front();
        // The rows are the backend's no more: rows that cannot be read are lost, which must not pass unseen.
        if ((waiting != moreWaiting && waiting != noneWaiting) ||
            !fetched.append(QStringView(packed).sliced(1))) {
            JavaCall::fail(
                QStringLiteral("takeRows"),
                QStringLiteral("The rows the database sent could not be read or kept (%1 characters).")
                    .arg(packed.size()));
            return;
        }
        if (waiting == noneWaiting)
            return;
    }
}

qint32 VornResultset::rowCount() const
{
    takeRows();
    return rows().rowCount();
}

bool VornResultset::fullyLoaded() const
{
    return JavaCall::send(object_, QStringLiteral("fullyLoaded")).toBool();
}

bool VornResultset::stoppedAtRowLimit() const
{
    return JavaCall::send(object_, QStringLiteral("stoppedAtRowLimit")).toBool();
}

bool VornResultset::writesWhenRunAgain() const
{
    return JavaCall::send(object_, QStringLiteral("writesWhenRunAgain")).toBool();
}

VornResultset::UnreadRest VornResultset::unreadRest() const
{
    return UnreadRest(JavaCall::send(object_, QStringLiteral("unreadRest")).toInt());
}

qint32 VornResultset::rowsRead() const
{
    return JavaCall::send(object_, QStringLiteral("rowsRead")).toInt();
}

void VornResultset::preload() const
{
    JavaCall::takeFailure(); // the outcome is this preload's alone
    JavaCall::send(object_, QStringLiteral("preload"));
    takeRows();
}

std::optional<VornRow> VornResultset::getRow(qint32 row) const
{
    if (row < 1)
        return std::nullopt;
    // One look at the rows here, which hold the row in nearly every case: the grid asks for each row.
    if (std::optional<VornRow> fetched = rows().row(row))
        return fetched;
    // A row beyond those here may be waiting in the backend (read there by a commit, for one).
    takeRows();
    return rows().row(row);
}

QVariantMap VornResultset::rowValues(qint32 row) const
{
    QVariantMap values;
    const std::optional<VornRow> fetched = getRow(row);
    if (!fetched)
        return values;
    const QStringList &names = rows().columnNames();
    for (int column = 0; column < fetched->columnCount(); ++column) {
        const QString text = fetched->cell(column).string();
        if (!text.isNull())
            values.insert(names[column], text);
    }
    return values;
}

int VornResultset::columnIndex(const QString &columnName, int guess) const
{
    return rows().columnIndex(columnName, guess);
}

QStringList VornResultset::columnNames() const
{
    return rows().columnNames();
}

QStringList VornResultset::columnLabels() const
{
    rows();
    return columnLabels_;
}

QString VornResultset::tableName() const
{
    return JavaCall::send(object_, QStringLiteral("tableName")).toString();
}

QString VornResultset::resultSetDescription() const
{
    return JavaCall::send(object_, QStringLiteral("resultSetDescription")).toString();
}

QString VornResultset::selectStatement() const
{
    return JavaCall::send(object_, QStringLiteral("selectStatement")).toString();
}

bool VornResultset::readOnly() const
{
    return JavaCall::send(object_, QStringLiteral("readOnly")).toBool();
}

QString VornResultset::readOnlyReason() const
{
    return JavaCall::send(object_, QStringLiteral("readOnlyReason")).toString();
}

QStringList VornResultset::searchableColumnNames() const
{
    return stringsOf(JavaCall::send(object_, QStringLiteral("searchableColumnNames")));
}

QString VornResultset::primaryColumnTypeForColumn(const QString &columnName) const
{
    const int index = rows().columnIndex(columnName, -1);
    return index >= 0 && index < columnKinds_.size() ? columnKinds_[index] : QString();
}

VornResultsetMetaData VornResultset::resultsetMetaData() const
{
    return VornResultsetMetaData(
        JavaCall::send(object_, QStringLiteral("resultsetMetaData")).value<QoJavaObjectPtr>());
}

QStringList VornResultset::primaryKeyColumnNames() const
{
    return JavaCall::strings(JavaCall::send(object_, QStringLiteral("primaryKeyColumnNames")));
}

bool VornResultset::editing() const
{
    return JavaCall::send(object_, QStringLiteral("editing")).toBool();
}

bool VornResultset::adding() const
{
    return JavaCall::send(object_, QStringLiteral("adding")).toBool();
}

bool VornResultset::hasADirtyEdit() const
{
    return JavaCall::send(object_, QStringLiteral("hasADirtyEdit")).toBool();
}

qint32 VornResultset::editingOnRow() const
{
    const QVariant row = JavaCall::send(object_, QStringLiteral("editingOnRow"));
    return row.isValid() ? row.toInt() : -1;
}

bool VornResultset::canStartEditing(const QString &columnName, qint32 row) const
{
    // The backend knows the keys of the rows that crossed.
    if (row > rows().rowCount())
        takeRows();
    return JavaCall::send(object_, QStringLiteral("canStartEditing::"), {columnName, row}).toBool();
}

bool VornResultset::canStartEditingRow(qint32 row) const
{
    // The backend knows the keys of the rows that crossed.
    if (row > rows().rowCount())
        takeRows();
    return JavaCall::send(object_, QStringLiteral("canStartEditingRow:"), {row}).toBool();
}

void VornResultset::setValueForColumnOnRow(const QString &columnName, qint32 row, const QString &value) const
{
    const QVariant sent = value.isNull() ? QVariant() : QVariant(value);
    JavaCall::send(object_, QStringLiteral("setValueForColumnOnRow:::"), {columnName, row, sent});
}

bool VornResultset::succeeded() const
{
    const QoJavaObjectPtr holder = root();
    return !JavaCall::hasFailure() && holder &&
           JavaCall::send(holder, QStringLiteral("lastActionSuccessful")).toBool();
}

void VornResultset::takeWrittenRow(qint32 row) const
{
    const QString packed = JavaCall::send(object_, QStringLiteral("takeWrittenRow")).toString();
    if (!packed.isEmpty() && !rows().replaceRow(row, packed))
        JavaCall::fail(QStringLiteral("takeWrittenRow"),
                       QStringLiteral("The record the database wrote could not be shown."));
}

void VornResultset::canEndEditing(qint32 row) const
{
    JavaCall::takeFailure(); // the outcome is this call's alone
    JavaCall::send(object_, QStringLiteral("canEndEditing:"), {row});
    if (succeeded())
        takeWrittenRow(row);
}

QString VornResultset::refusedColumnName() const
{
    return JavaCall::send(object_, QStringLiteral("refusedColumnName")).toString();
}

QString VornResultset::refusalReason() const
{
    return JavaCall::send(object_, QStringLiteral("refusalReason")).toString();
}

bool VornResultset::cancel() const
{
    const qint32 row = editingOnRow();
    const bool added = adding();
    const bool cancelled = JavaCall::send(object_, QStringLiteral("cancel")).toBool();
    if (cancelled && added)
        rows().removeRow(row);
    else if (cancelled)
        takeWrittenRow(row);
    return cancelled;
}

void VornResultset::addRow(qint32 row) const
{
    // Rows the backend fetched meanwhile cross first, so both sides count the same rows.
    takeRows();
    JavaCall::takeFailure(); // the outcome is this call's alone
    JavaCall::send(object_, QStringLiteral("addRow:"), {row});
    if (succeeded())
        rows().insertBlankRow(editingOnRow());
}

QString VornResultset::editRefusalReason(const QString &columnName, qint32 row) const
{
    const QVariant reason = JavaCall::send(object_, QStringLiteral("editRefusalReason::"), {columnName, row});
    return reason.isValid() ? reason.toString() : QString();
}

bool VornResultset::showsMomentsWhole() const
{
    rows();
    return momentsShownWhole_;
}

QString VornResultset::wholeTextForColumnOnRow(const QString &columnName, qint32 row) const
{
    const QString selector = QStringLiteral("wholeTextForColumnOnRow::");
    JavaCall::takeFailure(); // the outcome is this call's alone
    const QVariant text = JavaCall::send(object_, selector, {columnName, row});
    // A read that failed gives no text, which would read as the shown text being whole.
    if (const QString failure = JavaCall::takeFailure(); !failure.isNull())
        throw QoJavaBridgeException(selector, failure);
    return text.isValid() ? text.toString() : QString();
}

void VornResultset::duplicateRow(qint32 row) const
{
    takeRows();
    JavaCall::takeFailure(); // the outcome is this call's alone
    JavaCall::send(object_, QStringLiteral("duplicateRow:"), {row});
    if (succeeded())
        rows().insertBlankRow(editingOnRow());
}

QString VornResultset::copyNotice() const
{
    const QVariant notice = JavaCall::send(object_, QStringLiteral("copyNotice"));
    return notice.isValid() ? notice.toString() : QString();
}

void VornResultset::removeRow(qint32 row) const
{
    takeRows();
    JavaCall::takeFailure(); // the outcome is this call's alone
    JavaCall::send(object_, QStringLiteral("removeRow:"), {row});
    if (succeeded())
        rows().removeRow(row);
}

void VornResultset::uploadBlobForColumnOnRowFrom(const QString &columnName, qint32 row,
                                                 const QString &path) const
{
    takeRows();
    JavaCall::takeFailure(); // the outcome is this call's alone
    JavaCall::send(object_, QStringLiteral("uploadBlobForColumnOnRowFrom:::"), {columnName, row, path});
    if (succeeded())
        takeWrittenRow(row);
}

void VornResultset::downloadBlobForColumnOnRowTo(const QString &columnName, qint32 row,
                                                 const QString &path) const
{
    takeRows();
    JavaCall::takeFailure(); // the outcome is this call's alone
    JavaCall::send(object_, QStringLiteral("downloadBlobForColumnOnRowTo:::"), {columnName, row, path});
}

void VornResultset::clearBlobForColumnOnRow(const QString &columnName, qint32 row) const
{
    takeRows();
    JavaCall::takeFailure(); // the outcome is this call's alone
    JavaCall::send(object_, QStringLiteral("clearBlobForColumnOnRow::"), {columnName, row});
    if (succeeded())
        takeWrittenRow(row);
}
