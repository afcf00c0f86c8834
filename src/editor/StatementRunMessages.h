#pragma once

#include <QString>

// What a run of statements tells the user about a statement that ran: its message by verb and row
// count, the run's timing, and whether an error only says the statement was stopped.
class StatementRunMessages
{
public:
    // The message of a statement that produced no rows, by its verb and row count.
    static QString messageForStatement(const QString &statementType, qint32 resultCount);
    // "%ld.%ld%ld seconds", cut (not rounded) to hundredths.
    static QString timingText(double seconds);
    // Whether a statement's error says it was stopped by a cancel.
    static bool isStoppedStatementError(const QString &error);
};
