#pragma once

#include "client/BackendOutcome.h"

class VornResultset;

#include <QString>

class StatusManager;

// The final status of the grid's reads and, when one failed, the alert that says why. Any thread.
namespace ResultsetReadStatus
{
// A preload, or a read to the end, of the result of the table named (null: of a statement).
void preloadEnded(StatusManager &status, const BackendOutcome &outcome, const QString &tableName);
// How a read of the grid's rows ended.
enum class ReadEnd { Failed, Read, RestLetGo };
// A read of the grid's rows of the result (of the table named; null: of a statement) ended: says how. One
// refused once every row its closed cursor read is taken is no failure, as its rest was let go on purpose
// (restLetGo). Worker thread.
ReadEnd readEnded(StatusManager &status, const VornResultset &resultset, const BackendOutcome &outcome,
                  const QString &tableName);
// The rest of the result was let go when its cursor closed to end its transaction: the final status.
void restLetGo(StatusManager &status, qint64 rowsRead);
// The words for a cursor closed without the rest of its rows, after the rows read.
QString restLetGoText(qint64 rowsRead);
// A refresh; on success the final status is the one given, or the usual one.
void refreshEnded(StatusManager &status, const BackendOutcome &outcome, const QString &doneStatus);
// A refresh the database refused, as the statement wrote when it ran again (its words given): the rows
// shown stay, and the statement is not run again.
void refreshRefusedWrite(StatusManager &status, const QString &message);
// A rollback that left a view's rows as read before it: the final status.
void viewKeptAfterRollback(StatusManager &status);
// What the grid of such a view says about its rows until they are read again.
QString viewRowsStaleAfterRollback();
} // namespace ResultsetReadStatus
