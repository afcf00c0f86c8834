/*
 * Stands in for the backend clients of one document: FakeVornRootClient hands out a fake SQL
 * connection, browser, analyser, recycle bin, procedure and importer, whose answers come from
 * public fields and setters and whose calls are counted or recorded for tests to read back. The
 * root, connection, analyser and recycle bin share one FakeLastAction, so whichever of them acted
 * last decides what lastActionSuccessful and lastErrorMessage report. The connection answers from
 * a script keyed by exact statement text. Waiting statements, held recycle-bin calls and held
 * validations park on a condition variable until a test releases them from another thread, and
 * waiting flags or recorded calls show when a call has parked.
 */
#pragma once

// The one fake of the backend clients: a document's root, its SQL connection, its browser and its
// importer, with plain fields for what the tests set and scripts for statements. Any thread may call it.
#include "client/SqlConnectionClient.h"
#include "client/VornAnalyserClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornImporterClient.h"
#include "client/VornProcedureClient.h"
#include "client/VornRecyclebinClient.h"
#include "client/VornRootClient.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The outcome of the last action, shared by the fake root and its connection like the backend's
// lastActionSuccessful / lastErrorMessage.
struct FakeLastAction {
    // Guards error because the fakes sharing this object may record outcomes on one thread while a
    // test reads them on another.
    mutable std::mutex mutex;
    QString error; // null: the last action succeeded

    // Overwrites whatever the previous action left, so a null message marks the newest action as
    // succeeded even after an earlier failure.
    void set(const QString &message)
    {
        std::lock_guard lock(mutex);
        error = message;
    }
    // Returns a copy taken under the lock; readers test it with isNull(), so an empty but non-null
    // message still counts as a failure.
    QString get() const
    {
        std::lock_guard lock(mutex);
        return error;
    }
};

// What the fake connection does with one statement text.
struct FakeStatement {
    // Only executable() reports this flag; executeQuery runs the statement whatever it says.
    bool executable = true;
    // planned() sets it only for unscripted texts, and none of the factories below sets it, so a
    // scripted statement makes executeQuery return true only when a test sets this field itself.
    bool producesRows = false;
    // Null means statementType() reports the text's first space-separated word in upper case, e.g.
    // "update t set a = 1" gives "UPDATE".
    QString type;
    qint32 count = 1;
    QString error; // set: the statement fails with it
    bool waitsForCancel = false;
    // Read only together with waitsForCancel: true records "CANCELLED" as the last error, false
    // records the statement's own error, null by default, once the cancel arrives.
    bool abortsOnCancel = true;

    // Still executable with count 1; executing it writes error into the shared last action, so
    // executeQuery returns false.
    static FakeStatement failing(const QString &error)
    {
        FakeStatement statement;
        statement.error = error;
        return statement;
    }
    // E.g. counting(0) runs without error and makes resultCount() answer 0.
    static FakeStatement counting(qint32 count)
    {
        FakeStatement statement;
        statement.count = count;
        return statement;
    }
    // executable() answers false, yet executing it anyway still succeeds with count 1.
    static FakeStatement declined()
    {
        FakeStatement statement;
        statement.executable = false;
        return statement;
    }
    // Blocks until cancelled; then fails as stopped, or completes.
    static FakeStatement waiting(bool aborts, qint32 count = 1)
    {
        FakeStatement statement = counting(count);
        statement.waitsForCancel = true;
        statement.abortsOnCancel = aborts;
        return statement;
    }
};

// Records every execution with its parameters in order; resultCount and statementType describe the
// last statement executed.
class FakeSqlConnectionClient : public SqlConnectionClient
{
public:
    explicit FakeSqlConnectionClient(std::shared_ptr<FakeLastAction> lastAction)
        : lastAction_(std::move(lastAction))
    {
    }

    // Reads the plan, so any unscripted text is executable.
    std::optional<bool> executable(const QString &sql) override { return planned(sql).executable; }
    bool executeQuery(const QString &sql, const QVariantList &parameters) override
    {
        // Taken before locking because planned() locks mutex_ itself, and locking a std::mutex
        // twice on one thread deadlocks.
        const FakeStatement statement = planned(sql);
        {
            std::unique_lock lock(mutex_);
            // Recorded before any wait, so sent() already shows a waiting statement while it is
            // still blocked.
            sent_.append({sql, parameters});
            if (statement.waitsForCancel) {
                // Lets waitingForCancel() tell a test that the call has parked before it cancels;
                // the wait releases mutex_ so cancelQuery can take it.
                waiting_ = true;
                // cancelled_ is never cleared, so after one cancelQuery every later waiting
                // statement passes straight through.
                changed_.wait(lock, [&] { return cancelled_; });
                waiting_ = false;
            }
            // A statement that does not wait ignores any cancel.
            const bool aborted = statement.waitsForCancel && statement.abortsOnCancel;
            type_ = statement.type.isNull() ? sql.section(' ', 0, 0).toUpper() : statement.type;
            count_ = statement.count;
            // Every execution overwrites the shared outcome, so the root reports this statement's
            // result until another fake acts.
            lastAction_->set(aborted ? QStringLiteral("CANCELLED") : statement.error);
        }
        // True needs success and producesRows both: an unscripted "SELECT 1" returns true, an
        // unscripted "UPDATE t SET a = 1" returns false.
        return lastAction_->get().isNull() && statement.producesRows;
    }
    int resultCount() const override
    {
        std::lock_guard lock(mutex_);
        // -1 until the first statement has run.
        return count_;
    }
    QString statementType() const override
    {
        std::lock_guard lock(mutex_);
        return type_;
    }
    // Wakes every parked execution; called before a waiting statement starts, it lets that
    // statement finish without blocking.
    void cancelQuery() override
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }

    // Replaces any earlier plan for the same text; the key is the whole string, so a change of
    // case or spacing makes another text.
    void plan(const QString &sql, FakeStatement statement)
    {
        std::lock_guard lock(mutex_);
        script_.insert(sql, statement);
    }
    QList<std::pair<QString, QVariantList>> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // In execution order, duplicates kept.
    QStringList sentTexts() const
    {
        QStringList texts;
        for (const auto &[text, parameters] : sent())
            texts << text;
        return texts;
    }
    bool waitingForCancel() const
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    // A text without a script runs; a SELECT produces rows.
    FakeStatement planned(const QString &sql) const
    {
        std::lock_guard lock(mutex_);
        // For an unscripted text QHash::value yields a default FakeStatement: executable, count 1,
        // no error.
        FakeStatement statement = script_.value(sql);
        // The prefix check is case-sensitive, so an unscripted "select 1" runs but produces no
        // rows.
        if (!script_.contains(sql) && sql.startsWith(QLatin1String("SELECT")))
            statement.producesRows = true;
        return statement;
    }

    // Shared with the root, so each execution changes what the root reports.
    std::shared_ptr<FakeLastAction> lastAction_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QHash<QString, FakeStatement> script_;
    QList<std::pair<QString, QVariantList>> sent_;
    bool waiting_ = false;
    bool cancelled_ = false;
    QString type_;
    qint32 count_ = -1;
};

// Answers come from public fields a test writes; only stoppable and stops are atomic, the rest are
// plain and unguarded.
class FakeVornBrowserClient : public VornBrowserClient
{
public:
    QString selectedSchema() const override { return schemaName; }
    bool canRefresh() const override { return true; }
    void refresh() override {}
    // Object rows are shown exactly when objectName is non-empty.
    bool showsObjectRows() const override { return !objectName.isEmpty(); }
    QString name() const override { return objectName; }
    QString schema() const override { return schemaName; }
    QString type() const override { return objectType; }
    QString filter() const override { return freeFilter; }
    QList<VornSort> sort() const override { return sorts; }
    QVariantList quickFilterColumnInfo() const override { return {}; }
    QVariantList quickFilterColumns() const override { return {}; }
    QVariantList quickFilterOperators() const override { return {}; }
    // No values at all, which differs from an empty list.
    std::optional<QVariantList> quickFilterValues() const override { return std::nullopt; }

    bool canStopStoppableStatement() const override { return stoppable; }
    // Only counts; stoppable stays as the test set it, so canStopStoppableStatement keeps
    // answering true until the test clears it.
    void stopStoppableStatement() override { ++stops; }
    std::atomic<bool> stoppable{false};
    std::atomic<int> stops{0};

    QString schemaName;
    QString objectName;
    QString objectType;
    QString freeFilter;
    QList<VornSort> sorts;

    // The info column's descriptions: what describe answers (null by default), and how often it was asked.
    VornInfoClientPtr elementDescription(const QString &schema, const QString &type,
                                         const QString &name) override
    {
        // Counted on every call, also when describe is unset; a plain int, not atomic.
        ++descriptionsAsked;
        return describe ? describe(schema, type, name) : nullptr;
    }
    VornInfoClientPtr elementDescriptionForReferringElement(const QString &schema, const QString &type,
                                                            const QString &name) override
    {
        // Unlike elementDescription, this and the session hook are not counted.
        return describeReferred ? describeReferred(schema, type, name) : nullptr;
    }
    VornInfoClientPtr elementDescriptionForSessionInfo() override
    {
        return describeSession ? describeSession() : nullptr;
    }
    // Set by a test to build the answer for a schema, type and name; left empty, the fake answers
    // nullptr.
    std::function<VornInfoClientPtr(const QString &, const QString &, const QString &)> describe;
    std::function<VornInfoClientPtr()> describeSession;
    std::function<VornInfoClientPtr(const QString &, const QString &, const QString &)> describeReferred;
    int descriptionsAsked = 0;
};

// Plans as a test sets them; each call records the outcome the test planned.
class FakeVornAnalyserClient : public VornAnalyserClient
{
public:
    explicit FakeVornAnalyserClient(std::shared_ptr<FakeLastAction> lastAction)
        : lastAction_(std::move(lastAction))
    {
    }

    bool planTableAvailable() override
    {
        // Counted on each question; the answer is hasPlanTable, true by default.
        ++planTableQuestions;
        return hasPlanTable;
    }
    QVariantMap getPlanTable(const QString &sql, const QVariantList &parameters) override
    {
        std::lock_guard lock(mutex_);
        // analysed and analysedParameters gain one entry each per call, so their indexes match.
        analysed.append(sql);
        analysedParameters.append(QVariant(parameters));
        lastAction_->set(error);
        // A set error also empties the result instead of returning plan.
        return error.isNull() ? plan : QVariantMap();
    }
    QString query() const override
    {
        std::lock_guard lock(mutex_);
        // Before any analysis the index is -1, which QList::value answers with a default, so the
        // result is a null QString.
        return analysed.value(analysed.size() - 1);
    }
    void createPlanTable(const QString &userName, const QString &password, const QString &server,
                         const QString &port, const QString &database) override
    {
        std::lock_guard lock(mutex_);
        // Five strings per call in parameter order, password included.
        created.append({userName, password, server, port, database});
        // hasPlanTable is left alone, so planTableAvailable gives the same answer after creation.
        lastAction_->set(error);
    }

    std::atomic<bool> hasPlanTable{true};
    std::atomic<int> planTableQuestions{0};
    QVariantMap plan;
    QString error;
    QStringList analysed;
    // The values of each explain, as a list.
    QVariantList analysedParameters;
    QList<QStringList> created;

private:
    std::shared_ptr<FakeLastAction> lastAction_;
    mutable std::mutex mutex_;
};

// Stored code held in memory: the source as stored and as edited, and the kind of object.
class FakeVornProcedureClient : public VornProcedureClient
{
public:
    QString name() const override { return objectName; }
    bool supportSourceEdit() const override { return true; }
    QString getSource() const override { return source; }
    QString getBodySource() const override { return body; }
    void updateSource(const QString &text) override { source = text; }
    void updateBodySource(const QString &text) override { body = text; }
    // Dirty while either text differs from its stored copy: storedSource "a" and source "b" stay
    // dirty until revert() or a new storedSource.
    bool sourceIsDirty() const override { return source != storedSource || body != storedBody; }
    // Leaves the stored copies as they were, so the fake is still dirty after a commit.
    void commitSource() override {}
    void revert() override
    {
        source = storedSource;
        body = storedBody;
    }
    QVariantList getWarnings() const override { return warnings; }
    bool isFunction() const override { return false; }
    bool isProcedure() const override { return false; }
    // The kind is fixed: a package, and none of the other kinds.
    bool isPackage() const override { return true; }
    bool isPackageFunction() const override { return false; }
    bool isPackageProcedure() const override { return false; }
    QStringList getPackageProcedures() const override { return {}; }
    QString getSelectedPackageProcedure() const override { return {}; }
    void setSelectedPackageProcedure(const QString &) override {}
    QVariantList inputOutputColumns() const override { return {}; }
    bool isInputColumn(int) const override { return false; }
    bool isOutputColumn(int) const override { return false; }
    bool isReturnColumn(int) const override { return false; }
    void setValueForColumn(int, const QVariant &) override {}
    // Execution does nothing, and running and cancelling always answer false.
    void doExecute() override {}
    QVariant value(int) const override { return {}; }
    QVariantList returnedResults() const override { return {}; }
    bool running() const override { return false; }
    bool cancelling() const override { return false; }
    void cancelQuery() override {}

    QString objectName = QStringLiteral("pkg");
    // All four start null, so a fresh fake is not dirty.
    QString storedSource, storedBody, source, body;
    QVariantList warnings;
};

// The importer's questions about a target table; counts the sequence-support questions and tells
// whether one came on the main thread.
class FakeVornImporterClient : public VornImporterClient
{
public:
    // The same columns for any schema and table.
    QList<ImportTargetColumn> columnsOfTable(const QString &, const QString &) override { return columns; }
    bool supportsSequences() override
    {
        ++sequenceSupportCalls;
        // Needs a QCoreApplication to exist, because it is compared with that instance's thread.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            sequenceSupportOnMainThread = true;
        return sequencesSupported;
    }
    QStringList sequences(const QString &) override { return sequenceNames; }

    QList<ImportTargetColumn> columns;
    std::atomic<bool> sequencesSupported{true};
    QStringList sequenceNames;
    std::atomic<int> sequenceSupportCalls{0};
    std::atomic<bool> sequenceSupportOnMainThread{false};
};

// A recycle bin held in memory: update lists contents (or fails with listError), and restore and purge
// record their call and fail with actionError or take the object out of contents. holdActions keeps
// the next action or listing waiting until released.
class FakeVornRecyclebinClient : public VornRecyclebinClient
{
public:
    explicit FakeVornRecyclebinClient(std::shared_ptr<FakeLastAction> lastAction)
        : lastAction_(std::move(lastAction))
    {
    }

    void update() override
    {
        std::unique_lock lock(mutex_);
        // Parks before counting, so updatesSoFar does not include a held listing until it is
        // released.
        waitWhileHeld(lock);
        ++updates;
        lastAction_->set(listError);
        // A failed listing empties what items() shows instead of keeping the earlier list.
        listed_ = listError.isNull() ? contents : QVariantList();
    }
    QVariantList items() const override
    {
        std::lock_guard lock(mutex_);
        // A snapshot of the last update; restores and purges change contents only, so items()
        // shows their effect only after the next update.
        return listed_;
    }
    bool isFilled() const override
    {
        std::lock_guard lock(mutex_);
        // Reflects the last listing, not contents.
        return !listed_.isEmpty();
    }
    void flashBackObject(const QString &type, const QString &name) override { act("restore", type, name); }
    void purgeObject(const QString &type, const QString &name) override { act("purge", type, name); }
    // Recorded with a null type and name.
    void purgeBin() override { act("purge all", QString(), QString()); }

    // Changes what the next update lists, not what items() shows now.
    void setContents(const QVariantList &entries)
    {
        std::lock_guard lock(mutex_);
        contents = entries;
    }
    // A null message lets that kind of call succeed.
    void setErrors(const QString &list, const QString &action)
    {
        std::lock_guard lock(mutex_);
        listError = list;
        actionError = action;
    }
    QList<QStringList> callsSoFar() const
    {
        std::lock_guard lock(mutex_);
        return calls;
    }
    int updatesSoFar() const
    {
        std::lock_guard lock(mutex_);
        return updates;
    }
    // While true, every update and action parks, not just the next one.
    void setHoldActions(bool hold)
    {
        std::lock_guard lock(mutex_);
        holdActions_ = hold;
        // Wakes every parked call; each goes on only once the hold is false, so setting true again
        // sends them back to waiting.
        released_.notify_all();
    }
    // Lets a test poll until a call has parked before it releases it.
    bool waiting() const
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    void waitWhileHeld(std::unique_lock<std::mutex> &lock)
    {
        // Copies the flag, so waiting_ is true only when this call will actually park; the wait
        // releases mutex_ so setHoldActions can take it.
        waiting_ = holdActions_;
        released_.wait(lock, [&] { return !holdActions_; });
        waiting_ = false;
    }
    void act(const QString &what, const QString &type, const QString &name)
    {
        std::unique_lock lock(mutex_);
        waitWhileHeld(lock);
        // Recorded after the hold ends, so callsSoFar does not show a held action yet.
        calls.append({what, type, name});
        lastAction_->set(actionError);
        // A failing action is still recorded but leaves contents untouched.
        if (!actionError.isNull())
            return;
        if (what == QLatin1String("purge all"))
            contents.clear();
        else
            contents.removeIf(
                [&](const QVariant &entry) { return entry.toMap().value("objectName").toString() == name; });
    }

    std::shared_ptr<FakeLastAction> lastAction_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    // The bin's actual state; listed_ is what the last update copied out of it.
    QVariantList contents;
    QVariantList listed_;
    QString listError;
    QString actionError;
    QList<QStringList> calls;
    int updates = 0;
    bool holdActions_ = false;
    bool waiting_ = false;
};

// The public fields below are what tests set to steer it and read to check what it was asked.
class FakeVornRootClient : public VornRootClient
{
public:
    // Members start in declaration order, and lastAction is declared before the clients that take
    // it, so each receives the live pointer; the browser records no outcome and gets none.
    FakeVornRootClient()
        : lastAction(std::make_shared<FakeLastAction>()),
          connection(std::make_shared<FakeSqlConnectionClient>(lastAction)),
          browserClient(std::make_shared<FakeVornBrowserClient>()),
          analyserClient(std::make_shared<FakeVornAnalyserClient>(lastAction)),
          recyclebinClient(std::make_shared<FakeVornRecyclebinClient>(lastAction))
    {
    }

    // Kept in initialized for tests to inspect.
    void initRoot(const RootSettings &settings) override { initialized = settings; }
    void deInitialize() override {}

    bool hasConnection() const override { return connected; }
    bool isConnected() const override { return connected; }
    BackendOutcome startNewConnection(const ConnectRequestFields &) override { return lastOutcome(); }
    void cancelConnecting() override {}
    // Ending and dropping both only clear connected; the last action is not touched.
    void endConnection() override { connected = false; }
    void dropConnection() override { connected = false; }
    bool localDatabaseFileConnection() const override { return false; }
    QString connectionType() const override { return type; }
    QString database() const override { return {}; }
    QString userName() const override { return {}; }
    QString server() const override { return {}; }
    QVariantMap connectionInfo() const override { return {}; }
    bool fullyLoadedForSchema(const QString &) const override { return true; }
    void fullyLoadForSchema(const QString &) override {}

    bool reserved() const override { return reservedByOther || reservedHere; }
    bool reserveRoot(const QString &) override
    {
        // A second reservation without a release fails too: reserveRoot twice gives true, then
        // false.
        if (reserved())
            return false;
        reservedHere = true;
        return true;
    }
    void releaseReservedRoot() override
    {
        // Counted on every call, also when nothing was reserved here.
        reservedHere = false;
        ++releases;
    }

    // The connection, analyser and recycle bin write this through the shared FakeLastAction.
    bool lastActionSuccessful() const override { return lastAction->get().isNull(); }
    QString lastErrorMessage() const override { return lastAction->get(); }

    BackendOutcome commit() override { return lastOutcome(); }
    BackendOutcome rollback() override { return lastOutcome(); }
    bool dirty() const override { return dirtyConnection; }
    bool transactionAborted() const override { return abortedTransaction; }
    bool dataDefinitionCausesTransactionCommit() const override { return false; }
    bool allowFocusChange() const override { return true; }
    bool databaseHasRecycleBin() const override { return recycleBinSupported; }
    std::shared_ptr<VornRecyclebinClient> recyclebin() const override { return recyclebinClient; }
    bool analysisSupported() const override { return analyses; }
    std::shared_ptr<VornAnalyserClient> analyse() const override { return analyserClient; }
    bool transactionOpen() const override { return openTransaction; }
    // -1 means no open transaction; an open one always reports 0 seconds.
    int transactionSeconds() const override { return openTransaction ? 0 : -1; }
    int dirtySeconds() const override { return 0; }
    void resetDirtySeconds() override {}

    QStringList reservedWords() const override { return {"select", "from", "where"}; }
    QStringList contextWords() const override { return {"orders"}; }
    QStringList defaultReservedWords() const override { return {"select"}; }

    std::shared_ptr<SqlConnectionClient> sqlConnection() const override { return connection; }
    std::shared_ptr<VornBrowserClient> browser() const override { return browserClient; }
    // No resultset, whatever resultsetState reports.
    std::shared_ptr<VornResultset> resultset() const override { return nullptr; }
    std::shared_ptr<VornProcedureClient> procedure() const override { return procedureClient; }
    std::shared_ptr<VornImporterClient> importer() const override { return importerClient; }
    // Null and empty differ: QString() means none, while an empty non-null text still counts as a
    // description.
    bool hasContentDescription() const override { return !contentDescriptionText.isNull(); }
    QString contentDescription() const override { return contentDescriptionText; }
    std::optional<ResultsetState> resultsetState() const override { return resultsetStateValue; }
    // resultsetState() answers nullopt from then on.
    void clearResultset() override { resultsetStateValue.reset(); }

    // The background checker's questions.
    bool backgroundCheckRecycleBin(const QString &) override { return recyclebinFull; }
    bool backgroundCheckValidAndUpdateMetaData(const QString &activity, const QStringList &schemas,
                                               bool dirtyOnly) override
    {
        std::unique_lock lock(validationMutex);
        // Recorded and announced before blocking, so a test can wait on validationChanged until
        // the expected number of validations has arrived.
        validations.append({activity, schemas, dirtyOnly});
        validationChanged.notify_all();
        // With holdValidations set, the checker's thread parks here and releases validationMutex
        // until setHoldValidations(false).
        validationChanged.wait(lock, [&] { return !holdValidations; });
        // Read after the hold ends, so a test may change the answer while the call is parked.
        return renewMetaData;
    }
    QString connectionMetaDataDescription() const override
    {
        // Empty while disconnected.
        return connected ? metaDataDescription : QString();
    }
    bool sameConnectionTarget(const VornRootClient &other) const override
    {
        const auto *fake = dynamic_cast<const FakeVornRootClient *>(&other);
        // Two fresh fakes match, both connected with the default description; clearing connected
        // on either, or changing one description, makes them differ.
        return fake && connected && fake->connected && fake->metaDataDescription == metaDataDescription;
    }
    struct Validation {
        QString activity;
        QStringList schemas;
        bool dirtyOnly = false;
    };
    QList<Validation> validationsSoFar() const
    {
        std::lock_guard lock(validationMutex);
        return validations;
    }
    // Holds the next validations until released.
    void setHoldValidations(bool hold)
    {
        std::lock_guard lock(validationMutex);
        holdValidations = hold;
        // Wakes parked validations; with the hold still set they go back to waiting.
        validationChanged.notify_all();
    }
    QString metaDataDescription = QStringLiteral("PostgreSQL vorn@db on localhost:5432");
    std::atomic<bool> renewMetaData{true};
    std::atomic<bool> recyclebinFull{false};
    std::atomic<bool> recycleBinSupported{false};
    // Public so a test can wait on validationChanged itself, holding validationMutex.
    mutable std::mutex validationMutex;
    std::condition_variable validationChanged;
    QList<Validation> validations;
    bool holdValidations = false;

    std::shared_ptr<FakeLastAction> lastAction;
    std::shared_ptr<FakeSqlConnectionClient> connection;
    std::shared_ptr<FakeVornBrowserClient> browserClient;
    std::shared_ptr<FakeVornAnalyserClient> analyserClient;
    std::shared_ptr<FakeVornRecyclebinClient> recyclebinClient;
    // Null until a test assigns one, so procedure() answers nullptr by default.
    std::shared_ptr<FakeVornProcedureClient> procedureClient;
    std::shared_ptr<FakeVornImporterClient> importerClient = std::make_shared<FakeVornImporterClient>();
    // A loaded object shown as text; null when the root has none.
    QString contentDescriptionText;
    std::atomic<bool> analyses{true};
    std::optional<ResultsetState> resultsetStateValue;
    // A fresh fake counts as connected.
    std::atomic<bool> connected{true};
    std::atomic<bool> reservedByOther{false};
    std::atomic<bool> dirtyConnection{false};
    std::atomic<bool> openTransaction{false};
    std::atomic<bool> abortedTransaction{false};
    std::atomic<bool> reservedHere{false};
    std::atomic<int> releases{0};
    QString type = QStringLiteral("PostgreSQL");
    RootSettings initialized;
};
