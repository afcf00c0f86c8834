/*
 * Builds the condition text of query parts by asking the backend's condition-text object, which
 * conditionTexts fetches anew on each call. Each method sends that object a three-argument
 * selector and converts the answer to a QString.
 */
#include "client/JavaCall.h"
#include "client/VornResultset.h"

QoJavaObjectPtr VornResultset::conditionTexts() const
{
    return JavaCall::object(object_, QStringLiteral("conditionTexts"));
}

QString VornResultset::queryPartForColumnValueAndOperator(const QString &columnName, const QString &value,
                                                          const QString &operatorCode) const
{
    // The backend takes column, operator, value: a different order from this method's parameters.
    return JavaCall::send(conditionTexts(), QStringLiteral("compared:::"), {columnName, operatorCode, value})
        .toString();
}

QString VornResultset::queryPartForColumnAndValue(const QString &columnName, const QString &value,
                                                  bool negative) const
{
    // A null value is sent as an invalid QVariant rather than as a string, so a null value and an
    // empty one reach the backend differently.
    const QVariant javaValue = value.isNull() ? QVariant() : QVariant(value);
    return JavaCall::send(conditionTexts(), QStringLiteral("equalTo:::"), {columnName, javaValue, negative})
        .toString();
}

QString VornResultset::inQueryForColumnAndValues(const QString &columnName, const QStringList &values,
                                                 bool negative) const
{
    return JavaCall::send(conditionTexts(), QStringLiteral("oneOf:::"), {columnName, values, negative})
        .toString();
}
