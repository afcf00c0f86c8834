/*
 * Turns the quick filter conditions into one line of text. For each column it looks up the
 * operator's title for the column's type, then joins column, title and value. A free condition
 * goes in as its value, and a condition without a value is left out, except a null test.
 */
#include "transfer/PrintFilterText.h"

#include "resultset/QuickFilterConditions.h"
#include "resultset/QuickFilterOperatorTitles.h"

#include <QStringList>

namespace
{
const QString freeCondition = QStringLiteral("__CUSTOM_FILTER__");
} // namespace

QString PrintFilterText::describe(const QuickFilterConditions &conditions)
{
    const QVariantList columns = conditions.columns();
    const QVariantList operators = conditions.operators();
    const QVariantList values = conditions.values();
    QStringList described;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString column = columns.at(i).toString();
        // Operators and values are read with value(), so if either list is shorter than the
        // columns, the code or value is empty rather than out of range.
        const QString code = operators.value(i).toString();
        const QString value = values.value(i).toString();
        const QString title =
            textualOperatorForOperator(code, conditions.typeOfColumn(column).value_or(QString()));
        if (column == freeCondition) {
            if (!value.isEmpty())
                described.append(value);
        } else if (code == QLatin1String("IS NULL") || code == QLatin1String("NOT IS NULL")) {
            described.append(QStringLiteral("%1 %2").arg(column, title));
        } else if (!value.isEmpty()) {
            described.append(QStringLiteral("%1 %2 %3").arg(column, title, value));
        }
    }
    return described.join(QStringLiteral(", "));
}
