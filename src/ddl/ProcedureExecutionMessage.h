#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What a successful run of stored code says: a title naming what ran and a text listing the return
// value and the out values.
struct ProcedureExecutionKind {
    bool isFunction = false;
    bool isProcedure = false;
    bool isPackageFunction = false;
    bool isPackageProcedure = false;
    QString name;
    // The package member that ran.
    QString member;
};

struct ProcedureOutput {
    // resultKey for the function's value.
    QString name;
    QString value;
};

namespace ProcedureExecutionMessage
{

inline const QString resultKey = QStringLiteral("ProcedureEditorControllerFunctionResultKey");

// Empty when the kind names nothing that ran.
QString title(const ProcedureExecutionKind &kind);
QString text(const ProcedureExecutionKind &kind, const QList<ProcedureOutput> &outputs);
// One result of rows a routine returned, every column: the names, then a line per row, tab between the
// values (null ones as "null"), and a last line when more rows followed than were read.
QString rowsText(const QStringList &columns, const QList<QVariantList> &rows, bool more);

} // namespace ProcedureExecutionMessage
