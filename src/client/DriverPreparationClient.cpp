/*
 * Sends the database type to the backend's static prepare: through JavaCall; without a bridge the
 * class passed is null.
 */
#include "client/DriverPreparationClient.h"

#include "bridge/QoJavaBridge.h"
#include "client/JavaCall.h"

void DriverPreparationClient::prepare(const QString &databaseType)
{
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    const QoJavaClass *preparation = bridge ? bridge->classForName(QString::fromLatin1(className)) : nullptr;
    JavaCall::sendStatic(preparation, QStringLiteral("prepare:"), {databaseType});
}
