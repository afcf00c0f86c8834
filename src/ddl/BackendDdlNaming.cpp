/*
 * Answers each DdlNaming question by passing it unchanged to the assistant client given at
 * construction and returning that client's answer as it is. The class keeps no state beyond the
 * shared client pointer, so every answer, and the thread it may be asked on, depends on the
 * client.
 */
#include "ddl/BackendDdlNaming.h"

BackendDdlNaming::BackendDdlNaming(std::shared_ptr<VornAssistantClient> assistant)
    : assistant_(std::move(assistant))
{
    // Every method dereferences assistant_ without a check, so a client is a precondition. The
    // assertion catches a missing one in debug builds only.
    Q_ASSERT_X(assistant_, "BackendDdlNaming", "Needs the root's assistant");
}

QString BackendDdlNaming::qualifiedName(const QString &type, const QString &schema, const QString &name)
{
    return assistant_->qualifiedNameOfElement(type, schema, name);
}

QString BackendDdlNaming::quotedIdentifier(const QString &name)
{
    return assistant_->quotedIdentifier(name);
}

QString BackendDdlNaming::indexedTableName(const QString &schema, const QString &table)
{
    return assistant_->indexedTableName(schema, table);
}

bool BackendDdlNaming::indexesAreLocalOnTable()
{
    return assistant_->indexesAreLocalOnTable();
}

bool BackendDdlNaming::indexesSupportDirection()
{
    return assistant_->indexesSupportDirection();
}

QString BackendDdlNaming::identifierQuoteString()
{
    return assistant_->identifierQuoteString();
}

QString BackendDdlNaming::autoNumberClause()
{
    return assistant_->autoNumberClause();
}

// The table variant uses the client's general scriptForOptions. Index and constraint options each
// have their own client call.
QString BackendDdlNaming::tableOptionsScript(const QVariantMap &options)
{
    return assistant_->scriptForOptions(options);
}

QString BackendDdlNaming::indexOptionsScript(const QVariantMap &options)
{
    return assistant_->scriptForIndexOptions(options);
}

QString BackendDdlNaming::constraintOptionsScript(const QVariantMap &options)
{
    return assistant_->scriptForConstraintOptions(options);
}

// The table name is passed as given, so callers hand in the already qualified name, for example
// from qualifiedName.
QString BackendDdlNaming::commentSql(const QString &qualifiedTable, const QString &comment)
{
    return assistant_->commentSql(qualifiedTable, comment);
}
