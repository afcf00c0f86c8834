/*
 * Forwards the browser's requests to the Java browser object, one selector per method through
 * JavaCall. Replies are converted to strings, string lists, bools, lists of maps or small structs.
 * The selectElement variants go through outcomeOf, which clears the pending bridge failure, sends,
 * and builds a BackendOutcome from either the bridge failure or the root's success flag and error
 * message. Element descriptions come back as VornInfoClient objects wrapping the returned Java
 * object, or null. Strings meant as "any" or "the selected one" go through orNull so that a null
 * one reaches Java as null.
 */
#include "client/VornBrowserClient.h"

#include "bridge/JavaUtils.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaBridgeException.h"
#include "client/JavaCall.h"

VornBrowserClient::VornBrowserClient(QoJavaObjectPtr browser) : browser_(std::move(browser)) {}
VornBrowserClient::VornBrowserClient() = default;
VornBrowserClient::~VornBrowserClient() = default;

void VornBrowserClient::mirrorClassAhead()
{
    // Without a bridge there is nothing to load, and the call returns quietly.
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    if (!bridge)
        return;
    try {
        // Asks the bridge to load the Java class named by className; a failure is caught so that
        // it does not reach the caller.
        bridge->classForName(QString::fromLatin1(className));
    } catch (const QoJavaBridgeException &) {
        // The bridge has told its delegate.
    }
}

QVariantList VornBrowserClient::list(const char *selector) const
{
    // The reply is unpacked recursively and must be a list; anything else, including an invalid
    // reply, yields an empty QVariantList.
    return JavaUtils::recursiveCollectionsFromJavaObject(
               JavaCall::send(browser_, QString::fromLatin1(selector)))
        .toList();
}

QString VornBrowserClient::selectedSchema() const
{
    return JavaCall::send(browser_, QStringLiteral("selectedSchema")).toString();
}

bool VornBrowserClient::canStopStoppableStatement() const
{
    return JavaCall::send(browser_, QStringLiteral("canStopStoppableStatement")).toBool();
}

void VornBrowserClient::stopStoppableStatement()
{
    JavaCall::send(browser_, QStringLiteral("stopStoppableStatement"));
}

bool VornBrowserClient::showsObjectRows() const
{
    return JavaCall::send(browser_, QStringLiteral("showsObjectRows")).toBool();
}

bool VornBrowserClient::canRefresh() const
{
    return JavaCall::send(browser_, QStringLiteral("canRefresh")).toBool();
}

void VornBrowserClient::refresh()
{
    JavaCall::takeFailure(); // the outcome is this refresh's alone
    // The reply is discarded; any failure stays pending for the caller to read, since it was
    // cleared just before.
    JavaCall::send(browser_, QStringLiteral("refresh"));
}

QString VornBrowserClient::name() const
{
    return JavaCall::send(browser_, QStringLiteral("name")).toString();
}

QString VornBrowserClient::schema() const
{
    return JavaCall::send(browser_, QStringLiteral("schema")).toString();
}

QString VornBrowserClient::type() const
{
    return JavaCall::send(browser_, QStringLiteral("type")).toString();
}

QString VornBrowserClient::filter() const
{
    return JavaCall::send(browser_, QStringLiteral("filter")).toString();
}

QList<VornSort> VornBrowserClient::sort() const
{
    // The sort is fetched as a Java object and converted by VornSort::fromJavaVector into VornSort
    // values.
    return VornSort::fromJavaVector(JavaCall::object(browser_, QStringLiteral("sort")));
}

QVariantList VornBrowserClient::quickFilterColumnInfo() const
{
    return list("quickFilterColumnInfo");
}

QVariantList VornBrowserClient::quickFilterColumns() const
{
    return list("quickFilterColumns");
}

QVariantList VornBrowserClient::quickFilterOperators() const
{
    return list("quickFilterOperators");
}

std::optional<QVariantList> VornBrowserClient::quickFilterValues() const
{
    const QVariant values = JavaCall::send(browser_, QStringLiteral("quickFilterValues"));
    // An invalid reply gives nullopt, so callers can tell "no values" apart from an empty list of
    // values.
    if (!values.isValid())
        return std::nullopt;
    return JavaUtils::recursiveCollectionsFromJavaObject(values).toList();
}

namespace
{

// Shorthand for a QString made from a Latin-1 selector or map key.
QString s(const char *selector)
{
    return QString::fromLatin1(selector);
}

// A null string crosses as Java null ("any", "the selected one"); QString would cross as "".
QVariant orNull(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QList<QVariantMap> maps(const QVariant &javaVector)
{
    QList<QVariantMap> rows;
    // Each element is converted with toMap; an element that is not a map becomes an empty map
    // rather than being skipped, so the row count matches the Java vector.
    for (const QVariant &row : JavaUtils::recursiveCollectionsFromJavaObject(javaVector).toList())
        rows.append(row.toMap());
    return rows;
}

} // namespace

// The bridge failure is read first, because after a failed send the root's flag does not describe
// this action. Only then are the root's flag and, on failure, its message read.
BackendOutcome VornBrowserClient::outcomeOf(const QString &selector, const QVariantList &args)
{
    JavaCall::takeFailure(); // the outcome is this action's alone
    JavaCall::send(browser_, selector, args);
    const QString bridgeFailure = JavaCall::takeFailure();
    if (!bridgeFailure.isNull())
        return BackendOutcome::failure(bridgeFailure);
    // The root is fetched anew on each call rather than kept.
    const QoJavaObjectPtr root = JavaCall::object(browser_, s("root"));
    if (JavaCall::send(root, s("lastActionSuccessful")).toBool())
        return BackendOutcome::success();
    const QString message = JavaCall::send(root, s("lastErrorMessage")).toString();
    // A failure while fetching the message replaces it. For example, if the flag is false and the
    // lastErrorMessage call fails, the outcome carries the bridge's text.
    const QString failure = JavaCall::takeFailure();
    return BackendOutcome::failure(failure.isNull() ? message : failure);
}

QStringList VornBrowserClient::schemas() const
{
    return JavaCall::strings(JavaCall::send(browser_, s("schemas")));
}

void VornBrowserClient::setSelectedSchema(const QString &schema)
{
    // The schema is sent as given, so a null QString crosses as "", not as Java null.
    JavaCall::send(browser_, s("setSelectedSchema:"), {schema});
}

bool VornBrowserClient::hasCachedTypesOfSchema(const QString &schema) const
{
    return JavaCall::send(browser_, s("hasCachedTypesOfSchema:"), {schema}).toBool();
}

QStringList VornBrowserClient::typesInSchema(const QString &schema)
{
    return JavaCall::strings(JavaCall::send(browser_, s("typesInSchema:"), {schema}));
}

QStringList VornBrowserClient::elementsOfTypeInSchemaLike(const QString &type, const QString &schema,
                                                          const QString &pattern)
{
    return JavaCall::strings(
        JavaCall::send(browser_, s("elementsOfTypeInSchemaLike:::"), {type, schema, pattern}));
}

QString VornBrowserClient::referringTypeOfElementOfTypeInSchemaWithName(const QString &schema,
                                                                        const QString &type,
                                                                        const QString &name)
{
    return JavaCall::send(browser_, s("referringTypeOfElementOfTypeInSchemaWithName:::"),
                          {schema, type, name})
        .toString();
}

QStringList VornBrowserClient::allColumnsInTable(const QString &schema, const QString &table)
{
    return JavaCall::strings(JavaCall::send(browser_, s("allColumnsInTable::"), {schema, table}));
}

QStringList VornBrowserClient::allColumnsInSchema(const QString &schema)
{
    return JavaCall::strings(JavaCall::send(browser_, s("allColumnsInSchema:"), {schema}));
}

bool VornBrowserClient::readElementsOfSchemaWhenFree(const QString &schema)
{
    // An invalid reply converts to false.
    return JavaCall::send(browser_, s("readElementsOfSchemaWhenFree:"), {schema}).toBool();
}

QList<BrowserTableName> VornBrowserClient::tablesWithColumnsNamed(const QString &schema,
                                                                  const QString &column)
{
    QList<BrowserTableName> tables;
    // Each row map gives its "name" and "type" values; a missing key leaves that field empty.
    for (const QVariantMap &row :
         maps(JavaCall::send(browser_, s("tablesWithColumnsNamed::"), {schema, column})))
        tables.append({row.value(s("name")).toString(), row.value(s("type")).toString()});
    return tables;
}

namespace
{

QList<ForeignKeyEntry> foreignKeys(const QVariant &javaVector)
{
    QList<ForeignKeyEntry> keys;
    // The Java maps use the lower-case keys "name", "column", "foreignname" and "foreigncolumn"; a
    // missing key leaves that field empty.
    for (const QVariantMap &row : maps(javaVector))
        keys.append({row.value(s("name")).toString(), row.value(s("column")).toString(),
                     row.value(s("foreignname")).toString(), row.value(s("foreigncolumn")).toString()});
    return keys;
}

} // namespace

QList<ForeignKeyEntry> VornBrowserClient::exportedKeysForColumnInSchemaAndTable(const QString &column,
                                                                                const QString &schema,
                                                                                const QString &table)
{
    // Schema and table go through orNull, so a null one reaches Java as null; the column is sent
    // as given.
    return foreignKeys(JavaCall::send(browser_, s("exportedKeysForColumnInSchemaAndTable:::"),
                                      {column, orNull(schema), orNull(table)}));
}

QList<ForeignKeyEntry> VornBrowserClient::exportedKeysInSchemaAndTable(const QString &schema,
                                                                       const QString &table)
{
    // Both are sent as given here, so null strings cross as "".
    return foreignKeys(JavaCall::send(browser_, s("exportedKeysInSchemaAndTable::"), {schema, table}));
}

QString VornBrowserClient::qualifiedTableNameOfElement(const QString &type, const QString &schema,
                                                       const QString &name)
{
    return JavaCall::send(browser_, s("qualifiedTableNameOfElement:::"), {type, schema, name}).toString();
}

QString VornBrowserClient::fullyQualifiedTableNameOfElement(const QString &type, const QString &schema,
                                                            const QString &name)
{
    return JavaCall::send(browser_, s("fullyQualifiedTableNameOfElement:::"), {type, schema, name})
        .toString();
}

BackendOutcome VornBrowserClient::selectElement(const QString &schema, const QString &type,
                                                const QString &name)
{
    return outcomeOf(s("selectElement:::"), {schema, type, name});
}

BackendOutcome VornBrowserClient::selectElementWithFilter(const QString &schema, const QString &type,
                                                          const QString &name, const QString &column,
                                                          const QVariant &values, bool negate)
{
    return outcomeOf(s("selectElementWithFilter::::::"), {schema, type, name, column, values, negate});
}

BackendOutcome VornBrowserClient::selectElementWithQuickFiltersAndSort(
    const QString &schema, const QString &type, const QString &name, const QStringList &columns,
    const QStringList &operators, const QVariantList &values, const QList<VornSort> &sort)
{
    // Each VornSort is converted to its Java form and wrapped in a QVariant, in the given order,
    // so the Java side receives the sorts as one list.
    QVariantList sorts;
    for (const VornSort &one : sort)
        sorts.append(QVariant::fromValue(one.toJava()));
    // Seven colons for seven arguments. The columns, operators and values are each passed as a
    // whole list.
    return outcomeOf(s("selectElementWithQuickFiltersAndSort:::::::"),
                     {schema, type, name, columns, operators, values, sorts});
}

bool VornBrowserClient::previousStateHadFilterOrSort(const QString &schema, const QString &type,
                                                     const QString &name)
{
    return JavaCall::send(browser_, s("previousStateHadFilterOrSort:::"), {schema, type, name}).toBool();
}

VornInfoClientPtr VornBrowserClient::elementDescription(const QString &schema, const QString &type,
                                                        const QString &name)
{
    QoJavaObjectPtr info =
        JavaCall::object(browser_, QStringLiteral("elementDescription:::"), {schema, type, name});
    // A null Java object yields nullptr, so callers must check before use.
    return info ? std::make_shared<VornInfoClient>(std::move(info)) : nullptr;
}

VornInfoClientPtr VornBrowserClient::elementDescriptionForSessionInfo()
{
    QoJavaObjectPtr info = JavaCall::object(browser_, QStringLiteral("elementDescriptionForSessionInfo"));
    // As above, no Java object means nullptr.
    return info ? std::make_shared<VornInfoClient>(std::move(info)) : nullptr;
}

VornInfoClientPtr VornBrowserClient::elementDescriptionForReferringElement(const QString &schema,
                                                                           const QString &type,
                                                                           const QString &name)
{
    QoJavaObjectPtr info = JavaCall::object(
        browser_, QStringLiteral("elementDescriptionForReferringElement:::"), {schema, type, name});
    // As above, no Java object means nullptr.
    return info ? std::make_shared<VornInfoClient>(std::move(info)) : nullptr;
}

QStringList VornBrowserClient::sequencesForColumn(const QString &column)
{
    return JavaCall::strings(JavaCall::send(browser_, QStringLiteral("sequencesForColumn:"), {column}));
}

QString VornBrowserClient::lastSequenceForColumn(const QString &column)
{
    return JavaCall::send(browser_, QStringLiteral("lastSequenceForColumn:"), {column}).toString();
}

void VornBrowserClient::storeLastSequenceForColumn(const QString &column, const QString &sequence)
{
    JavaCall::send(browser_, QStringLiteral("storeLastSequenceForColumn::"), {column, sequence});
}

QString VornBrowserClient::nextValueForSequence(const QString &sequence)
{
    JavaCall::takeFailure(); // the outcome is this call's alone
    // An invalid reply converts to a null string; the failure itself is left pending for the
    // caller.
    return JavaCall::send(browser_, QStringLiteral("nextValueForSequence:"), {sequence}).toString();
}
