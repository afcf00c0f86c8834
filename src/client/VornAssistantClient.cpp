/*
 * Forwards the create assistants' questions to the root's Java assistant object. Each method sends
 * one selector through the private send helper and converts the reply to a string, string list or
 * bool. Strings that must reach Java as null go through orNull, and nested replies are unpacked
 * with JavaUtils::recursiveCollectionsFromJavaObject. executeScript alone builds an outcome: after
 * running the statements it asks the root object whether the last action succeeded and, if not,
 * for its error message.
 */
#include "client/VornAssistantClient.h"

#include "bridge/JavaUtils.h"
#include "client/JavaCall.h"
#include "client/VornRootClient.h"

std::shared_ptr<VornAssistantClient> VornAssistantClient::ofRoot(const VornRootClient &root)
{
    // The assistant is fetched from the root's Java object; when that gives a null pointer, no
    // client is made and the caller gets nullptr.
    QoJavaObjectPtr assistant = JavaCall::object(root.object(), QStringLiteral("assistant"));
    return assistant ? std::make_shared<VornAssistantClient>(std::move(assistant)) : nullptr;
}

VornAssistantClient::VornAssistantClient(QoJavaObjectPtr assistant) : assistant_(std::move(assistant)) {}
VornAssistantClient::VornAssistantClient() = default;
VornAssistantClient::~VornAssistantClient() = default;

QVariant VornAssistantClient::send(const char *selector, const QVariantList &args) const
{
    // Selectors are Latin-1 literals whose colons match the number of values in args.
    return JavaCall::send(assistant_, QString::fromLatin1(selector), args);
}

namespace
{

// A null string crosses as Java null; QString would cross as "".
QVariant orNull(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

QStringList VornAssistantClient::types() const
{
    return JavaCall::strings(send("types"));
}

QString VornAssistantClient::defaultColumnType() const
{
    return send("defaultColumnType").toString();
}

bool VornAssistantClient::supportsAutoNumber() const
{
    return send("supportsAutoNumber").toBool();
}

QString VornAssistantClient::autoNumberClause() const
{
    return send("autoNumberClause").toString();
}

bool VornAssistantClient::showSize(const QString &type) const
{
    return send("showSize:", {type}).toBool();
}

bool VornAssistantClient::showPrecision(const QString &type) const
{
    return send("showPrecision:", {type}).toBool();
}

bool VornAssistantClient::requireSize(const QString &type) const
{
    return send("requireSize:", {type}).toBool();
}

bool VornAssistantClient::constraintsSupportConditions() const
{
    return send("constraintsSupportConditions").toBool();
}

bool VornAssistantClient::constraintsSupportForeignKeys() const
{
    return send("constraintsSupportForeignKeys").toBool();
}

bool VornAssistantClient::indexesSupportBitmap() const
{
    return send("indexesSupportBitmap").toBool();
}

bool VornAssistantClient::indexesAreLocalOnTable() const
{
    return send("indexesAreLocalOnTable").toBool();
}

bool VornAssistantClient::indexesSupportDirection() const
{
    return send("indexesSupportDirection").toBool();
}

QString VornAssistantClient::identifierQuoteString() const
{
    return send("identifierQuoteString").toString();
}

QStringList VornAssistantClient::advancedOptions() const
{
    return JavaCall::strings(send("advancedOptions"));
}

QStringList VornAssistantClient::advancedIndexOptions() const
{
    return JavaCall::strings(send("advancedIndexOptions"));
}

QStringList VornAssistantClient::advancedConstraintOptions() const
{
    return JavaCall::strings(send("advancedConstraintOptions"));
}

QStringList VornAssistantClient::choicesForAdvancedOption(const QString &option) const
{
    return JavaCall::strings(send("choicesForAdvancedOption:", {option}));
}

QString VornAssistantClient::scriptForOptions(const QVariantMap &options) const
{
    return send("scriptForOptions3:", {options}).toString();
}

QString VornAssistantClient::scriptForIndexOptions(const QVariantMap &options) const
{
    return send("scriptForIndexOptions3:", {options}).toString();
}

QString VornAssistantClient::scriptForConstraintOptions(const QVariantMap &options) const
{
    return send("scriptForConstraintOptions3:", {options}).toString();
}

QString VornAssistantClient::commentSql(const QString &qualifiedTable, const QString &comment) const
{
    return send("commentSql::", {qualifiedTable, comment}).toString();
}

QString VornAssistantClient::quotedIdentifier(const QString &name) const
{
    return send("quotedIdentifier:", {name}).toString();
}

QString VornAssistantClient::qualifiedNameOfElement(const QString &type, const QString &schema,
                                                    const QString &name) const
{
    // Only the schema passes through orNull, so a null schema reaches Java as null while a null
    // type or name crosses as an empty string.
    return send("qualifiedNameOfElement:::", {type, orNull(schema), name}).toString();
}

QString VornAssistantClient::indexedTableName(const QString &schema, const QString &table) const
{
    // Neither argument passes through orNull, so null strings here cross as empty strings.
    return send("indexedTableName::", {schema, table}).toString();
}

QList<PrimaryKeyColumn> VornAssistantClient::primaryKeysForSchemaTable(const QString &schema,
                                                                       const QString &table)
{
    QList<PrimaryKeyColumn> keys;
    // The table goes through orNull so that a null table reaches Java as null, meaning every
    // table; the schema is sent as given.
    const QVariant found = send("primaryKeysForSchemaTable::", {schema, orNull(table)});
    // Each entry is read as a map with "schema", "table" and "column" keys. A missing key leaves
    // that field empty, and the entries keep the Java list's order.
    for (const QVariant &entry : JavaUtils::recursiveCollectionsFromJavaObject(found).toList()) {
        const QVariantMap key = entry.toMap();
        keys.append({key.value(QStringLiteral("schema")).toString(),
                     key.value(QStringLiteral("table")).toString(),
                     key.value(QStringLiteral("column")).toString()});
    }
    return keys;
}

QStringList VornAssistantClient::searchableColumnNamesForSchemaAndTable(const QString &schema,
                                                                        const QString &table)
{
    return JavaCall::strings(send("searchableColumnNamesForSchemaAndTable::", {schema, table}));
}

ScriptOutcome VornAssistantClient::executeScript(const QStringList &statements)
{
    JavaCall::takeFailure(); // the outcome is this script's alone
    // When the send fails in the bridge this count is dropped and 0 is reported, because toInt of
    // a failed reply carries no count.
    const int standing = send("executeScript:", {statements}).toInt();
    // takeFailure both reads and clears, so the check after asking the root sees only failures of
    // those later calls.
    const QString bridgeFailure = JavaCall::takeFailure();
    if (!bridgeFailure.isNull())
        return {BackendOutcome::failure(bridgeFailure), 0};
    const QoJavaObjectPtr root = JavaCall::object(assistant_, QStringLiteral("root"));
    // The root's flag says whether a statement failed; on success the count from executeScript is
    // returned unchanged.
    if (JavaCall::send(root, QStringLiteral("lastActionSuccessful")).toBool())
        return {BackendOutcome::success(), standing};
    const QString message = JavaCall::send(root, QStringLiteral("lastErrorMessage")).toString();
    const QString failure = JavaCall::takeFailure();
    // A bridge failure while reading the message takes its place. For example, if the
    // lastErrorMessage call itself fails, the outcome carries the bridge's text and still keeps
    // the standing count.
    return {BackendOutcome::failure(failure.isNull() ? message : failure), standing};
}
