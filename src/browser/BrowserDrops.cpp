/*
 * Handles grid columns dropped on browser objects: it decides whether a target takes the dragged
 * column, offers the target's columns, remembers recent targets and builds the store of drop
 * targets. Recent targets live in one map under the connection's quickfilterDrops setting, keyed
 * by dropSourceKey. showTargetsFor passes that source's recent targets into the target store it
 * builds. Each accepted drop records the target under the filter's previous source and column,
 * points the filter at the target, then hands it to deliver. deliver either calls the new-tab
 * callback or the load callback.
 */
#include "browser/BrowserDrops.h"

#include "browser/BrowserElementStore.h"
#include "browser/BrowserSettingKey.h"
#include "client/VornBrowserClient.h"
#include "connection/ConnectedController.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace
{
QStringList identifiersOf(const QVariant &value)
{
    return value.toStringList();
}

// Without a stored preference the limit is 5.
qint64 recentLimit()
{
    const UserDefaults &defaults = UserDefaults::standard();
    return defaults.contains(PreferenceKey::browser_recent_count)
               ? defaults.integerForKey(PreferenceKey::browser_recent_count)
               : 5;
}

// A name as a part of a drop-source key: the separator and the escape are escaped, and so is a
// leading "[", so that no table can pose as a statement's result.
QString escapedKeyPart(const QString &part)
{
    // Backslashes are escaped before hyphens, or the backslash added before a hyphen would itself
    // be doubled; for example "a-b" becomes "a\-b" and "a\b" becomes "a\\b".
    QString escaped = part;
    escaped.replace('\\', QLatin1String("\\\\")).replace('-', QLatin1String("\\-"));
    // A leading "[" gets a backslash ("[x" becomes "\[x"), so no escaped table name can begin like
    // the "[[SQL-" key of a statement's result.
    if (escaped.startsWith('['))
        escaped.prepend('\\');
    return escaped;
}
} // namespace

BrowserDrops::BrowserDrops(ConnectedController &connection, NewTab newTab, Load load)
    : connection_(connection), newTab_(std::move(newTab)), load_(std::move(load))
{
}

QString BrowserDrops::dropSourceKey(const BrowserElement &source, const QString &column)
{
    // Every statement result shares one key per column, for example "[[SQL-id", whatever the
    // statement was.
    if (source.browserType() == BrowserElement::StatementResult)
        return QStringLiteral("[[SQL-%1").arg(escapedKeyPart(column));
    // With the hyphens escaped, table "a-b" with column "c" gives "a\-b-c", while table "a" with
    // column "b-c" gives "a-b\-c", so the two keys differ.
    return QStringLiteral("%1-%2").arg(escapedKeyPart(source.name()), escapedKeyPart(column));
}

void BrowserDrops::storeRecentDrop(const BrowserElement &source, const QString &column,
                                   const BrowserElement &target)
{
    // The whole map is read, changed and written back, so the other sources' entries are kept.
    QVariantMap drops = connection_.connectionSettingsWithName(BrowserSettingKey::quickfilterDrops).toMap();
    const QString key = dropSourceKey(source, column);
    QStringList targets = identifiersOf(drops.value(key));
    const QString identifier = target.serializableIdentifier();
    // A target already listed keeps its place; it is not moved to the end.
    if (!targets.contains(identifier))
        targets.append(identifier);
    const quint64 limit = quint64(recentLimit());
    // The oldest targets sit at the front and are removed first: with a limit of 5 and six
    // entries, the first one goes, and a limit of 0 stores an empty list.
    while (quint64(targets.size()) > limit)
        targets.removeFirst();
    drops.insert(key, targets);
    connection_.setConnectionSettingWithName(BrowserSettingKey::quickfilterDrops, drops);
}

QList<BrowserElementPtr> BrowserDrops::recentDropElements(const BrowserElement &source, const QString &column)
{
    const QVariantMap drops =
        connection_.connectionSettingsWithName(BrowserSettingKey::quickfilterDrops).toMap();
    QList<BrowserElementPtr> elements;
    // Identifiers that no longer resolve to an element are skipped but stay stored.
    for (const QString &identifier : identifiersOf(drops.value(dropSourceKey(source, column)))) {
        if (BrowserElementPtr element = BrowserElement::elementForIdentifier(identifier))
            elements.append(element);
    }
    return elements;
}

bool BrowserDrops::shouldAcceptDrop(const FilterPtr &filter, const BrowserElementPtr &target,
                                    const QString &column, bool newTab)
{
    if (!filter || !target)
        return false;
    // The drop is recorded under the filter's old source and column before they are overwritten; a
    // filter without an element records nothing.
    if (filter->element())
        storeRecentDrop(*filter->element(), filter->columnName(), *target);
    filter->setElement(target);
    filter->setColumnName(column);
    return deliver(filter, target, newTab, true);
}

bool BrowserDrops::shouldAcceptDrop(const FilterPtr &filter, const BrowserElementPtr &target, bool newTab)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    if (!filter || !target || !browser)
        return false;
    const QString column = filter->columnName();
    const QList<ForeignKeyEntry> keys =
        browser->exportedKeysForColumnInSchemaAndTable(column, target->schema(), target->name());
    const QStringList targetColumns = browser->allColumnsInTable(target->schema(), target->name());
    // A key from the target's column to the dragged table accepts the drop; so does a column of the
    // dragged name.
    const QString sourceName = filter->element() ? filter->element()->name() : QString();
    bool accepted = false;
    // Only the first key whose foreign table is the dragged table counts; with no source name, no
    // key matches.
    const auto byKey = std::find_if(keys.cbegin(), keys.cend(), [&sourceName](const ForeignKeyEntry &key) {
        return !sourceName.isNull() && key.foreignName == sourceName;
    });
    // A matching key decides on its own: the drop is accepted only if the key names a foreign
    // column, even when the target also has a column of the dragged name.
    if (byKey != keys.cend())
        accepted = !byKey->foreignColumn.isEmpty();
    else
        accepted = !column.isNull() && targetColumns.contains(column);
    if (!accepted)
        return false;
    // This form keeps the filter's column; only its element changes to the target.
    if (filter->element())
        storeRecentDrop(*filter->element(), column, *target);
    filter->setElement(target);
    return deliver(filter, target, newTab, false);
}

bool BrowserDrops::deliver(const FilterPtr &filter, const BrowserElementPtr &target, bool newTab, bool later)
{
    // Returns false because nothing is loaded in this browser; a load here returns true.
    if (newTab) {
        newTab_(target, filter);
        return false;
    }
    load_(filter, later);
    return true;
}

QStringList BrowserDrops::dropColumnsAvailableFor(const Filter &filter, const BrowserElement &target,
                                                  bool *hasDefault)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    if (!browser)
        return {};
    const BrowserElementPtr source = filter.element();
    const QString sourceName = source ? source->name() : QString();
    // Keys are looked up from the dragged column of the source's schema and table; without a
    // source, both are empty.
    const QList<ForeignKeyEntry> keys = browser->exportedKeysForColumnInSchemaAndTable(
        filter.columnName(), source ? source->schema() : QString(), sourceName);
    const QStringList targetColumns = browser->allColumnsInTable(target.schema(), target.name());
    QStringList columns;
    // A key between the dragged column and the target table names the target's column.
    for (const ForeignKeyEntry &key : keys) {
        // Only keys that point at this target table suggest a column.
        if (key.foreignName == target.name() && !key.foreignColumn.isEmpty())
            columns.append(key.foreignColumn);
    }
    // A same-named column is suggested too, so it can also appear among the key columns.
    if (targetColumns.contains(filter.columnName()))
        columns.append(filter.columnName());
    if (!columns.isEmpty()) {
        if (hasDefault)
            *hasDefault = true;
        // Example: dragged column "id", a key to column "customer_id" of this target, and target
        // columns [customer_id, total] give ["customer_id", "", "customer_id", "total"] with
        // hasDefault set; when nothing is suggested, hasDefault is left untouched.
        columns.append(QString(""));
    }
    return columns + targetColumns;
}

bool BrowserDrops::showTargetsFor(const BrowserElement &source, const QString &column,
                                  const BrowserElementStore &base)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    if (!browser)
        return false;
    // A statement result has no table of its own, so it uses the base store's selected schema and
    // an empty table name.
    const bool statement = source.browserType() == BrowserElement::StatementResult;
    // Each call replaces the previous target store.
    targetStore_ = BrowserElementStore::exportedBrowserElementStoreForVornBrowser(
        *browser, statement ? base.selectedSchema() : source.schema(), statement ? QString() : source.name(),
        column, base, recentDropElements(source, column));
    return true;
}
