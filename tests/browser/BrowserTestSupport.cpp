#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "kit/UserNotifier.h"
#include "platform/DesktopNotifier.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"

#include <QDBusConnection>
#include <QUuid>

// The fake browser.

void FakeMetadataBrowser::record(const QString &selector, const QVariantList &arguments) const
{
    // Takes no lock of its own: each caller already holds mutex_, and locking the non-recursive
    // std::mutex again would deadlock.
    calls_.append({selector, arguments});
}

QStringList FakeMetadataBrowser::schemas() const
{
    std::lock_guard lock(mutex_);
    return schemas_;
}

QString FakeMetadataBrowser::selectedSchema() const
{
    std::lock_guard lock(mutex_);
    return selected_;
}

void FakeMetadataBrowser::setSelectedSchema(const QString &schema)
{
    std::lock_guard lock(mutex_);
    selected_ = schema;
}

bool FakeMetadataBrowser::hasCachedTypesOfSchema(const QString &schema) const
{
    std::lock_guard lock(mutex_);
    return cached_.contains(schema);
}

QStringList FakeMetadataBrowser::typesInSchema(const QString &schema)
{
    std::lock_guard lock(mutex_);
    record("typesInSchema", {schema});
    if (schemaFailures_.contains(schema)) {
        // A failing schema sets the scripted error as the last action and returns no types; the
        // schema is not marked cached, so hasCachedTypesOfSchema keeps answering false.
        lastAction_->set(schemaFailures_.value(schema));
        return {};
    }
    // Success clears the last action to a null string and marks the schema cached.
    lastAction_->set(QString());
    cached_.insert(schema);
    QStringList types;
    // Types come back in the order addObjects added them; a type added twice for one schema
    // appears twice.
    for (const auto &[type, names] : objects_.value(schema))
        types.append(type);
    return types;
}

QStringList FakeMetadataBrowser::elementsOfTypeInSchemaLike(const QString &type, const QString &schema,
                                                            const QString &pattern)
{
    std::lock_guard lock(mutex_);
    record("elementsOfTypeInSchemaLike", {type, schema, pattern});
    // Only the first entry with a matching type counts; the pattern is recorded but not applied,
    // and an unknown schema or type yields an empty list.
    for (const auto &[listed, names] : objects_.value(schema)) {
        if (listed == type)
            return names;
    }
    return {};
}

QString FakeMetadataBrowser::referringTypeOfElementOfTypeInSchemaWithName(const QString &, const QString &,
                                                                          const QString &name)
{
    std::lock_guard lock(mutex_);
    // The answer depends on the name alone, so one target serves every schema and type; an unset
    // name gives a null string.
    return synonymTargets_.value(name);
}

QStringList FakeMetadataBrowser::allColumnsInTable(const QString &schema, const QString &table)
{
    std::lock_guard lock(mutex_);
    record("allColumnsInTable", {schema, table});
    // Keys have the form "schema.table", as setColumns stores them; e.g. setColumns("HR", "EMP",
    // ...) is found here as "HR.EMP".
    return columns_.value(schema + '.' + table);
}

bool FakeMetadataBrowser::readElementsOfSchemaWhenFree(const QString &schema)
{
    std::lock_guard lock(mutex_);
    record("readElementsOfSchemaWhenFree", {schema});
    // True only for schemas that addObjects has filled; nothing is read.
    return objects_.contains(schema);
}

QStringList FakeMetadataBrowser::allColumnsInSchema(const QString &schema)
{
    std::lock_guard lock(mutex_);
    record("allColumnsInSchema", {schema});
    QStringList all;
    for (auto it = columns_.cbegin(); it != columns_.cend(); ++it) {
        // The trailing dot keeps schema "HR" from matching keys of schema "HRX"; matching tables'
        // columns are joined in QHash's unspecified order.
        if (it.key().startsWith(schema + '.'))
            all += it.value();
    }
    return all;
}

QList<BrowserTableName> FakeMetadataBrowser::tablesWithColumnsNamed(const QString &, const QString &)
{
    std::lock_guard lock(mutex_);
    // Both arguments are ignored; every call returns the whole list given to setSimilarTables.
    return similar_;
}

QList<ForeignKeyEntry> FakeMetadataBrowser::exportedKeysForColumnInSchemaAndTable(const QString &column,
                                                                                  const QString &,
                                                                                  const QString &table)
{
    std::lock_guard lock(mutex_);
    QList<ForeignKeyEntry> found;
    // Keys are found by table alone, ignoring the schema, then narrowed to those on the given
    // column.
    for (const ForeignKeyEntry &key : keys_.value(table)) {
        if (key.column == column)
            found.append(key);
    }
    return found;
}

QList<ForeignKeyEntry> FakeMetadataBrowser::exportedKeysInSchemaAndTable(const QString &schema,
                                                                         const QString &table)
{
    std::lock_guard lock(mutex_);
    record("exportedKeysInSchemaAndTable", {schema, table});
    return keys_.value(table);
}

QString FakeMetadataBrowser::qualifiedTableNameOfElement(const QString &, const QString &schema,
                                                         const QString &name)
{
    std::lock_guard lock(mutex_);
    // Names in the selected schema come back bare, others qualified; with "HR" selected, ("HR",
    // "EMP") gives "EMP" and ("SALES", "EMP") gives "SALES.EMP".
    return schema == selected_ ? name : schema + '.' + name;
}

QString FakeMetadataBrowser::fullyQualifiedTableNameOfElement(const QString &, const QString &schema,
                                                              const QString &name)
{
    // Reads no state, so it takes no lock.
    return schema + '.' + name;
}

BackendOutcome FakeMetadataBrowser::recordLoad(const QString &selector, const QVariantList &arguments,
                                               const QString &name)
{
    std::unique_lock lock(mutex_);
    record(selector, arguments);
    // A held load counts itself in held_ and sleeps until a pass is granted or the hold is lifted;
    // the wait gives up mutex_, so other calls and the test's releaseOneLoad can run meanwhile.
    if (hold_) {
        ++held_;
        released_.wait(lock, [this] { return passes_ > 0 || !hold_; });
        // Each pass lets one waiter through; a load woken by holdLoads(false) with no pass left
        // takes none.
        if (passes_ > 0)
            --passes_;
        --held_;
    }
    QString error;
    auto failure = loadFailures_.find(name);
    // A count of 0 means the scripted failures are used up, and a negative count never reaches 0,
    // so the load always fails; e.g. times 2 fails twice (counting 2 to 1 to 0), then succeeds.
    if (failure != loadFailures_.end() && failure->second != 0) {
        error = failure->first;
        if (failure->second > 0)
            --failure->second;
    }
    // The outcome also goes to the root's last action; a null error there marks success.
    lastAction_->set(error);
    return error.isNull() ? BackendOutcome::success() : BackendOutcome::failure(error);
}

BackendOutcome FakeMetadataBrowser::selectElement(const QString &schema, const QString &type,
                                                  const QString &name)
{
    return recordLoad("selectElement", {schema, type, name}, name);
}

BackendOutcome FakeMetadataBrowser::selectElementWithFilter(const QString &schema, const QString &type,
                                                            const QString &name, const QString &column,
                                                            const QVariant &values, bool negate)
{
    return recordLoad("selectElementWithFilter", {schema, type, name, column, values, negate}, name);
}

BackendOutcome FakeMetadataBrowser::selectElementWithQuickFiltersAndSort(
    const QString &schema, const QString &type, const QString &name, const QStringList &columns,
    const QStringList &operators, const QVariantList &values, const QList<VornSort> &sort)
{
    QStringList sorts;
    // Each sort becomes a "name direction" string so tests can compare the recorded arguments as
    // plain strings.
    for (const VornSort &one : sort)
        sorts << one.name + ' ' + one.direction;
    return recordLoad("selectElementWithQuickFiltersAndSort",
                      {schema, type, name, columns, operators, values, sorts}, name);
}

bool FakeMetadataBrowser::previousStateHadFilterOrSort(const QString &schema, const QString &type,
                                                       const QString &name)
{
    std::lock_guard lock(mutex_);
    record("previousStateHadFilterOrSort", {schema, type, name});
    return previousStateHadFilterOrSort_;
}

void FakeMetadataBrowser::addObjects(const QString &schema, const QString &type, const QStringList &names,
                                     bool cached)
{
    std::lock_guard lock(mutex_);
    if (!schemas_.contains(schema))
        schemas_.append(schema);
    // The first schema added becomes the selected one unless a schema is already selected.
    if (selected_.isNull())
        selected_ = schema;
    // Adding the same type again appends a second entry rather than merging; objects default to
    // cached, so the schema counts as loaded without a typesInSchema call.
    objects_[schema].append({type, names});
    if (cached)
        cached_.insert(schema);
}

void FakeMetadataBrowser::setSchemaList(const QStringList &schemas)
{
    std::lock_guard lock(mutex_);
    // Replaces the list only; objects and the selected schema stay as they were.
    schemas_ = schemas;
}

void FakeMetadataBrowser::setSynonymTarget(const QString &name, const QString &type)
{
    std::lock_guard lock(mutex_);
    synonymTargets_.insert(name, type);
}

void FakeMetadataBrowser::setColumns(const QString &schema, const QString &table, const QStringList &columns)
{
    std::lock_guard lock(mutex_);
    columns_.insert(schema + '.' + table, columns);
}

void FakeMetadataBrowser::setKeys(const QString &table, const QList<ForeignKeyEntry> &keys)
{
    std::lock_guard lock(mutex_);
    keys_.insert(table, keys);
}

void FakeMetadataBrowser::setSimilarTables(const QList<BrowserTableName> &tables)
{
    std::lock_guard lock(mutex_);
    similar_ = tables;
}

void FakeMetadataBrowser::failLoadsOf(const QString &name, const QString &message, int times)
{
    std::lock_guard lock(mutex_);
    // A later call for the same name replaces the earlier script and its count.
    loadFailures_.insert(name, {message, times});
}

void FakeMetadataBrowser::failSchemaLoad(const QString &schema, const QString &message)
{
    std::lock_guard lock(mutex_);
    schemaFailures_.insert(schema, message);
}

void FakeMetadataBrowser::setPreviousStateHadFilterOrSort(bool had)
{
    std::lock_guard lock(mutex_);
    previousStateHadFilterOrSort_ = had;
}

void FakeMetadataBrowser::holdLoads(bool hold)
{
    std::lock_guard lock(mutex_);
    hold_ = hold;
    // Waking every waiter lets each held load recheck its condition; lifting the hold lets all of
    // them through at once.
    released_.notify_all();
}

void FakeMetadataBrowser::releaseOneLoad()
{
    std::lock_guard lock(mutex_);
    // Passes add up, so two releases before any load arrives let the next two held loads through
    // without waiting.
    ++passes_;
    released_.notify_all();
}

int FakeMetadataBrowser::heldLoads() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

QList<BrowserCall> FakeMetadataBrowser::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

QList<BrowserCall> FakeMetadataBrowser::loads() const
{
    QList<BrowserCall> found;
    // calls() takes the lock itself and returns a copy, so this filtering runs without mutex_
    // held.
    for (const BrowserCall &call : calls()) {
        // Every selectElement variant shares this prefix, so plain, filtered and quick-filter
        // loads all count.
        if (call.selector.startsWith(QLatin1String("selectElement")))
            found.append(call);
    }
    return found;
}

int FakeMetadataBrowser::callCount(const QString &selector) const
{
    int count = 0;
    for (const BrowserCall &call : calls())
        count += call.selector == selector ? 1 : 0;
    return count;
}

void FakeMetadataBrowser::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The document stand-in.

bool FakeBrowserDocument::connectedControllerWantsRootReservationFor(ConnectedController *,
                                                                     const QString &description)
{
    // Each request is recorded, even a refused one; refusing skips reserveRoot, leaving the root's
    // state untouched.
    reservations << description;
    return !refuseReservations && root_->reserveRoot(description);
}

void FakeBrowserDocument::connectedControllerWantsEndRootReservation(ConnectedController *)
{
    // Once the root is freed the controller, if set, is told, so it may retry a load that was
    // waiting for the root.
    root_->releaseReservedRoot();
    if (controller)
        controller->rootReservationEnded();
}

// The fixture.

QString uniqueIdentifier()
{
    // The UUID keeps each fixture's connection identifier distinct, so settings stored under one
    // test's identifier are not seen by another.
    return QStringLiteral("BROWSER_TEST_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

BrowserFixture::BrowserFixture() : BrowserFixture(uniqueIdentifier()) {}

// Members are built in declaration order: the browser shares the root's last-action object, the
// notifier uses the desktop, and the status manager uses the root and the notifier.
BrowserFixture::BrowserFixture(const QString &identifier)
    : root(std::make_shared<FakeBrowserRoot>()),
      browser(std::make_shared<FakeMetadataBrowser>(root->lastAction)),
      desktop(std::make_unique<DesktopNotifier>(QDBusConnection("no-desktop"))),
      notifier(std::make_unique<UserNotifier>(*desktop)), threads(std::make_shared<ThreadController>()),
      status(std::make_shared<StatusManager>(root, *notifier)), document(root, identifier)
{
    // The root gets the browser before the controller is made from it, and document.controller is
    // set last, after the controller is fully wired.
    root->browserClient = browser;
    controller = std::make_unique<BrowserController>(root);
    controller->setDelegate(&document);
    controller->setBrowserDelegate(&document);
    controller->setThreadController(threads);
    controller->setStatusManager(status);
    document.controller = controller.get();
}

BrowserFixture::~BrowserFixture()
{
    // Lifting the hold first lets held loads finish, since a worker stuck in recordLoad would keep
    // waitForIdle from ever seeing idle; the controller is then destroyed before the status
    // manager ends.
    browser->holdLoads(false);
    waitForIdle();
    controller.reset();
    status->endStatusManager();
}

void BrowserFixture::attach(ConnectedController &connection)
{
    connection.setDelegate(&document);
    connection.setThreadController(threads);
    connection.setStatusManager(status);
}

bool BrowserFixture::waitForIdle()
{
    const auto idle = [this] {
        // Idle means the root is not reserved, no registered threads remain, and the controller,
        // if any, is not loading.
        return !root->reserved() && threads->numberOfRegisteredThreads(true) == 0 &&
               !(controller && controller->isLoading());
    };
    // Polls up to the 10000 limit, then checks once more, so a timeout returns false instead of
    // failing the test here.
    VORN_WAIT_UNTIL(idle(), 10000);
    return idle();
}

QStringList BrowserFixture::alerts() const
{
    QStringList texts;
    // Queued messages come first and the active one, if any, last.
    for (const auto &message : status->messageQueue())
        texts << message->title + ": " + message->message;
    if (const auto active = status->activeMessage())
        texts << active->title + ": " + active->message;
    return texts;
}
