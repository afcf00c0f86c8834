#pragma once

#include "bridge/QoJavaObject.h"

#include <QString>
#include <QVariantList>

#include <optional>

// The root's SQL connection ("nl/dalmerik/vorn/VornSqlConnection"), which runs one statement at a
// time. The statement calls come from the execution thread; cancelQuery from the main thread while
// a statement runs. The outcome of a statement is the root's lastOutcome(). Virtual for the fake.
class SqlConnectionClient
{
public:
    explicit SqlConnectionClient(QoJavaObjectPtr connection);
    SqlConnectionClient(const SqlConnectionClient &) = delete;
    SqlConnectionClient &operator=(const SqlConnectionClient &) = delete;
    virtual ~SqlConnectionClient();

    // Whether the text holds anything to run; what it declines is skipped. No answer when the bridge
    // failed: the root's lastOutcome() then says why.
    virtual std::optional<bool> executable(const QString &sql);
    // Runs the text, whose "?" markers take the values in order; true when it produced rows.
    virtual bool executeQuery(const QString &sql, const QVariantList &parameters);
    // Runs a COPY … FROM STDIN with the data lines that follow it in a script, through the driver's copy
    // interface; the rows copied become the result count.
    virtual void copyFromClient(const QString &sql, const QString &data);
    // Rows touched by the last statement that produced none; negative when not reported.
    virtual int resultCount() const;
    // The verb of the last statement in upper case.
    virtual QString statementType() const;
    virtual void cancelQuery();

    // The schema the user works in (the browser's): unqualified names of the statements resolve there.
    // Setting it does not wait for the database; a later connection to the same database keeps it.
    virtual void setCurrentSchema(const QString &schema);
    // The schema unqualified names resolve to in the statements that run next.
    virtual QString currentSchema() const;
    // The schema chosen for this connection's database, also before a reconnect; null when none was.
    virtual QString chosenSchema() const;
    // Whether a backslash escapes the next character in the session's plain string literals now, as the
    // session says. No answer when it could not be asked: the root's lastOutcome() then says why.
    virtual std::optional<bool> literalBackslashEscapes();

protected:
    SqlConnectionClient();

private:
    QoJavaObjectPtr connection_;
};
