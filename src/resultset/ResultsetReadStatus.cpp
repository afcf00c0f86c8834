/*
 * Writes the final connection status of the grid's reads, refreshes and rollbacks through the
 * status manager, adding an alert titled "Database error" or "Statement not run again" where a
 * read or refresh failed. readEnded sorts an outcome into Read, Failed or RestLetGo for the
 * paging's completion handlers; the other functions only set texts.
 */
#include "resultset/ResultsetReadStatus.h"

#include "client/VornResultset.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QLocale>

namespace
{
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// Puts the message on the line below the sentence.
QString joined(const QString &sentence, const QString &message)
{
    return QStringLiteral("%1\n%2").arg(sentence, message);
}

} // namespace

void ResultsetReadStatus::preloadEnded(StatusManager &status, const BackendOutcome &outcome,
                                       const QString &tableName)
{
    if (outcome) {
        status.setConnectionStatus(
            tableName.isNull() ? text("resultset", "Resultset loaded successfully")
                               : text("resultset", "%1, Resultset loaded successfully").arg(tableName));
        return;
    }
    status.runErrorWithTitle(
        text("resultset", "Database error"),
        joined(text("resultset", "A database error occurred while reading from the resultset."),
               outcome.errorMessage));
    status.setConnectionStatus(text("resultset", "Error loading resultset"), outcome.errorMessage);
}

ResultsetReadStatus::ReadEnd ResultsetReadStatus::readEnded(StatusManager &status,
                                                            const VornResultset &resultset,
                                                            const BackendOutcome &outcome,
                                                            const QString &tableName)
{
    // A failed outcome whose result's rest is Gone is not a failure: the load-failed flag stays
    // unset and only the let-go status is shown.
    if (!outcome && resultset.unreadRest() == VornResultset::UnreadRest::Gone) {
        restLetGo(status, resultset.rowCount());
        return ReadEnd::RestLetGo;
    }
    // The rows that came stay; the count must not pass for the whole result.
    if (!outcome)
        status.setResultsetLoadFailed(true);
    preloadEnded(status, outcome, tableName);
    // Failed is returned only for an outcome that tests false with the rest not Gone.
    return outcome ? ReadEnd::Read : ReadEnd::Failed;
}

void ResultsetReadStatus::restLetGo(StatusManager &status, qint64 rowsRead)
{
    status.setConnectionStatus(restLetGoText(rowsRead));
}

QString ResultsetReadStatus::restLetGoText(qint64 rowsRead)
{
    // The count is formatted by the current locale, so 12345 reads "12,345" in English.
    return text("resultset", "Result cursor closed: %1 rows read; the rest was let go to end its "
                             "transaction. Execute the statement again to read it.")
        .arg(QLocale().toString(rowsRead));
}

void ResultsetReadStatus::refreshEnded(StatusManager &status, const BackendOutcome &outcome,
                                       const QString &doneStatus)
{
    if (outcome) {
        // An empty doneStatus, null or not, falls back to the default success text.
        status.setConnectionStatus(doneStatus.isEmpty() ? text("browser", "Resultset loaded successfully")
                                                        : doneStatus);
        return;
    }
    status.runErrorWithTitle(
        text("browser", "Database error"),
        joined(text("browser", "A database error occurred while trying to reload the resultset."),
               outcome.errorMessage));
    status.setConnectionStatus(text("browser", "Error refreshing resultset"), outcome.errorMessage);
}

void ResultsetReadStatus::refreshRefusedWrite(StatusManager &status, const QString &message)
{
    // The database's own words follow the explanation on the next line.
    status.runErrorWithTitle(
        text("browser", "Statement not run again"),
        joined(text("browser",
                    "Running the statement again would do again what it does (write, keep a lock, take a "
                    "sequence's value), so its rows were not read again: the rows shown stay as they were. "
                    "Execute the statement to run it again."),
               message));
    status.setConnectionStatus(text("browser", "Refresh refused: the statement would run again"), message);
}

void ResultsetReadStatus::viewKeptAfterRollback(StatusManager &status)
{
    status.setConnectionStatus(
        text("connection", "Successfully rolled back changes from the database. The view's rows were read "
                           "before the rollback and were not read again: refresh to read them."));
}

QString ResultsetReadStatus::viewRowsStaleAfterRollback()
{
    // Only returns the text; the caller decides where it is shown.
    return text("resultset", "These rows were read before the rollback and may no longer be what the view "
                             "shows. Refresh to read them again.");
}
