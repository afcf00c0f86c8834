/*
 * Maps a database type name to a Kind once, in the constructor, and answers every dialect question
 * by checking that Kind. Adding a database therefore means adding a Kind and going through each
 * method. The answers cover which objects may be created, the pieces of a CREATE for stored code
 * and sequences, and the name-case and comment rules read by the ddl pages.
 */
#include "ddl/DdlDialect.h"

#include <QCoreApplication>

namespace
{
const QString function = QStringLiteral("FUNCTION");
const QString procedure = QStringLiteral("PROCEDURE");
} // namespace

DdlDialect::DdlDialect(QString databaseType)
{
    // The comparisons are exact and case-sensitive: "postgresql" or any other unmatched spelling
    // becomes Other.
    if (databaseType == QLatin1String("Oracle"))
        kind_ = Kind::Oracle;
    else if (databaseType == QLatin1String("PostgreSQL"))
        kind_ = Kind::PostgreSQL;
    else if (databaseType == QLatin1String("MySQL"))
        kind_ = Kind::MySQL;
    else if (databaseType == QLatin1String("SQL Server"))
        kind_ = Kind::SqlServer;
    else
        kind_ = Kind::Other;
}

bool DdlDialect::supportCreateNew(const QString &type) const
{
    // SQLite has no stored code, no sequences and no ALTER TABLE ... ADD CONSTRAINT: it is offered only
    // what it has.
    if (kind_ == Kind::Other)
        return type == QLatin1String("TABLE") || type == QLatin1String("INDEX");
    // Every known kind offers tables, indexes, constraints and functions; the remaining object
    // types depend on the kind below.
    if (type == QLatin1String("TABLE") || type == QLatin1String("INDEX") ||
        type == QLatin1String("CONSTRAINT") || type == function)
        return true;
    // PostgreSQL is offered no PROCEDURE; createProcedureStatement writes its stored code as
    // CREATE FUNCTION.
    if (type == procedure)
        return kind_ != Kind::PostgreSQL;
    if (type == QLatin1String("PACKAGE"))
        return kind_ == Kind::Oracle;
    if (type == QLatin1String("SEQUENCE"))
        return kind_ == Kind::Oracle || kind_ == Kind::PostgreSQL;
    return false;
}

bool DdlDialect::requiresBodyForNewProcedure() const
{
    return kind_ == Kind::Oracle;
}

bool DdlDialect::requiresReturnForNewFunction() const
{
    return true;
}

bool DdlDialect::requiresSizeForProcedureParameters() const
{
    return kind_ == Kind::MySQL;
}

bool DdlDialect::requiresUsageBeforeTypeForProcedure() const
{
    return kind_ == Kind::Oracle;
}

bool DdlDialect::supportsUsageBeforeTypeForProcedure() const
{
    return kind_ != Kind::SqlServer;
}

QString DdlDialect::requiresAsOrIsForType(const QString &) const
{
    if (kind_ == Kind::MySQL || kind_ == Kind::Other)
        return {};
    return QStringLiteral("AS");
}

QString DdlDialect::cycleString(const QString &cycle) const
{
    // Only PostgreSQL's spelling differs, turning "NOCYCLE" into "NO CYCLE"; any other value, such
    // as "CYCLE", passes through unchanged.
    if (kind_ == Kind::PostgreSQL && cycle == QLatin1String("NOCYCLE"))
        return QStringLiteral("NO CYCLE");
    return cycle;
}

QString DdlDialect::procedureParameterFormat(const QString &name) const
{
    // Example: the name "id" gives "@id" on SQL Server and "id" everywhere else.
    return kind_ == Kind::SqlServer ? QStringLiteral("@%1").arg(name) : name;
}

QString DdlDialect::procedureParameterUsageSuffix(const QString &usage) const
{
    // Without OUTPUT a SQL Server parameter is input only, and the caller never sees its value.
    if (kind_ == Kind::SqlServer && usage.contains(QLatin1String("OUT"), Qt::CaseInsensitive))
        return QStringLiteral(" OUTPUT");
    return {};
}

QString DdlDialect::procedureReturnString(const QString &objectType, const QString &returnType) const
{
    // Example: return type NUMBER gives "RETURN NUMBER" on Oracle and "RETURNS NUMBER" on the
    // others.
    if (objectType == function)
        return (kind_ == Kind::Oracle ? QStringLiteral("RETURN %1") : QStringLiteral("RETURNS %1"))
            .arg(returnType);
    // A PostgreSQL procedure is created as a function (see createProcedureStatement), so it
    // declares a void return.
    if (objectType == procedure && kind_ == Kind::PostgreSQL)
        return QStringLiteral("RETURNS void ");
    return {};
}

QString DdlDialect::beginForProcedureBody(const QString &objectType) const
{
    // The PostgreSQL body opens a dollar-quoted block that endForProcedureBody closes with
    // "$$LANGUAGE plpgsql;"; the two strings must change together.
    if (kind_ == Kind::PostgreSQL)
        return QStringLiteral("$$\nBEGIN");
    if (kind_ == Kind::SqlServer && objectType == procedure)
        return QStringLiteral("BEGIN\n\tDECLARE @any_variable int;");
    return QStringLiteral("BEGIN");
}

QString DdlDialect::endForProcedureBody(const QString &) const
{
    return kind_ == Kind::PostgreSQL ? QStringLiteral("END;\n$$LANGUAGE plpgsql;") : QStringLiteral("END;");
}

QString DdlDialect::createProcedureStatement(const QString &objectType, const QString &name) const
{
    if (kind_ == Kind::PostgreSQL)
        return QStringLiteral("CREATE FUNCTION %1").arg(name);
    return QStringLiteral("CREATE %1 %2").arg(objectType, name);
}

bool DdlDialect::requiresBracesForEmptyParameterList(const QString &objectType) const
{
    // Oracle writes no parentheses for an empty list, SQL Server writes them only for functions,
    // and the rest always write "()".
    if (kind_ == Kind::Oracle)
        return false;
    if (kind_ == Kind::SqlServer)
        return objectType == function;
    return true;
}

bool DdlDialect::keepsCapitalsOnlyQuoted() const
{
    return kind_ == Kind::PostgreSQL;
}

bool DdlDialect::keepsTableComments() const
{
    return kind_ != Kind::Other;
}

QString DdlDialect::commentRefusal(const QString &comment) const
{
    if (kind_ != Kind::MySQL)
        return {};
    // The server keeps comments in three-byte UTF-8 and stores "?" for a character beyond it, without a
    // warning.
    for (const char32_t character : comment.toUcs4())
        if (character > 0xFFFF)
            return QCoreApplication::translate("ddl", "MySQL and MariaDB store “%1” in a comment as “?”: "
                                                      "remove it to continue.")
                .arg(QString::fromUcs4(&character, 1));
    return {};
}
