/*
 * Forwards each import step to the backend importer through JavaCall. On the way in, Qt lists and
 * maps become Java vectors and hashtables, and Java collections come back as Qt lists of maps. The
 * calls that start work (columnsOfTable, prepareImport, addRow, addRows, closeImport, sequences)
 * first clear any earlier bridge failure, so a failure found afterwards belongs to that call. A
 * run goes prepareImport, then rows through addRow or addRows with takeRefusedRows after each
 * batch, then closeImport. stopImport may come in between from another thread.
 */
#include "client/VornImporterClient.h"

#include "bridge/JavaUtils.h"
#include "client/JavaCall.h"

VornImporterClient::VornImporterClient(QoJavaObjectPtr importer) : importer_(std::move(importer)) {}
// Leaves importer_ null, so it is usable only by a subclass that overrides the calls it makes.
VornImporterClient::VornImporterClient() = default;
VornImporterClient::~VornImporterClient() = default;

QList<ImportTargetColumn> VornImporterClient::columnsOfTable(const QString &schema, const QString &table)
{
    // Clears a leftover failure so that the check after this call sees only its own.
    JavaCall::takeFailure();
    const QVariant answer = JavaCall::send(importer_, QStringLiteral("columnsOfTable::"), {schema, table});
    QList<ImportTargetColumn> columns;
    // The answer is a Java collection of maps with keys "name", "type" and "autoNumber". Converted
    // recursively, it gives a list of QVariantMaps read in order.
    for (const QVariant &entry : JavaUtils::recursiveCollectionsFromJavaObject(answer).toList()) {
        const QVariantMap column = entry.toMap();
        columns.append({column.value("name").toString(), column.value("type").toString(),
                        column.value("autoNumber").toBool()});
    }
    return columns;
}

bool VornImporterClient::prepareImport(const QString &schema, const QString &table,
                                       const QList<ImportColumnTarget> &columns)
{
    JavaCall::takeFailure();
    QVariantList maps;
    for (const ImportColumnTarget &column : columns) {
        // Each target becomes a map holding its name. "sequenceName" is added only when one is
        // given, so an empty sequence name is never sent.
        QVariantMap map{{"name", column.name}};
        if (!column.sequenceName.isEmpty())
            map.insert("sequenceName", column.sequenceName);
        // Each map crosses as a hashtable and the whole list as a vector, the third argument after
        // schema and table.
        maps.append(QVariant::fromValue(JavaUtils::hashtableFromDictionary(map)));
    }
    const QVariant list = QVariant::fromValue(JavaUtils::vectorFromArray(maps));
    return JavaCall::send(importer_, QStringLiteral("prepareImport:::"), {schema, table, list}).toBool();
}

void VornImporterClient::setStopOnError(bool stop)
{
    // The flag crosses as the integer 1 or 0.
    JavaCall::send(importer_, QStringLiteral("setStopOnError:"), {stop ? 1 : 0});
}

bool VornImporterClient::addRow(const QVariantMap &row)
{
    JavaCall::takeFailure();
    const QVariant map = QVariant::fromValue(JavaUtils::hashtableFromDictionary(row));
    return JavaCall::send(importer_, QStringLiteral("addRow:"), {map}).toBool();
}

int VornImporterClient::addRows(ImportRowPacker &rows)
{
    JavaCall::takeFailure();
    // take() empties the packer and hands its packed contents over as the single argument.
    const QVariant taken = JavaCall::send(importer_, QStringLiteral("addRows:"), {rows.take()});
    // An answer with no value gives -1, so a failed call is told apart from a count of zero rows
    // taken.
    return taken.isValid() ? taken.toInt() : -1;
}

bool VornImporterClient::closeImport()
{
    JavaCall::takeFailure();
    return JavaCall::send(importer_, QStringLiteral("closeImport")).toBool();
}

void VornImporterClient::stopImport()
{
    // Unlike the calls that start work, this one clears no earlier failure.
    JavaCall::send(importer_, QStringLiteral("stopImport"));
}

qint64 VornImporterClient::largestValue()
{
    return JavaCall::send(importer_, QStringLiteral("largestValue")).toLongLong();
}

qint64 VornImporterClient::rowsImported()
{
    return JavaCall::send(importer_, QStringLiteral("rowsImported")).toLongLong();
}

bool VornImporterClient::awaitsCommit()
{
    return JavaCall::send(importer_, QStringLiteral("awaitsCommit")).toBool();
}

QList<RefusedImportRow> VornImporterClient::takeRefusedRows()
{
    // Asked after every batch of rows: a list would come back as a Java object to let go again, and
    // each object let go makes the bridge ask the VM for a full collection.
    if (!JavaCall::send(importer_, QStringLiteral("hasRefusedRows")).toBool())
        return {};
    const QVariant answer = JavaCall::send(importer_, QStringLiteral("takeRefusedRows"));
    QList<RefusedImportRow> rows;
    // Each entry is a map with "row", "message" and "values"; the values stay a map from column to
    // the text that was given.
    for (const QVariant &entry : JavaUtils::recursiveCollectionsFromJavaObject(answer).toList()) {
        const QVariantMap map = entry.toMap();
        rows.append(
            {map.value("row").toLongLong(), map.value("message").toString(), map.value("values").toMap()});
    }
    return rows;
}

QString VornImporterClient::qualifiedTableNameFor(const QString &schema, const QString &name)
{
    return JavaCall::send(importer_, QStringLiteral("qualifiedTableNameFor::"), {schema, name}).toString();
}

QString VornImporterClient::qualifiedColumnName(const QString &name)
{
    return JavaCall::send(importer_, QStringLiteral("qualifiedColumnName:"), {name}).toString();
}

QString VornImporterClient::safeColumnValue(const QString &value, const QString &type)
{
    return JavaCall::send(importer_, QStringLiteral("safeColumnValue::"), {value, type}).toString();
}

bool VornImporterClient::supportsSequences()
{
    return JavaCall::send(importer_, QStringLiteral("supportsSequences")).toBool();
}

QStringList VornImporterClient::sequences(const QString &schema)
{
    // Clears a leftover failure first, so an empty list can be told apart from a failed read.
    JavaCall::takeFailure();
    return JavaCall::strings(JavaCall::send(importer_, QStringLiteral("sequences:"), {schema}));
}

QString VornImporterClient::nextValueExpression(const QString &schema, const QString &sequence)
{
    return JavaCall::send(importer_, QStringLiteral("nextValueExpression::"), {schema, sequence}).toString();
}
