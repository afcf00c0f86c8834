/*
 * Answers the editor's completion questions without waiting on the connection. Schemas loaded in
 * the browser's store are answered through the controller's completion names. Table and view names
 * of other schemas, and the column catalog of the selected schema, are read by background tasks
 * whose results land in tableNames_ and columnsKnown_, followed by namesArrived so the editor asks
 * again. The reading sets keep a second question from starting a second read of the same schema.
 */
#include "browser/BrowserCompletionSource.h"

#include "browser/BrowserController.h"
#include "client/BackgroundRunner.h"
#include "client/VornBrowserClient.h"

#include <optional>

BrowserCompletionSource::BrowserCompletionSource(BrowserController &controller) : controller_(controller) {}

BrowserCompletionSource::~BrowserCompletionSource() = default;

void BrowserCompletionSource::forgetNames()
{
    // The reading sets are left as they are, so a read still running stores its result after this
    // and counts as known.
    columnsKnown_.clear();
    tableNames_.clear();
}

// A schema is loaded when the user selects it in the browser; completion never starts that load itself,
// since it holds the connection and would keep the user's next statement from running.
bool BrowserCompletionSource::schemaLoaded(const QString &schema) const
{
    const BrowserElementStore *store = controller_.browserElementStore();
    // A null schema, or one with no sections in the store, counts as not loaded.
    return store && !schema.isNull() && !store->sectionsOfSchema(schema).isEmpty();
}

QStringList BrowserCompletionSource::autoCompleteNeedsObjectNamesForAutoCompleteOfType(const QString &kind)
{
    const BrowserElementStore *store = controller_.browserElementStore();
    // Object names of a type come only from the store; an unloaded selected schema gets none and
    // starts no read.
    return store && schemaLoaded(store->selectedSchema())
               ? controller_.completionNames().objectNamesOfType(kind)
               : QStringList();
}

QStringList BrowserCompletionSource::autoCompleteNeedsTableAndViewNamesForAutoComplete()
{
    const BrowserElementStore *store = controller_.browserElementStore();
    if (!store || store->selectedSchema().isNull())
        return {};
    // For a loaded selected schema the store answers across all loaded schemas. Otherwise the
    // selected schema is read in the background and qualified against itself.
    if (schemaLoaded(store->selectedSchema()))
        return controller_.completionNames().tableAndViewNames();
    return tableNamesReadFor(store->selectedSchema(), store->selectedSchema());
}

QStringList
BrowserCompletionSource::autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema(const QString &schema)
{
    const BrowserElementStore *store = controller_.browserElementStore();
    // With no store the completion names answer empty. A null schema also lands here and walks
    // every loaded schema.
    if (!store || schema.isEmpty() || schemaLoaded(schema))
        return controller_.completionNames().tableAndViewNamesInSchema(schema);
    // As for a loaded schema, the names come qualified against the selected schema: the user has typed
    // the schema already.
    return tableNamesReadFor(schema, store->selectedSchema());
}

QStringList BrowserCompletionSource::tableNamesReadFor(const QString &schema, const QString &qualifier)
{
    // A read that came back, even with no names, is answered. A missing read, or no backend
    // browser, starts a read and answers empty for now.
    const auto read = tableNames_.constFind(schema);
    const VornRootClientPtr &root = controller_.vornRoot();
    const std::shared_ptr<VornBrowserClient> browser = root ? root->browser() : nullptr;
    if (read == tableNames_.cend() || !browser) {
        readTableNamesInBackground(schema);
        return {};
    }
    QStringList names;
    for (const TableName &table : *read)
        names.append(browser->qualifiedTableNameOfElement(table.type, qualifier, table.name));
    return BrowserCompletionNames::uniqueAndSorted(names);
}

void BrowserCompletionSource::readTableNamesInBackground(const QString &schema)
{
    const VornRootClientPtr &root = controller_.vornRoot();
    // No second read is started for a schema already being read. Without a root nothing is read,
    // and the next question tries again.
    if (!root || tableNamesReading_.contains(schema))
        return;
    tableNamesReading_.insert(schema);
    using Read = std::optional<QList<TableName>>;
    // Three functions are handed over. The first reads in the background without touching this
    // source. The second receives its result and updates the member sets. The third turns a
    // failure message into a result.
    BackgroundRunner::run(
        {controller_.threadController(), BackgroundOwner::aliveWhile(alive_), {}}, {},
        BackgroundTask(warmThreadName).asDaemon(),
        [root, schema]() -> Read {
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            // A false from readElementsOfSchemaWhenFree gives nullopt. The finish then only clears
            // the reading mark, so the next question reads again.
            if (!browser || !browser->readElementsOfSchemaWhenFree(schema))
                return std::nullopt;
            QList<TableName> names;
            // Tables, then views, each kept with its type so the backend can qualify it by type
            // when answering.
            for (const QString &type : {QStringLiteral("TABLE"), QStringLiteral("VIEW")}) {
                for (const QString &name : browser->elementsOfTypeInSchemaLike(type, schema, QString("")))
                    names.append({type, name});
            }
            return names;
        },
        [this, schema](const Read &read) {
            tableNamesReading_.remove(schema);
            if (read) {
                tableNames_.insert(schema, *read);
                emit namesArrived();
            }
        },
        [](const QString &) { return Read(); });
}

QStringList BrowserCompletionSource::autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables(
    const QStringList &tables, bool restrictedToTables,
    const std::optional<QList<SQLCompletionAlias>> &usedAliases)
{
    const BrowserElementStore *store = controller_.browserElementStore();
    // Columns are offered only for a loaded selected schema; any other gets nothing and starts no
    // read.
    if (!store || !schemaLoaded(store->selectedSchema()))
        return {};
    const QString schema = store->selectedSchema();
    // The first question per schema starts the catalog read and returns empty. Later ones go to
    // the completion names, which query the backend.
    if (!columnsKnown_.contains(schema)) {
        readColumnsInBackground(schema);
        return {};
    }
    std::optional<QList<CompletionAlias>> aliases;
    // The editor's alias type is copied into the names' own type. An absent list stays absent,
    // which keeps join conditions off and gives a different cache key than an empty list.
    if (usedAliases) {
        aliases.emplace();
        for (const SQLCompletionAlias &alias : *usedAliases)
            aliases->append({alias.alias, alias.refers});
    }
    return controller_.completionNames().columnNamesInTables(tables, restrictedToTables, aliases);
}

// Reading a schema's columns and keys may take a while; once the backend holds them, questions about them
// are answered from its cache. The backend reads only while no statement holds the connection.
void BrowserCompletionSource::readColumnsInBackground(const QString &schema)
{
    const VornRootClientPtr &root = controller_.vornRoot();
    if (!root || columnsReading_.contains(schema))
        return;
    columnsReading_.insert(schema);
    BackgroundRunner::run(
        {controller_.threadController(), BackgroundOwner::aliveWhile(alive_), {}}, {},
        BackgroundTask(warmThreadName).asDaemon(),
        [root, schema] {
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            if (!browser)
                return false;
            // Asking for every column, and for the keys with an empty table name, is done for its
            // effect on the backend; the key list itself is discarded. An empty column list counts
            // as not read, so that schema is read again on its next question.
            const bool read = !browser->allColumnsInSchema(schema).isEmpty();
            browser->exportedKeysInSchemaAndTable(schema, QString());
            return read;
        },
        [this, schema](bool known) {
            columnsReading_.remove(schema);
            if (known) {
                columnsKnown_.insert(schema);
                emit namesArrived();
            }
        },
        [](const QString &) { return false; });
}
