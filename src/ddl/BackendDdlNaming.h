/*
 * A DdlNaming that puts every naming, quoting, index and option-script question to a
 * VornAssistantClient. It shares ownership of that client, which lives at least as long as this
 * object.
 */
#pragma once

#include "client/VornAssistantClient.h"
#include "ddl/DdlNaming.h"

#include <memory>

// The script builders' questions answered by the root's assistant. Any thread that may call Java.
class BackendDdlNaming : public DdlNaming
{
public:
    // Takes the shared pointer by value so callers can move theirs in. A null pointer trips the
    // constructor's debug assertion.
    explicit BackendDdlNaming(std::shared_ptr<VornAssistantClient> assistant);

    QString qualifiedName(const QString &type, const QString &schema, const QString &name) override;
    QString quotedIdentifier(const QString &name) override;
    QString indexedTableName(const QString &schema, const QString &table) override;
    bool indexesAreLocalOnTable() override;
    bool indexesSupportDirection() override;
    QString identifierQuoteString() override;
    QString autoNumberClause() override;
    QString tableOptionsScript(const QVariantMap &options) override;
    QString indexOptionsScript(const QVariantMap &options) override;
    QString constraintOptionsScript(const QVariantMap &options) override;
    QString commentSql(const QString &qualifiedTable, const QString &comment) override;

private:
    std::shared_ptr<VornAssistantClient> assistant_;
};
