/*
 * Builds completion name lists by walking the sections of the browser's store, asking the backend
 * browser to qualify each name, then removing duplicates and collating case-insensitively. The
 * store and the backend browser are fetched again on every call, and each lookup returns an empty
 * list when either is missing. Only column lists are cached. columnNamesInTables builds a key from
 * its three arguments and answers from the cache under the mutex when it can. Otherwise it gathers
 * columns, sequence names and join conditions, then stores the sorted result under that key.
 */
#include "browser/BrowserCompletionNames.h"

#include "browser/BrowserElementStore.h"
#include "client/VornBrowserClient.h"
#include "connection/ConnectedController.h"

#include <QCollator>

#include <algorithm>

namespace
{

const QString tablesAndViews = QStringLiteral("TABLE");

QString joinedList(const QStringList &list)
{
    return list.join(QChar(0x1f));
}

// Equal arguments give equal keys; a missing list differs from an empty one.
QString columnCacheKey(const QStringList &tables, bool restricted,
                       const std::optional<QList<CompletionAlias>> &aliases)
{
    // Each alias adds its alias, then what it refers to, so the pairs keep their order in the key.
    QStringList aliasParts;
    if (aliases) {
        for (const CompletionAlias &alias : *aliases)
            aliasParts << alias.alias << alias.refers;
    }
    // Tables joined, a separator, the restricted flag as 1 or 0, a separator, then A followed by
    // the alias pairs, or N when no alias list was given. E.g. tables {a, b}, restricted, no
    // aliases gives a, b joined, then 1, then N.
    return QStringLiteral("%1\x1e%2\x1e%3%4")
        .arg(joinedList(tables), restricted ? QStringLiteral("1") : QStringLiteral("0"),
             aliases ? QStringLiteral("A") : QStringLiteral("N"), joinedList(aliasParts));
}

} // namespace

BrowserCompletionNames::BrowserCompletionNames(ConnectedController &connection,
                                               std::function<const BrowserElementStore *()> store)
    : connection_(connection), store_(std::move(store))
{
}

std::shared_ptr<VornBrowserClient> BrowserCompletionNames::backendBrowser() const
{
    // vornRoot() is asked twice; a null root gives a null browser.
    return connection_.vornRoot() ? connection_.vornRoot()->browser() : nullptr;
}

QStringList BrowserCompletionNames::uniqueAndSorted(const QStringList &names)
{
    // removeDuplicates compares exactly, so names that differ only in case both stay. stable_sort
    // then keeps their input order where the collator finds them equal.
    QStringList unique = names;
    unique.removeDuplicates();
    // The collator uses the default locale's collation with case ignored.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(unique.begin(), unique.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return unique;
}

QStringList BrowserCompletionNames::tableAndViewNames()
{
    return tableAndViewNamesInSchema(QString());
}

QStringList BrowserCompletionNames::tableAndViewNamesInSchema(const QString &schema)
{
    const BrowserElementStore *store = store_();
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    // A store with no schema loaded at all has nothing to walk.
    if (!store || !browser || store->sectionsPerSchema().isEmpty())
        return {};
    QStringList walked;
    // A null schema walks every loaded schema, but only once a schema is selected. An empty
    // non-null string is not null, so it is walked as a schema of its own.
    if (schema.isNull()) {
        if (store->selectedSchema().isNull())
            return {};
        walked = store->sectionsPerSchema().keys();
    } else {
        walked = {schema};
    }
    QStringList names;
    for (const QString &walkedSchema : std::as_const(walked)) {
        for (const BrowserElementSectionPtr &section : store->sectionsOfSchema(walkedSchema)) {
            if (section->type() != BrowserElementSection::TablesAndViews)
                continue;
            for (const BrowserElementPtr &element : section->elements()) {
                // With a null schema each name is qualified by its own schema. With a given schema
                // it is qualified against the selected one, as the completion source does for a
                // schema the user typed.
                const QString qualifier = schema.isNull() ? element->schema() : store->selectedSchema();
                names.append(
                    browser->qualifiedTableNameOfElement(element->type(), qualifier, element->name()));
            }
        }
    }
    return uniqueAndSorted(names);
}

QStringList BrowserCompletionNames::objectNamesOfType(const QString &type)
{
    const BrowserElementStore *store = store_();
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    // Only the selected schema's sections are searched, across every section type, matching the
    // element's type string exactly.
    if (!store || !browser || store->selectedSchema().isNull())
        return {};
    QStringList names;
    for (const BrowserElementSectionPtr &section : store->sectionsOfSchema(store->selectedSchema())) {
        for (const BrowserElementPtr &element : section->elements()) {
            if (element->type() == type)
                names.append(browser->qualifiedTableNameOfElement(element->type(), element->schema(),
                                                                  element->name()));
        }
    }
    return uniqueAndSorted(names);
}

QStringList BrowserCompletionNames::sequenceNames(VornBrowserClient &browser, const QString &schema) const
{
    // The sequence names come straight from the backend, without qualification.
    return browser.elementsOfTypeInSchemaLike(QStringLiteral("SEQUENCE"), schema, QString(""));
}

QStringList
BrowserCompletionNames::columnNamesInTables(const QStringList &tables, bool restrictedToTables,
                                            const std::optional<QList<CompletionAlias>> &usedAliases)
{
    const BrowserElementStore *store = store_();
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    if (!store || !browser)
        return {};
    // The lock covers only the lookup, not the gathering. Two threads that miss at once both
    // gather, and the later store wins.
    const QString key = columnCacheKey(tables, restrictedToTables, usedAliases);
    {
        std::lock_guard lock(cacheMutex_);
        const QVariant cached = columnCache_.objectForKey(key);
        if (cached.isValid())
            return cached.toStringList();
    }
    const QString schema = store->selectedSchema();
    QStringList names;
    // No tables means every column of the selected schema.
    if (tables.isEmpty()) {
        names = browser->allColumnsInSchema(schema);
    } else {
        for (const QString &table : tables) {
            // Tables are looked up by name in the selected schema; names the store does not know
            // are skipped.
            const BrowserElementPtr element = store->findElementInStoreWithName(table, schema);
            if (!element)
                continue;
            // A sequence among the tables ends the search with just these two names; this answer
            // is not cached.
            if (element->browserType() == BrowserElement::Sequence)
                return {QStringLiteral("nextval"), QStringLiteral("currval")};
            names += browser->allColumnsInTable(schema, element->name());
        }
    }
    // Unrestricted lists also offer the schema's sequence names.
    if (!restrictedToTables)
        names += sequenceNames(*browser, schema);
    // Join conditions come only for exactly one table and when an alias list was given; an empty
    // list adds none.
    if (!tables.isEmpty() && usedAliases && tables.size() == 1)
        names += joinConditions(*browser, schema, tables.first(), *usedAliases);
    names = uniqueAndSorted(names);
    // Stored under the same key it was looked up with, so an identical question is answered from
    // here until the entry expires or clearCache runs.
    std::lock_guard lock(cacheMutex_);
    columnCache_.setObject(names, key);
    return names;
}

// "column = alias.column" for each key or equal column name between the table and an aliased table.
QStringList BrowserCompletionNames::joinConditions(VornBrowserClient &browser, const QString &schema,
                                                   const QString &table,
                                                   const QList<CompletionAlias> &aliases) const
{
    const QStringList columns = browser.allColumnsInTable(schema, table);
    QStringList conditions;
    for (const CompletionAlias &alias : aliases) {
        // An alias that refers to the table itself yields no condition.
        if (alias.refers == table)
            continue;
        // Only key entries that name the aliased table as foreignName count below.
        const QList<ForeignKeyEntry> keys = browser.exportedKeysInSchemaAndTable(schema, table);
        const QStringList referredColumns = browser.allColumnsInTable(schema, alias.refers);
        // E.g. table orders with alias c for customers: a key customer_id to customers.id gives
        // "customer_id = c.id", and a column note in both tables gives "note = c.note".
        for (const QString &column : columns) {
            for (const ForeignKeyEntry &key : keys) {
                if (key.column == column && key.foreignName == alias.refers)
                    conditions.append(
                        QStringLiteral("%1 = %2.%3").arg(column, alias.alias, key.foreignColumn));
            }
            if (referredColumns.contains(column))
                conditions.append(QStringLiteral("%1 = %2.%3").arg(column, alias.alias, column));
        }
    }
    return conditions;
}

void BrowserCompletionNames::clearCache()
{
    std::lock_guard lock(cacheMutex_);
    columnCache_.clear();
}

void BrowserCompletionNames::setCacheClock(VolatileCache::Clock clock)
{
    std::lock_guard lock(cacheMutex_);
    // Replaces the cache with a fresh one of the same limits, so every cached list is dropped as
    // well.
    columnCache_ = VolatileCache(50, 300.0, std::move(clock));
}
