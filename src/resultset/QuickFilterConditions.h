#pragma once

#include "resultset/QuickFilterRequest.h"

#include <QString>
#include <QVariantList>

#include <mutex>
#include <optional>

class VornBrowserClient;

// The quick-filter conditions of a result-set model as its bar shows them: per condition a column, an
// operator code and a value (a free condition under the column "__CUSTOM_FILTER__"), and the columns the
// bar offers, each a map with its "name" and "type". Any thread: a worker may take them while the main
// thread reads.
class QuickFilterConditions
{
public:
    QVariantList columnInfo() const;
    QVariantList columns() const;
    QVariantList operators() const;
    QVariantList values() const;
    void set(const QuickFilterRequest &request);
    // The conditions and offered columns of the browser's object; none without a browser.
    void takeFrom(const VornBrowserClient *browser);
    // The request differs in its values alone: the same columns, and the same operators or a single one
    // where the conditions hold one empty operator.
    bool haveLayoutOf(const QuickFilterRequest &request) const;
    // The type the bar gives the column ("S", "N", "D", ...); none for a column it does not offer.
    std::optional<QString> typeOfColumn(const QString &columnName) const;
    // The conditions as text, joined by ", ": the free condition as written, a NULL test without a value,
    // others as column, operator and value. A condition without a value adds nothing of its own, but
    // the separator of a later condition is still written.
    QString text() const;

private:
    mutable std::mutex mutex_;
    QVariantList columnInfo_;
    QVariantList columns_;
    QVariantList operators_;
    QVariantList values_;
};
