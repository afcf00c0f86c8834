/*
 * Each method forwards one request to the Java connection object through JavaCall::send and
 * converts the QVariant reply to the C++ type. The selector names the Java method, with one colon
 * per argument. Calls whose outcome matters begin with JavaCall::takeFailure, which discards a
 * failure left by an earlier call, so any failure seen afterwards is this call's. Most methods
 * return a fallback (false, -1, a null string, nullopt) without sending when there is no
 * connection object. statementType, cancelQuery and executable send without that check.
 */
#include "client/SqlConnectionClient.h"

#include "bridge/JavaUtils.h"
#include "client/JavaCall.h"

SqlConnectionClient::SqlConnectionClient(QoJavaObjectPtr connection) : connection_(std::move(connection)) {}
SqlConnectionClient::SqlConnectionClient() = default;
SqlConnectionClient::~SqlConnectionClient() = default;

std::optional<bool> SqlConnectionClient::executable(const QString &sql)
{
    // toBool gives false for an invalid reply, so the failure check after the send is what tells
    // "nothing to run" apart from a call that got no answer. Clearing first keeps an older failure
    // from turning a valid answer into nullopt.
    JavaCall::takeFailure();
    const bool answer = JavaCall::send(connection_, QStringLiteral("executable:"), {sql}).toBool();
    if (JavaCall::hasFailure())
        return std::nullopt;
    return answer;
}

bool SqlConnectionClient::executeQuery(const QString &sql, const QVariantList &parameters)
{
    JavaCall::takeFailure(); // the outcome is this statement's alone
    if (!connection_)
        return false;
    // A statement without parameters sends none: no list is made in the VM for it.
    const QVariant values =
        parameters.isEmpty() ? QVariant() : QVariant::fromValue(JavaUtils::vectorFromArray(parameters));
    // False means either no rows or a failed call, since an invalid reply also converts to false;
    // the root's outcome tells the two apart.
    return JavaCall::send(connection_, QStringLiteral("executeQuery::"), {sql, values}).toBool();
}

void SqlConnectionClient::copyFromClient(const QString &sql, const QString &data)
{
    JavaCall::takeFailure(); // the outcome is this statement's alone
    if (connection_)
        JavaCall::send(connection_, QStringLiteral("copyFromClient::"), {sql, data});
}

int SqlConnectionClient::resultCount() const
{
    // With no connection object it gives -1, the negative "not reported" value.
    return connection_ ? JavaCall::send(connection_, QStringLiteral("resultCount")).toInt() : -1;
}

QString SqlConnectionClient::statementType() const
{
    return JavaCall::send(connection_, QStringLiteral("statementType")).toString();
}

void SqlConnectionClient::cancelQuery()
{
    JavaCall::send(connection_, QStringLiteral("cancelQuery"));
}

void SqlConnectionClient::setCurrentSchema(const QString &schema)
{
    // A null schema is sent as an invalid QVariant, so the Java side receives null; an empty but
    // non-null schema crosses as "".
    if (connection_)
        JavaCall::send(connection_, QStringLiteral("setCurrentSchema:"),
                       {schema.isNull() ? QVariant() : QVariant(schema)});
}

QString SqlConnectionClient::currentSchema() const
{
    return connection_ ? JavaCall::send(connection_, QStringLiteral("currentSchema")).toString() : QString();
}

QString SqlConnectionClient::chosenSchema() const
{
    return connection_ ? JavaCall::send(connection_, QStringLiteral("chosenSchema")).toString() : QString();
}

std::optional<bool> SqlConnectionClient::literalBackslashEscapes()
{
    JavaCall::takeFailure(); // the outcome is this question's alone
    // A missing connection and a bridge failure both give nullopt. The hasFailure check after the
    // send is needed because a failed call would otherwise read as false.
    if (!connection_)
        return std::nullopt;
    const bool escapes = JavaCall::send(connection_, QStringLiteral("literalBackslashEscapes")).toBool();
    if (JavaCall::hasFailure())
        return std::nullopt;
    return escapes;
}
