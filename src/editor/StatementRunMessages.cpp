/*
 * Turns a statement's verb and row count into the message shown after it ran, formats a run's
 * timing as seconds cut to hundredths, and passes the check for an error that only reports a stop
 * to BackendOutcome. Every message goes out through SQLEditorTexts' text or format, starting from
 * its English wording.
 */
#include "editor/StatementRunMessages.h"

#include "client/BackendOutcome.h"
#include "editor/SQLEditorTexts.h"

#include <cmath>
#include <utility>

using SQLEditorTexts::format;
using SQLEditorTexts::text;

QString StatementRunMessages::messageForStatement(const QString &statementType, qint32 resultCount)
{
    struct Verb {
        const char *verb;
        const char *none;
        const char *one;
        const char *many;
    };
    static const Verb counted[] = {
        {"INSERT", "No rows inserted", "Successfully inserted 1 row", "Successfully inserted %d rows"},
        {"DELETE", "No rows deleted", "Successfully deleted 1 row", "Successfully deleted %d rows"},
        {"UPDATE", "No rows updated", "Successfully updated 1 row", "Successfully updated %d rows"},
        {"COPY", "No rows copied", "Successfully copied 1 row", "Successfully copied %d rows"},
    };
    static const std::pair<const char *, const char *> uncounted[] = {
        {"DROP", "DROP statement executed successfully"},
        {"CREATE", "CREATE statement executed successfully"},
        {"TRUNCATE", "TRUNCATE statement executed successfully"},
        {"ALTER", "ALTER statement executed successfully"},
        {"COMMIT", "COMMIT statement executed successfully"},
        {"ROLLBACK", "ROLLBACK statement executed successfully"},
    };
    // Verbs without a row count are tried first. Each match is by prefix of the statement type, so
    // "CREATE TABLE" takes the CREATE message.
    for (const auto &[verb, message] : uncounted) {
        if (statementType.startsWith(QLatin1String(verb)))
            return text(message);
    }
    for (const Verb &verb : counted) {
        if (!statementType.startsWith(QLatin1String(verb.verb)))
            continue;
        // A driver that reports no count gives a negative one: no row count to speak of then.
        if (resultCount < 0)
            break;
        if (resultCount == 0)
            return text(verb.none);
        // For an UPDATE with a count of 3 this gives "Successfully updated 3 rows". A type that
        // matches no verb falls through to the general message below.
        return resultCount == 1 ? text(verb.one) : format(verb.many, {QString::number(resultCount)});
    }
    return text("SQL statement executed successfully");
}

QString StatementRunMessages::timingText(double seconds)
{
    // The value is truncated toward zero, not rounded. For 1.239 seconds this gives 123
    // centiseconds, and the three placeholders get 1, 2 and 3, so the text is "1.23 seconds".
    const qint64 centiseconds = qint64(std::trunc(100 * seconds));
    return format("%ld.%ld%ld seconds",
                  {QString::number(centiseconds / 100), QString::number(centiseconds / 10 % 10),
                   QString::number(centiseconds % 10)});
}

bool StatementRunMessages::isStoppedStatementError(const QString &error)
{
    return BackendOutcome::isStopMessage(error);
}
