/*
 * Wraps one backend export cursor, sending each step to it as a selector call through JavaCall and
 * turning the answers into Qt values. A client comes from forQuery or forResultset; begin then
 * runs the query and records the column count that unpack lays each batch out with, so no batch is
 * fetched before begin. Each batch crosses as one packed string and becomes a PackedRows block
 * held in memory_. A batch that cannot be unpacked sets localFailure_, which then stops further
 * batches and CSV records and is what failure() reports first. The CSV copy path hands back ready
 * text records instead of rows.
 */
#include "client/VornExportCursorClient.h"

#include "bridge/JavaUtils.h"
#include "client/JavaCall.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"

namespace
{
// A null backend answer gives a null client, so the constructor's assertion only ever sees a real
// cursor.
std::unique_ptr<VornExportCursorClient> made(const QoJavaObjectPtr &cursor)
{
    return cursor ? std::make_unique<VornExportCursorClient>(cursor) : nullptr;
}
} // namespace

std::unique_ptr<VornExportCursorClient> VornExportCursorClient::forQuery(const VornRootClient &root,
                                                                         const QString &sql)
{
    // The connection is asked of the root each time; the cursor comes from its two-argument
    // selector: the SQL and a parameter vector, empty here.
    const QoJavaObjectPtr connection = JavaCall::object(root.object(), QStringLiteral("sqlConnection"));
    const QVariant noParameters = QVariant::fromValue(JavaUtils::vectorFromArray({}));
    return made(JavaCall::object(connection, QStringLiteral("exportCursorForQuery::"), {sql, noParameters}));
}

std::unique_ptr<VornExportCursorClient> VornExportCursorClient::forResultset(const VornResultset &resultset)
{
    return made(JavaCall::object(resultset.object(), QStringLiteral("exportCursor")));
}

VornExportCursorClient::VornExportCursorClient(QoJavaObjectPtr cursor) : cursor_(std::move(cursor))
{
    Q_ASSERT_X(cursor_, "VornExportCursorClient", "An export cursor needs its backend object");
}

bool VornExportCursorClient::begin()
{
    JavaCall::send(cursor_, QStringLiteral("begin"));
    // Counted after begin so it is the query's columns. It is set even when begin failed (no names
    // gives 0); the caller learns of that failure from the return value.
    columnCount_ = int(columnNames().size());
    // failure() also moves any pending bridge failure into localFailure_, so a failed begin stays
    // recorded for later calls.
    return failure().isNull();
}

std::shared_ptr<const PackedRows> VornExportCursorClient::nextRows()
{
    return unpack("next");
}

std::shared_ptr<const PackedRows> VornExportCursorClient::nextExactValues()
{
    return unpack("nextExactValues");
}

std::shared_ptr<const PackedRows> VornExportCursorClient::nextSqlValues()
{
    return unpack("nextSqlValues");
}

std::shared_ptr<const PackedRows> VornExportCursorClient::unpack(const char *selector)
{
    // columnCount_ is -1 until begin, so nothing is fetched before it. After a local failure
    // nothing is fetched either, so later batches cannot hide a lost one.
    if (columnCount_ < 0 || !localFailure_.isNull())
        return nullptr;
    const QString packed = JavaCall::send(cursor_, QString::fromLatin1(selector)).toString();
    // An empty packed string means there are no more rows.
    if (packed.isEmpty())
        return nullptr;
    // Cells are laid out columnCount_ to a row in memory_; a null result means the text could not
    // be parsed or kept.
    std::shared_ptr<const PackedRows> rows = PackedRows::unpack(packed, columnCount_, memory_);
    if (!rows)
        localFailure_ =
            QStringLiteral("The rows the database sent could not be read or kept (%1 characters).")
                .arg(packed.size());
    return rows;
}

bool VornExportCursorClient::beginCsvCopy(const QStringList &fieldColumns, QChar delimiter, bool quoted,
                                          qint64 limit)
{
    QVariantList names;
    for (const QString &name : fieldColumns)
        names.append(name);
    const QVariant fields = QVariant::fromValue(JavaUtils::vectorFromArray(names));
    // Four arguments for the four-colon selector; the delimiter crosses as a one-character string,
    // and the column names as a Java vector.
    return JavaCall::send(cursor_, QStringLiteral("beginCsvCopy::::"),
                          {fields, QString(delimiter), quoted, limit})
        .toBool();
}

QString VornExportCursorClient::nextCsvCopy()
{
    // After a batch failed to unpack, no more records are handed out.
    if (!localFailure_.isNull())
        return QString();
    const QString records = JavaCall::send(cursor_, QStringLiteral("nextCsvCopy")).toString();
    // An empty answer becomes a null string, so callers can stop on isNull.
    return records.isEmpty() ? QString() : records;
}

qint64 VornExportCursorClient::csvCopyRows() const
{
    return JavaCall::send(cursor_, QStringLiteral("csvCopyRows")).toLongLong();
}

void VornExportCursorClient::close()
{
    JavaCall::send(cursor_, QStringLiteral("close"));
}

QStringList VornExportCursorClient::columnNames() const
{
    return JavaCall::strings(JavaCall::send(cursor_, QStringLiteral("columnNames")));
}

QHash<QString, QString> VornExportCursorClient::columnTypes() const
{
    QHash<QString, QString> types;
    // The backend answers a hashtable; each of its values is turned into a string type code.
    const QVariantMap table = JavaUtils::dictionaryFromHashtable(
        JavaCall::send(cursor_, QStringLiteral("columnTypes")).value<QoJavaObjectPtr>());
    for (auto it = table.begin(); it != table.end(); ++it)
        types.insert(it.key(), it.value().toString());
    return types;
}

QString VornExportCursorClient::safeTableIdentifier(const QString &name) const
{
    return JavaCall::send(cursor_, QStringLiteral("safeTableIdentifierForSqlExport:"), {name}).toString();
}

QString VornExportCursorClient::safeColumnIdentifier(const QString &name) const
{
    return JavaCall::send(cursor_, QStringLiteral("safeColumnIdentifierForSqlExport:"), {name}).toString();
}

QString VornExportCursorClient::utf8ScriptStatement() const
{
    return JavaCall::send(cursor_, QStringLiteral("utf8ScriptStatementForSqlExport")).toString();
}

QString VornExportCursorClient::failure() const
{
    // A bridge failure of this thread (an exception in a call) is the export's failure too; once
    // taken it is kept here like the cursor's own.
    if (localFailure_.isNull() && JavaCall::hasFailure())
        localFailure_ = JavaCall::takeFailure();
    // A failure seen on this side wins over whatever the backend cursor reports.
    if (!localFailure_.isNull())
        return localFailure_;
    return JavaCall::send(cursor_, QStringLiteral("failure")).toString();
}
