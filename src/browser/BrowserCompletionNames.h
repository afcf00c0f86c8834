#pragma once

#include "browser/CompletionAlias.h"
#include "kit/VolatileCache.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

class BrowserElementStore;
class ConnectedController;
class VornBrowserClient;

// The names the SQL editor's completion offers, from the browser's loaded store and the backend browser
// of the connection: tables and views (qualified as the backend words them), objects of a type, and the
// columns of tables with the sequences and the join conditions of aliased tables. Lists are sorted
// case-insensitively, without duplicates. Column lists are cached for five minutes (50 at most) until
// the schema or the metadata changes. The column list and the cache may be asked from any thread.
class BrowserCompletionNames
{
public:
    // store gives the browser's shown store; null without one.
    BrowserCompletionNames(ConnectedController &connection,
                           std::function<const BrowserElementStore *()> store);

    QStringList tableAndViewNames();
    // A null schema walks every loaded schema.
    QStringList tableAndViewNamesInSchema(const QString &schema);
    QStringList objectNamesOfType(const QString &type);
    QStringList columnNamesInTables(const QStringList &tables, bool restrictedToTables,
                                    const std::optional<QList<CompletionAlias>> &usedAliases);
    static QStringList uniqueAndSorted(const QStringList &names);
    void clearCache();
    // Seconds on a steady scale for the column cache; for tests.
    void setCacheClock(VolatileCache::Clock clock);

private:
    std::shared_ptr<VornBrowserClient> backendBrowser() const;
    QStringList sequenceNames(VornBrowserClient &browser, const QString &schema) const;
    QStringList joinConditions(VornBrowserClient &browser, const QString &schema, const QString &table,
                               const QList<CompletionAlias> &aliases) const;

    ConnectedController &connection_;
    std::function<const BrowserElementStore *()> store_;
    mutable std::mutex cacheMutex_;
    VolatileCache columnCache_{50, 300.0};
};
