#include "resultset/LargeObjects.h"

#include "client/VornResultsetMetaData.h"
#include "connection/ConnectedController.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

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
    return resultset && resultset->primaryColumnTypeForColumn(columnName) == QLatin1String("B");
}

bool LargeObjects::blobValueIsEmpty(const QString &columnName, qint64 row) const
{
    Q_ASSERT_X(row >= 1, "LargeObjects", "rowIndex must be 1 or greater");
    const VornResultsetPtr resultset = resultset_();
    if (!resultset || !fitsRow(row))
        return false;
    const std::optional<VornRow> fetched = resultset->getRow(qint32(row));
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
    return text.size() > largeStringLength || text.count(QLatin1Char('\n')) >= largeStringLines;
}

bool LargeObjects::columnIsClobOrLargeString(const QString &columnName) const
{
    const VornResultsetPtr resultset = resultset_();
    if (!resultset)
        return false;
    for (const QVariantMap &column : resultset->resultsetMetaData().columns()) {
        if (column.value("name").toString() == columnName &&
            characterObjectTypes.contains(column.value("typeName").toString().toUpper()))
            return true;
    }
    // Otherwise the value of the row being edited decides.
    const qint32 row = resultset->editingOnRow();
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

bool LargeObjects::reportOutcome(const char *title, const char *sentence)
{
    const BackendOutcome outcome = connection_.vornRoot()->lastOutcome();
    if (!outcome && connection_.statusManager())
        connection_.statusManager()->runErrorWithTitle(
            text(title), QStringLiteral("%1\n\n%2").arg(text(sentence), outcome.errorMessage));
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
        if (!lease)
            return false;
        call(*resultset);
    }
    return reportOutcome(title, sentence);
}

bool LargeObjects::loadBlob(const QString &columnName, const QString &path, qint64 row)
{
    return runOnRow(
        row, "Updating table",
        [&](VornResultset &resultset) {
            resultset.uploadBlobForColumnOnRowFrom(columnName, qint32(row), path);
        },
        "Error importing BLOB", "There was an error importing the file into the database");
}

bool LargeObjects::saveBlob(const QString &columnName, const QString &path, qint64 row)
{
    return runOnRow(
        row, "Reading table",
        [&](VornResultset &resultset) {
            resultset.downloadBlobForColumnOnRowTo(columnName, qint32(row), path);
        },
        "Error exporting BLOB", "There was an error exporting the file from the database");
}

bool LargeObjects::clearBlob(const QString &columnName, qint64 row)
{
    return runOnRow(
        row, "Updating table",
        [&](VornResultset &resultset) { resultset.clearBlobForColumnOnRow(columnName, qint32(row)); },
        "Error clearing BLOB", "There was an error clearing the BLOB value");
}
