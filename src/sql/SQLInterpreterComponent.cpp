/*
 * Wraps one parser component, or, when built with CompoundTag, stands for a group that has none.
 * It carries the role, clause flags, term position and refers link that the interpreter passes
 * set. Links through refers form chains, which referingTable follows and description prints.
 */
#include "sql/SQLInterpreterComponent.h"

SQLInterpreterComponent::SQLInterpreterComponent(SQLParserComponentPtr parserComponent)
    : parserComponent_(std::move(parserComponent))
{
}

SQLInterpreterComponent::SQLInterpreterComponent(CompoundTag) : compound_(true) {}

SQLInterpreterComponent::~SQLInterpreterComponent() = default;

// Follows refers links until it reaches a component whose role is TableName. A TableAlias
// referring to its table thus yields that table, and a chain that ends anywhere else yields null.
SQLInterpreterComponentPtr SQLInterpreterComponent::referingTable()
{
    if (interpreterComponentType_ == TableName)
        return shared_from_this();
    return refers_ ? refers_->referingTable() : nullptr;
}

// A function-local static: one empty string, built on first use, that can be returned by
// reference.
const QString &SQLInterpreterComponent::noText()
{
    static const QString none;
    return none;
}

// Only some roles have names; any other value prints as UNKNOWN followed by its number.
QString SQLInterpreterComponent::roleName(quint64 role)
{
    switch (role) {
    case Prefix:
        return QStringLiteral("Prefix");
    case None:
        return QStringLiteral("None");
    case Select:
        return QStringLiteral("Select");
    case Where:
        return QStringLiteral("Where");
    case From:
        return QStringLiteral("From");
    case Insert:
        return QStringLiteral("Insert");
    case Update:
        return QStringLiteral("Update");
    case Set:
        return QStringLiteral("Set");
    case Into:
        return QStringLiteral("Into");
    case SchemaName:
        return QStringLiteral("SchemaName");
    case TableName:
        return QStringLiteral("TableName");
    case TableAlias:
        return QStringLiteral("TableAlias");
    case ColumnName:
        return QStringLiteral("ColumnName");
    case ColumnNameAlias:
        return QStringLiteral("ColumnNameAlias");
    case JoinPrefix:
        return QStringLiteral("JoinPrefix");
    case Join:
        return QStringLiteral("Join");
    case On:
        return QStringLiteral("On");
    case FunctionCall:
        return QStringLiteral("FunctionCall");
    default:
        return QStringLiteral("UNKNOWN %1").arg(qint64(role));
    }
}

QString SQLInterpreterComponent::description() const
{
    // Flags print as 0 or 1 in the order select, from, where, group, order. The referred-to
    // component's description is appended, so a whole chain prints.
    QString text =
        QStringLiteral("SQLInterpreterComponent type %1, s=%2 f=%3 w=%4 g=%5 o=%6 termPosition=%7 %8")
            .arg(roleName(interpreterComponentType_))
            .arg(int(inSelectClause_))
            .arg(int(inFromClause_))
            .arg(int(inWhereClause_))
            .arg(int(inGroupBy_))
            .arg(int(inOrderBy_))
            .arg(termPosition_)
            .arg(parserComponent_ ? parserComponent_->description() : QString());
    if (refers_)
        text += QStringLiteral(" (refers %1)").arg(refers_->description());
    return text;
}
