/*
 * Each method sends one selector to the Java analyser object through JavaCall and converts the
 * reply. All but query first discard any pending bridge failure with takeFailure, so the outcome
 * read afterwards belongs to that call.
 */
#include "client/VornAnalyserClient.h"

#include "bridge/JavaUtils.h"
#include "client/JavaCall.h"

VornAnalyserClient::VornAnalyserClient(QoJavaObjectPtr analyser) : analyser_(std::move(analyser)) {}
VornAnalyserClient::VornAnalyserClient() = default;
VornAnalyserClient::~VornAnalyserClient() = default;

bool VornAnalyserClient::planTableAvailable()
{
    JavaCall::takeFailure();
    return JavaCall::send(analyser_, QStringLiteral("planTableAvailable")).toBool();
}

QVariantMap VornAnalyserClient::getPlanTable(const QString &sql, const QVariantList &parameters)
{
    JavaCall::takeFailure(); // the outcome is this plan's alone
    // The parameters are converted to a Java vector even when the list is empty.
    const QVariant values = QVariant::fromValue(JavaUtils::vectorFromArray(parameters));
    const QVariant plan = JavaCall::send(analyser_, QStringLiteral("getPlanTable::"), {sql, values});
    // The reply's nested Java collections become QVariant maps and lists. A reply that is not a
    // map, such as after a failure, yields an empty QVariantMap.
    return JavaUtils::recursiveCollectionsFromJavaObject(plan).toMap();
}

QString VornAnalyserClient::query() const
{
    return JavaCall::send(analyser_, QStringLiteral("query")).toString();
}

void VornAnalyserClient::createPlanTable(const QString &userName, const QString &password,
                                         const QString &server, const QString &port, const QString &database)
{
    JavaCall::takeFailure();
    JavaCall::send(analyser_, QStringLiteral("createPlanTable:::::"),
                   {userName, password, server, port, database});
}
