#pragma once

#include "client/BackgroundRunner.h"
#include "editor/SQLEditorControllerDelegate.h"
#include "editor/SQLStatements.h"
#include "sql/SQLSessionEscaping.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ConnectedController;

// Runs a list of statements one after another on the background runner under the root's lease, and
// stops them. Progress goes to the connection's status manager; each statement that ran and the
// run's outcome come back on the main thread, while this part lives. A Stop cancels the statement at
// the server; one the server leaves unanswered for unansweredStopSeconds lets a further Stop offer to
// drop the connection. Public operations belong to the main thread.
class StatementExecution
{
public:
    // How a run ended: the rows of its last statement, or else its message with the timing; and the
    // statement that failed with the database's words about it, when one did.
    struct Outcome {
        std::optional<LoadedResultInfo> loaded;
        QString result;
        SQLParserComponentList failedStatement;
        QString databaseError;
        // Whether a backslash escapes in the session's string literals, when a statement of the run may
        // have changed it and the session was asked.
        std::optional<bool> literalBackslashEscapes;
    };
    using Executed = std::function<void(const SQLParserComponentList &statement)>;
    using Finished = std::function<void(const Outcome &outcome)>;

    StatementExecution(ConnectedController &connection, Executed executed, Finished finished);
    ~StatementExecution();

    // Runs the statements with the parameter values (upper-case name to value) under the lease; escaping
    // reads the rest of the script again where a statement changed how the session reads literals.
    void start(RootLease lease, SQLStatementList statements, QVariantMap values,
               std::unique_ptr<SQLSessionEscaping> escaping);
    bool isExecuting() const;
    bool isCanceling() const;
    // Set once a statement changed the schema; the owner clears it.
    bool ddlDirtyFlag() const;
    void setDdlDirtyFlag(bool dirty);
    // Stops the run (nothing without a connection); a further Stop of the same run sends the cancel again or
    // offers to drop the connection.
    void cancel();
    static constexpr double unansweredStopSeconds = 5;

    // Seconds on a steady clock for the timing of a run and the wait for a Stop.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

private:
    struct Shared;
    class Run;

    void repeatCancel();

    ConnectedController &connection_;
    Executed executed_;
    Finished finished_;
    std::shared_ptr<Shared> shared_;
    // Carries a cancel to the run's worker, also one asked before its first statement.
    std::shared_ptr<BackgroundLane> lane_ = std::make_shared<BackgroundLane>();
    std::function<double()> clock_;
    // Main thread: which run a Stop belongs to, and when its first Stop came.
    quint64 runNumber_ = 0;
    double firstStopAt_ = 0;
};
