/*
 * Holds a result set's quick-filter state in four lists guarded by one mutex: the columns the bar
 * offers, and the parallel columns, operators and values of its conditions. The getters each lock
 * and return a copy. `set` replaces the conditions from a request, and `takeFrom` replaces all
 * four lists from a browser client. `haveLayoutOf` and `text` read the lists under the lock to
 * compare a request or to render the conditions.
 */
#include "resultset/QuickFilterConditions.h"

#include "client/VornBrowserClient.h"

namespace
{
const QString customFilterColumn = QStringLiteral("__CUSTOM_FILTER__");
} // namespace

QVariantList QuickFilterConditions::columnInfo() const
{
    std::lock_guard lock(mutex_);
    return columnInfo_;
}

QVariantList QuickFilterConditions::columns() const
{
    std::lock_guard lock(mutex_);
    return columns_;
}

QVariantList QuickFilterConditions::operators() const
{
    std::lock_guard lock(mutex_);
    return operators_;
}

QVariantList QuickFilterConditions::values() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

void QuickFilterConditions::set(const QuickFilterRequest &request)
{
    std::lock_guard lock(mutex_);
    columns_ = request.columns;
    operators_ = request.operators;
    values_ = request.values;
}

void QuickFilterConditions::takeFrom(const VornBrowserClient *browser)
{
    std::lock_guard lock(mutex_);
    columnInfo_ = browser ? browser->quickFilterColumnInfo() : QVariantList();
    columns_ = browser ? browser->quickFilterColumns() : QVariantList();
    operators_ = browser ? browser->quickFilterOperators() : QVariantList();
    // The browser may have no values at all, which gives an empty list. The values can then be
    // shorter than the columns, and `text` copes with that through `value(i)`.
    values_ = browser ? browser->quickFilterValues().value_or(QVariantList()) : QVariantList();
}

bool QuickFilterConditions::haveLayoutOf(const QuickFilterRequest &request) const
{
    std::lock_guard lock(mutex_);
    // For example, stored operators `{""}` and request operators `{"="}` on the same columns count
    // as the same layout, so only the values differ.
    return request.columns == columns_ &&
           (request.operators == operators_ ||
            (request.operators.size() == 1 && operators_ == QVariantList{QString()}));
}

std::optional<QString> QuickFilterConditions::typeOfColumn(const QString &columnName) const
{
    // `columnInfo()` takes `mutex_` itself and returns a copy, so this loop runs without the lock.
    // Locking here as well would lock the non-recursive `std::mutex` twice on one thread.
    for (const QVariant &entry : columnInfo()) {
        const QVariantMap column = entry.toMap();
        if (column.value(QStringLiteral("name")).toString() == columnName)
            return column.value(QStringLiteral("type")).toString();
    }
    return std::nullopt;
}

QString QuickFilterConditions::text() const
{
    std::lock_guard lock(mutex_);
    QString description;
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            description += QStringLiteral(", ");
        const QString column = columns_[i].toString();
        // The operators and values may be shorter than the columns. Past their end, `value(i)`
        // gives an invalid variant, which turns into an empty string.
        const QString op = operators_.value(i).toString();
        const QString value = values_.value(i).toString();
        // Example: columns `{"name","age","city"}`, operators `{"LIKE","IS NULL","="}` and values
        // `{"a%","",""}` give "name LIKE a%, age IS NULL, " (the empty city condition still leaves
        // its separator).
        if (column == customFilterColumn)
            description += value;
        else if (op == QLatin1String("IS NULL") || op == QLatin1String("NOT IS NULL"))
            description += QStringLiteral("%1 %2").arg(column, op);
        else if (!value.isEmpty())
            description += QStringLiteral("%1 %2 %3").arg(column, op, value);
    }
    return description;
}
