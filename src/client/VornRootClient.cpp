/*
 * Wraps one document's backend root object behind typed methods, each of which sends a selector
 * string through JavaCall to the object that target() returns and converts the answer. A root is
 * either built with its object (create), or built empty (toBeMade) and filled on a worker by make.
 * make publishes root_ and then making_ under makingMutex_ and wakes waitUntilMade callers; until
 * then target() yields null. startNewConnection, commit and rollback clear the thread's pending
 * bridge failure first and end in lastOutcome. The SQL connection client and the current result
 * set's client are cached under their own mutexes, while the other part clients are built anew on
 * each call.
 */
#include "client/VornRootClient.h"

#include "bridge/JavaUtils.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaBridgeException.h"
#include "client/JavaCall.h"
#include "client/SqlConnectionClient.h"
#include "client/StandardReservedWords.h"
#include "client/VornAnalyserClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornImporterClient.h"
#include "client/VornProcedureClient.h"
#include "client/VornRecyclebinClient.h"
#include "client/VornResultset.h"
#include "platform/Preferences.h"

namespace
{

// Selectors here are plain ASCII literals, so a Latin-1 conversion carries them unchanged.
QString s(const char *selector)
{
    return QString::fromLatin1(selector);
}

// Always asks the class named by className, whichever backend class a root was created from, so
// these questions need no root instance.
bool askRootClass(const char *selector, const QString &type)
{
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    const QoJavaClass *root = bridge ? bridge->classForName(s(VornRootClient::className)) : nullptr;
    return JavaCall::sendStatic(root, s(selector), {type}).toBool();
}

} // namespace

// Null when there is no bridge or the bridge yields no object; otherwise the root is Made at once.
std::shared_ptr<VornRootClient> VornRootClient::create(const QString &backendClassName)
{
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    QoJavaObjectPtr root = bridge ? bridge->instanceOfObject(backendClassName) : nullptr;
    return root ? std::make_shared<VornRootClient>(std::move(root)) : nullptr;
}

// The backend-class constructor is private, which std::make_shared cannot reach, hence the plain
// new.
std::shared_ptr<VornRootClient> VornRootClient::toBeMade(const QString &backendClassName)
{
    return std::shared_ptr<VornRootClient>(new VornRootClient(backendClassName));
}

// Starts as Made, so waitUntilMade returns at once for roots built this way.
VornRootClient::VornRootClient(QoJavaObjectPtr root) : root_(std::move(root)), making_(Making::Made)
{
    Q_ASSERT_X(root_, "VornRootClient", "A root client needs its backend object");
}

// Starts as Pending with no root_, so target() answers null until make has stored the object.
VornRootClient::VornRootClient(QString backendClassName)
    : backendClassName_(std::move(backendClassName)), making_(Making::Pending)
{
}

// Made with no root_: a fake never blocks waitUntilMade, and its target() stays null.
VornRootClient::VornRootClient() : making_(Making::Made) {}
VornRootClient::~VornRootClient() = default;

// make stores root_ on a worker while other threads call in, so the pointer is read under the same
// mutex and returned as a copy taken under it.
QoJavaObjectPtr VornRootClient::target() const
{
    std::lock_guard lock(makingMutex_);
    return root_;
}

bool VornRootClient::make(const RootSettings &settings)
{
    QoJavaObjectPtr root;
    QString failure;
    // Only creating the object is guarded here; the caught reason is kept and rethrown only after
    // waiters have been released.
    try {
        QoJavaBridge *bridge = QoJavaBridge::javaBridge();
        root = bridge ? bridge->instanceOfObject(backendClassName_) : nullptr;
    } catch (const QoJavaBridgeException &exception) {
        // The bridge has told its delegate; the root stays without a backend object.
        failure = exception.reason();
    }
    if (root) {
        {
            // root_ must be stored before initRoot, because initRoot reaches the object through
            // target().
            std::lock_guard lock(makingMutex_);
            root_ = root;
        }
        initRoot(settings);
    }
    {
        std::lock_guard lock(makingMutex_);
        // making_ changes only after initRoot, so a woken waiter finds an initialised root; no
        // bridge and a caught exception both end as Failed.
        making_ = root ? Making::Made : Making::Failed;
    }
    // Notified after the lock is released, so woken waiters do not contend for the mutex.
    madeOrFailed_.notify_all();
    if (!failure.isNull())
        throw QoJavaBridgeException(QStringLiteral("QoJavaBridgeRootNotMade"), failure);
    return root != nullptr;
}

bool VornRootClient::waitUntilMade() const
{
    std::unique_lock lock(makingMutex_);
    // The predicate also covers make having ended before this call and spurious wakeups; for roots
    // not made by toBeMade, making_ is already Made.
    madeOrFailed_.wait(lock, [this] { return making_ != Making::Pending; });
    return making_ == Making::Made;
}

bool VornRootClient::isPending() const
{
    std::lock_guard lock(makingMutex_);
    return making_ == Making::Pending;
}

bool VornRootClient::ask(const char *selector) const
{
    return JavaCall::send(target(), s(selector)).toBool();
}

void VornRootClient::initRoot(const RootSettings &settings)
{
    // Seven arguments for the seven colons; booleans go as 1 or 0, and the last argument is always
    // 0. With default settings the call sends (folder, "dd-MM-yyyy HH:mm:ss.S", 1, 1, 1, 2000, 0).
    JavaCall::send(target(), s("initRoot:::::::"),
                   {settings.supportFolder, settings.timestampFormat, settings.quickFilterUseLike ? 1 : 0,
                    settings.quickFilterUseLikeMatchOnNumeric ? 1 : 0,
                    settings.timestampRoundMidnight ? 1 : 0, settings.resultsetRowLimit, 0});
}

void VornRootClient::deInitialize()
{
    JavaCall::send(target(), s("deInitialize"));
}

bool VornRootClient::hasConnection() const
{
    return ask("hasConnection");
}

bool VornRootClient::isConnected() const
{
    return ask("isConnected");
}

BackendOutcome VornRootClient::startNewConnection(const ConnectRequestFields &request)
{
    // Discards any bridge failure left on this thread, so lastOutcome reports only this connect
    // attempt.
    JavaCall::takeFailure();
    JavaCall::send(target(), s("startNewConnection:::::::::"),
                   {request.server, request.port, request.database, request.userName, request.password,
                    request.databaseType, request.clientName, request.timeOutSeconds, request.flags});
    return lastOutcome();
}

void VornRootClient::cancelConnecting()
{
    JavaCall::send(target(), s("cancelConnecting"));
}

void VornRootClient::endConnection()
{
    JavaCall::send(target(), s("endConnection"));
}

void VornRootClient::dropConnection()
{
    JavaCall::send(target(), s("dropConnection"));
}

bool VornRootClient::localDatabaseFileConnection() const
{
    return ask("localDatabaseFileConnection");
}

QString VornRootClient::connectionType() const
{
    return JavaCall::send(target(), s("connectionType")).toString();
}

QString VornRootClient::database() const
{
    return JavaCall::send(target(), s("database")).toString();
}

QString VornRootClient::userName() const
{
    return JavaCall::send(target(), s("username")).toString();
}

QString VornRootClient::server() const
{
    return JavaCall::send(target(), s("server")).toString();
}

QVariantMap VornRootClient::connectionInfo() const
{
    return JavaUtils::dictionaryFromHashtable(JavaCall::object(target(), s("connectionInfo")));
}

bool VornRootClient::fullyLoadedForSchema(const QString &schema) const
{
    return JavaCall::send(target(), s("fullyLoadedForSchema:"), {schema}).toBool();
}

void VornRootClient::fullyLoadForSchema(const QString &schema)
{
    JavaCall::send(target(), s("fullyLoadForSchema:"), {schema});
}

void VornRootClient::reloadConnectionMetaDataCache()
{
    JavaCall::send(target(), s("reloadConnectionMetaDataCache"));
}

bool VornRootClient::needsRefreshAfterCommit() const
{
    return ask("needsRefreshAfterCommit");
}

bool VornRootClient::reserved() const
{
    return ask("reserved");
}

bool VornRootClient::reserveRoot(const QString &description)
{
    return JavaCall::send(target(), s("reserveRoot:"), {description}).toBool();
}

void VornRootClient::releaseReservedRoot()
{
    JavaCall::send(target(), s("releaseReservedRoot"));
}

bool VornRootClient::lastActionSuccessful() const
{
    return ask("lastActionSuccessful");
}

QString VornRootClient::lastErrorMessage() const
{
    return JavaCall::send(target(), s("lastErrorMessage")).toString();
}

BackendOutcome VornRootClient::lastOutcome() const
{
    // Taking the failure also clears it. A bridge failure outranks the backend's own flag, and
    // lastErrorMessage is asked only when the action did not succeed.
    const QString bridgeFailure = JavaCall::takeFailure();
    if (!bridgeFailure.isNull())
        return BackendOutcome::failure(bridgeFailure);
    if (lastActionSuccessful())
        return BackendOutcome::success();
    return BackendOutcome::failure(lastErrorMessage());
}

BackendOutcome VornRootClient::commit()
{
    // Same pattern as startNewConnection: clear, send, then read the outcome.
    JavaCall::takeFailure();
    JavaCall::send(target(), s("commit"));
    return lastOutcome();
}

BackendOutcome VornRootClient::rollback()
{
    JavaCall::takeFailure();
    JavaCall::send(target(), s("rollback"));
    return lastOutcome();
}

bool VornRootClient::dirty() const
{
    return ask("dirty");
}

bool VornRootClient::transactionAborted() const
{
    return ask("transactionAborted");
}

bool VornRootClient::dataDefinitionCausesTransactionCommit() const
{
    return ask("dataDefinitionCausesTransactionCommit");
}

bool VornRootClient::allowFocusChange() const
{
    // Nothing can be edited on a root still being made.
    return isPending() || ask("allowFocusChange");
}

bool VornRootClient::supportsRecycleBin() const
{
    // The preference is checked first, so the backend is not asked while it is off.
    return Preferences().flag(PreferenceKey::recycleBinSupport) && databaseHasRecycleBin();
}

bool VornRootClient::databaseHasRecycleBin() const
{
    return ask("supportsRecycleBin");
}

bool VornRootClient::transactionOpen() const
{
    return ask("transactionOpen");
}

int VornRootClient::transactionSeconds() const
{
    return JavaCall::send(target(), s("transactionSeconds")).toInt();
}

int VornRootClient::dirtySeconds() const
{
    return JavaCall::send(target(), s("dirtySeconds")).toInt();
}

void VornRootClient::resetDirtySeconds()
{
    JavaCall::send(target(), s("resetDirtySeconds"));
}

QStringList VornRootClient::metaDataWords(const char *selector) const
{
    // The metadata object is fetched anew on each call, then asked for the word list.
    return JavaCall::strings(
        JavaCall::send(JavaCall::object(target(), s("connectionMetaData")), s(selector)));
}

QString VornRootClient::metaDataTerm(const char *selector) const
{
    return JavaCall::send(JavaCall::object(target(), s("connectionMetaData")), s(selector)).toString();
}

bool VornRootClient::backgroundCheckRecycleBin(const QString &activity)
{
    return JavaCall::send(target(), s("backgroundCheckRecycleBin:"), {activity}).toBool();
}

bool VornRootClient::backgroundCheckValidAndUpdateMetaData(const QString &activity,
                                                           const QStringList &schemas, bool dirtyOnly)
{
    // The schemas cross as one Java vector argument; an empty list sends an empty vector.
    QVariantList names;
    for (const QString &schema : schemas)
        names << schema;
    const QoJavaObjectPtr vector = JavaUtils::vectorFromArray(names);
    return JavaCall::send(target(), s("backgroundCheckValidAndUpdateMetaData:::"),
                          {activity, QVariant::fromValue(vector), dirtyOnly})
        .toBool();
}

QString VornRootClient::connectionMetaDataDescription() const
{
    // Without a connection the answer is a null string and metadata is not requested; a missing
    // metadata object also gives a null string.
    if (!hasConnection())
        return QString();
    const QoJavaObjectPtr metaData = JavaCall::object(target(), s("connectionMetaData"));
    return metaData ? metaData->description() : QString();
}

bool VornRootClient::sameConnectionTarget(const VornRootClient &other) const
{
    const QoJavaObjectPtr mine = JavaCall::object(target(), s("connectionMetaData"));
    const QoJavaObjectPtr theirs = JavaCall::object(other.target(), s("connectionMetaData"));
    // False when either root lacks metadata; otherwise the backend objects decide equality.
    return mine && theirs && mine->isEqualTo(theirs);
}

QString VornRootClient::schemaTerm() const
{
    return metaDataTerm("schemaTerm");
}

QString VornRootClient::catalogTerm() const
{
    return metaDataTerm("catalogTerm");
}

QStringList VornRootClient::reservedWords() const
{
    return metaDataWords("reservedWords");
}

QStringList VornRootClient::contextWords() const
{
    return metaDataWords("contextWords");
}

QStringList VornRootClient::defaultReservedWords() const
{
    // The backend's standard words, built in: a document built while the VM starts waits for nothing.
    return standardReservedWords;
}

std::shared_ptr<SqlConnectionClient> VornRootClient::sqlConnection() const
{
    // The backend root keeps one connection object for its life: asked for once, its client serves every
    // statement after, a call into the backend fewer for each.
    std::lock_guard lock(sqlConnectionMutex_);
    // A null answer is not cached, so the next call asks the backend again.
    if (!sqlConnection_) {
        if (QoJavaObjectPtr connection = JavaCall::object(target(), s("sqlConnection")))
            sqlConnection_ = std::make_shared<SqlConnectionClient>(std::move(connection));
    }
    return sqlConnection_;
}

std::shared_ptr<VornBrowserClient> VornRootClient::browser() const
{
    // A new client is made on each call; null when the backend has no such part.
    QoJavaObjectPtr browser = JavaCall::object(target(), s("browser"));
    return browser ? std::make_shared<VornBrowserClient>(std::move(browser)) : nullptr;
}

std::shared_ptr<VornAnalyserClient> VornRootClient::analyse() const
{
    QoJavaObjectPtr analyser = JavaCall::object(target(), s("analyse"));
    return analyser ? std::make_shared<VornAnalyserClient>(std::move(analyser)) : nullptr;
}

std::shared_ptr<VornRecyclebinClient> VornRootClient::recyclebin() const
{
    QoJavaObjectPtr recyclebin = JavaCall::object(target(), s("recyclebin"));
    return recyclebin ? std::make_shared<VornRecyclebinClient>(std::move(recyclebin)) : nullptr;
}

bool VornRootClient::hasContentDescription() const
{
    return ask("hasContentDescription");
}

QString VornRootClient::contentDescription() const
{
    return JavaCall::send(target(), s("contentDescription")).toString();
}

bool VornRootClient::analysisSupported() const
{
    return ask("analysisSupported");
}

std::shared_ptr<VornImporterClient> VornRootClient::importer() const
{
    QoJavaObjectPtr importer = JavaCall::object(target(), s("importer"));
    return importer ? std::make_shared<VornImporterClient>(std::move(importer)) : nullptr;
}

std::shared_ptr<VornProcedureClient> VornRootClient::procedure() const
{
    QoJavaObjectPtr procedure = JavaCall::object(target(), s("procedure"));
    return procedure ? std::make_shared<VornProcedureClient>(std::move(procedure)) : nullptr;
}

std::shared_ptr<VornResultset> VornRootClient::resultset() const
{
    // The bridge call is made before the lock is taken, so the mutex is never held across it.
    QoJavaObjectPtr resultset = JavaCall::object(target(), s("resultset"));
    std::lock_guard lock(resultsetMutex_);
    // A null answer drops the cached client. A different backend object by identity replaces it,
    // and the same object keeps it: two calls on one result set return the same shared_ptr.
    if (!resultset)
        resultset_.reset();
    else if (!resultset_ || !resultset_->object()->isSameObject(*resultset))
        resultset_ = std::make_shared<VornResultset>(std::move(resultset));
    return resultset_;
}

std::optional<ResultsetState> VornRootClient::resultsetState() const
{
    // The result set may be cleared between two questions: a missing one answers like an empty one.
    const QoJavaObjectPtr current = JavaCall::object(target(), s("resultset"));
    if (!current)
        return std::nullopt;
    // All four reads go to the one captured object, in declaration order, so they describe the
    // same result set even if the root changes in between.
    return ResultsetState{JavaCall::send(current, s("rowCount")).toInt(),
                          JavaCall::send(current, s("fullyLoaded")).toBool(),
                          JavaCall::send(current, s("readOnly")).toBool(),
                          JavaCall::send(current, s("readOnlyReason")).toString()};
}

void VornRootClient::clearResultset()
{
    // The backend is cleared first, then the cached client is dropped, so the cache does not keep
    // a result set the root no longer holds.
    JavaCall::send(target(), s("clearResultset"));
    std::lock_guard lock(resultsetMutex_);
    resultset_.reset();
}

bool VornRootClient::databaseTypeHasLocalDatabaseFileConnection(const QString &type)
{
    // A class-level question, so it is answered without any document's root being made.
    return askRootClass("databaseTypeHasLocalDatabaseFileConnection:", type);
}

bool VornRootClient::databaseTypeHasDedicatedTransactionSupport(const QString &type)
{
    return askRootClass("databaseTypeHasDedicatedTransactionSupport:", type);
}
