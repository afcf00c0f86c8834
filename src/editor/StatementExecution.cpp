#include "editor/StatementExecution.h"

#include "client/SqlConnectionClient.h"
#include "connection/ConnectedController.h"
#include "editor/EditorLog.h"
#include "editor/SQLEditorTexts.h"
#include "editor/StatementRunMessages.h"
#include "platform/MainThread.h"
#include "status/StatusManager.h"
#include "status/TransactionStatusTexts.h"

#include <atomic>
#include <chrono>

using SQLEditorTexts::format;
using SQLEditorTexts::text;

namespace
{

const QString threadName = QStringLiteral("SQLEditorController._executeQueriesThread");

QString number(qint64 value)
{
    return QString::number(value);
}

QString withTiming(const QString &message, const QString &timing)
{
    return format("%@\n\nTiming: %@", {message, timing});
}

// RENAME (MySQL's RENAME TABLE) changes the schema as ALTER does; TRUNCATE only empties a table.
bool isDataDefinition(const QString &statementType)
{
    return statementType.startsWith(QLatin1String("DROP")) ||
           statementType.startsWith(QLatin1String("CREATE")) ||
           statementType.startsWith(QLatin1String("ALTER")) ||
           statementType.startsWith(QLatin1String("RENAME"));
}

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// What the part and its runs share. owner is read and cleared on the main thread only: what a run
// posts for a part that is gone is dropped.
struct StatementExecution::Shared {
    StatementExecution *owner = nullptr;
    std::atomic<bool> isExecuting{false};
    std::atomic<bool> isCanceling{false};
    std::atomic<bool> ddlDirtyFlag{false};

    // Queued on the main thread without waiting.
    static void post(const std::shared_ptr<Shared> &shared, std::function<void(StatementExecution &)> work)
    {
        MainThread::post([shared, work = std::move(work)] {
            if (shared->owner)
                work(*shared->owner);
        });
    }
};

// One run: on the worker the statements in order until one fails or a cancel stops the run; its
// outcome then goes to the main thread.
class StatementExecution::Run
{
public:
    Run(StatementExecution &execution, SQLStatementList statements, QVariantMap values,
        std::unique_ptr<SQLSessionEscaping> escaping)
        : shared_(execution.shared_), root_(execution.connection_.vornRoot()),
          statusManager_(execution.connection_.statusManager()), clock_(execution.clock_),
          statements_(std::move(statements)), values_(std::move(values)), escaping_(std::move(escaping))
    {
    }

    // Worker thread.
    void run(const WorkerControl &control)
    {
        control_ = control;
        start_ = clock_();
        connection_ = root_->sqlConnection();
        if (connection_)
            runStatements();
        else
            fail(root_->lastOutcome().errorMessage);
        end();
    }

    // Worker thread: a bridge failure that escaped the clients ends the run with its reason.
    void runFailed(const QString &reason)
    {
        fail(reason);
        end();
    }

    // Main thread, after the run.
    const Outcome &outcome() const { return outcome_; }

private:
    qint64 count() const { return statements_.size(); }
    bool canceled() const { return control_.isCanceled(); }

    void runStatements()
    {
        // A client command that cannot be carried out stops the script before any of it is sent.
        if (const QString refusal = refusalFrom(0); !refusal.isNull()) {
            fail(refusal);
            return;
        }
        statements_ = skipClientGuards(statements_);
        statusManager_->setActiveConnectionStatus(
            count() == 1 ? text("Executing SQL Statement")
                         : format("Executing %ld SQL Statements", {number(count())}));
        for (done_ = 0; done_ < count();) {
            const qint64 n = count();
            if (done_ > 0)
                statusManager_->setActiveConnectionStatus(
                    format("Executing SQL statement %ld of %ld", {number(done_ + 1), number(n)}));
            const SQLStatements::Request request = SQLStatements::request(statements_.at(done_), values_);
            lastSource_ = request.source;
            statusManager_->setActiveConnectionStatusAdditionalDetails(request.query);
            if (!runQuery(request)) {
                failed_ = true;
                outcome_.failedStatement = statements_.at(done_);
                return;
            }
            if (done_ < n - 1)
                statusManager_->setActiveConnectionStatusAdditionalDetails(message_);
            const SQLParserComponentList statement = statements_.at(done_);
            Shared::post(shared_, [statement](StatementExecution &owner) { owner.executed_(statement); });
            if (!followSessionEscaping(statement))
                return;
            if (canceled() && done_ < count() - 1)
                return;
            ++done_;
        }
    }

    // After a statement that may have changed how the session reads a backslash in string literals,
    // the session is asked, and the statements after it are read again where it reads them otherwise.
    // False when the statements read anew cannot run.
    bool followSessionEscaping(const SQLParserComponentList &statement)
    {
        if (!escaping_ || !escaping_->mayChange(statement))
            return true;
        const std::optional<bool> escapes = connection_->literalBackslashEscapes();
        if (escapes && root_->lastOutcome()) {
            outcome_.literalBackslashEscapes = *escapes;
            if (const auto rest = escaping_->componentsAfter(statement, *escapes))
                statements_ = statements_.mid(0, done_ + 1) + skipClientGuards(SQLStatements::split(*rest));
        }
        if (const QString refusal = refusalFrom(done_ + 1); !refusal.isNull()) {
            fail(refusal);
            return false;
        }
        return true;
    }

    // Why the statements from the one at `from` up to the next that may change the session's escaping
    // cannot run; those after it are read anew once it ran.
    QString refusalFrom(qint64 from) const
    {
        SQLStatementList ahead;
        for (qint64 k = from; k < count(); ++k) {
            ahead.append(statements_.at(k));
            if (escaping_ && escaping_->mayChange(statements_.at(k)))
                break;
        }
        return SQLStatements::clientCommandRefusal(ahead);
    }

    // Lines that only guard the command-line client's run (\restrict) or only change how it shows
    // results (\d, \pset) change nothing in the database.
    SQLStatementList skipClientGuards(const SQLStatementList &statements)
    {
        SQLStatementList kept;
        for (const SQLParserComponentList &statement : statements) {
            const SQLStatements::ClientCommand kind = SQLStatements::clientCommandKind(statement);
            if (!SQLStatements::isSkippableClientCommand(statement)) {
                kept.append(statement);
                continue;
            }
            const QString line = statement.first()->string().trimmed();
            statusManager_->setActiveConnectionStatusAdditionalDetails(
                kind == SQLStatements::ClientCommand::Guard
                    ? format("Skipped the line \"%@\": it guards only the database's command-line client.",
                             {line})
                    : format("Skipped the line \"%@\": it only changes what the database's command-line "
                             "client shows.",
                             {line}));
        }
        return kept;
    }

    // One statement; replaces the message and the result-set flag, answers success.
    bool runQuery(const SQLStatements::Request &request)
    {
        if (const QString refusal = SQLStatements::unsendableTextReason(request); !refusal.isNull()) {
            fail(refusal);
            return false;
        }
        const std::optional<bool> executable = connection_->executable(request.query);
        if (!executable) {
            fail(root_->lastOutcome().errorMessage);
            return false;
        }
        if (!*executable) {
            message_ = QStringLiteral("");
            statusManager_->setConnectionStatus(message_);
            return true;
        }
        bool producedRows = false;
        if (request.copyData)
            connection_->copyFromClient(request.query, *request.copyData);
        else
            producedRows = connection_->executeQuery(request.query, request.queryParameters);
        hasResultset_ = false;
        if (const BackendOutcome outcome = root_->lastOutcome(); !outcome) {
            fail(outcome.errorMessage);
            return false;
        }
        hasResultset_ = producedRows;
        message_ = text("SQL statement executed successfully");
        if (!producedRows) {
            const QString type = connection_->statementType();
            message_ = StatementRunMessages::messageForStatement(type, connection_->resultCount());
            if (isDataDefinition(type))
                shared_->ddlDirtyFlag = true;
        }
        return true;
    }

    void fail(const QString &error)
    {
        failed_ = true;
        shared_->isExecuting = false;
        // The user stopped the statement: that is no error to alert about, nor a success to mark.
        if (StatementRunMessages::isStoppedStatementError(error)) {
            message_ = text("Stopped execution of SQL statement");
            statusManager_->setStoppedConnectionStatus(message_, StatusManager::SqlEditor);
            return;
        }
        outcome_.databaseError = error;
        message_ = format("%@\n\n%@", {text("An error occurred while executing the SQL statement."), error});
        const QString title = text("Error executing SQL Statement");
        statusManager_->setConnectionStatus(TransactionStatusTexts::failedStatementStatus(*root_, title),
                                            error, StatusManager::SqlEditor);
        statusManager_->runErrorWithTitle(title, message_);
    }

    // The final status and the outcome to deliver; the run no longer counts as executing.
    void end()
    {
        const double elapsed = clock_() - start_;
        const QString timing = StatementRunMessages::timingText(elapsed);
        const qint64 n = count();
        if (failed_) {
            outcome_.result = withTiming(message_, timing);
        } else if (canceled() && done_ != n) {
            const QString status =
                format("Cancelled execution after %ld of %ld SQL statements", {number(done_ + 1), number(n)});
            statusManager_->setConnectionStatus(status, QString(), StatusManager::SqlEditor);
            outcome_.result = withTiming(status, timing);
        } else if (hasResultset_) {
            statusManager_->setConnectionStatus(message_, QString(), StatusManager::SqlEditor);
            outcome_.loaded = LoadedResultInfo{elapsed, lastSource_};
        } else if (n != 1) {
            const QString status = format("Successfully executed %ld SQL statements", {number(n)});
            statusManager_->setConnectionStatus(status, QString(), StatusManager::SqlEditor);
            outcome_.result = withTiming(status, timing);
        } else {
            statusManager_->setConnectionStatus(message_, QString(), StatusManager::SqlEditor);
            outcome_.result = withTiming(message_, timing);
        }
        shared_->isCanceling = false;
        shared_->isExecuting = false;
    }

    std::shared_ptr<Shared> shared_;
    VornRootClientPtr root_;
    std::shared_ptr<SqlConnectionClient> connection_;
    std::shared_ptr<StatusManager> statusManager_;
    std::function<double()> clock_;
    SQLStatementList statements_;
    QVariantMap values_;
    std::unique_ptr<SQLSessionEscaping> escaping_;
    WorkerControl control_{nullptr};
    double start_ = 0;
    qint64 done_ = 0;
    bool failed_ = false;
    bool hasResultset_ = false;
    QString message_;
    QString lastSource_;
    Outcome outcome_;
};

StatementExecution::StatementExecution(ConnectedController &connection, Executed executed, Finished finished)
    : connection_(connection), executed_(std::move(executed)), finished_(std::move(finished)),
      shared_(std::make_shared<Shared>()), clock_(steadySeconds)
{
    shared_->owner = this;
}

StatementExecution::~StatementExecution()
{
    shared_->owner = nullptr;
}

bool StatementExecution::isExecuting() const
{
    return shared_->isExecuting;
}

bool StatementExecution::isCanceling() const
{
    return shared_->isCanceling;
}

bool StatementExecution::ddlDirtyFlag() const
{
    return shared_->ddlDirtyFlag;
}

void StatementExecution::setDdlDirtyFlag(bool dirty)
{
    shared_->ddlDirtyFlag = dirty;
}

void StatementExecution::start(RootLease lease, SQLStatementList statements, QVariantMap values,
                               std::unique_ptr<SQLSessionEscaping> escaping)
{
    Q_ASSERT_X(connection_.statusManager(), "StatementExecution",
               "A run needs the document's status manager");
    auto run = std::make_shared<Run>(*this, std::move(statements), std::move(values), std::move(escaping));
    // Set before the worker starts, and the runner opens the lane's cancel before it returns: a
    // cancel that comes before the first statement is not lost.
    shared_->isExecuting = true;
    shared_->isCanceling = false;
    ++runNumber_;
    // The run holds the document's parts; the runner lets go of it on the main thread, where the
    // status manager's timers and log live, also when the document closed meanwhile.
    connection_.runReserved(
        std::move(lease), BackgroundTask(threadName).onLane(lane_),
        [run](const WorkerControl &control) { run->run(control); },
        [this, run] { finished_(run->outcome()); }, [run](const QString &reason) { run->runFailed(reason); });
}

void StatementExecution::cancel()
{
    if (!connection_.vornRoot()->hasConnection()) {
        qCDebug(lcEditor) << "Stop asked for without a connection: nothing to stop";
        return;
    }
    if (shared_->isCanceling) {
        qCDebug(lcEditor) << "Stop asked for again: the cancel goes out once more";
        repeatCancel();
        return;
    }
    qCDebug(lcEditor) << "Stop asked for: cancelling the run and its running statement";
    shared_->isCanceling = true;
    firstStopAt_ = clock_();
    lane_->cancel();
    if (const std::shared_ptr<SqlConnectionClient> connection = connection_.vornRoot()->sqlConnection())
        connection->cancelQuery();
    qCDebug(lcEditor) << "Cancel of the running statement sent to the database";
}

// A further Stop of the same run: soon after the first the cancel goes out again; once the server has
// left it unanswered for a while (a stalled network), the user may drop the connection instead.
void StatementExecution::repeatCancel()
{
    if (!shared_->isExecuting)
        return;
    if (clock_() - firstStopAt_ < unansweredStopSeconds) {
        if (const std::shared_ptr<SqlConnectionClient> connection = connection_.vornRoot()->sqlConnection())
            connection->cancelQuery();
        return;
    }
    const std::weak_ptr<Shared> shared = shared_;
    const quint64 run = runNumber_;
    connection_.statusManager()->runErrorWithTitle(
        text("The database does not answer"),
        text("The database has not answered the request to stop the statement. Drop the connection to end "
             "the statement now? You can reconnect afterwards."),
        text("Drop Connection"), text("Keep Waiting"), QString(), [shared, run](int returnCode) {
            const std::shared_ptr<Shared> alive = shared.lock();
            // The answer may come after the statement ended by itself, or during a later run.
            if (returnCode == 1 && alive && alive->owner && alive->isExecuting &&
                alive->owner->runNumber_ == run)
                alive->owner->connection_.vornRoot()->dropConnection();
        });
}
