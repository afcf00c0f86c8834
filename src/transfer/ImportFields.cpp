#include "transfer/ImportFields.h"

void ImportFields::truncate(qsizetype count)
{
    if (count >= size())
        return;
    spans_.resize(size_t(qMax<qsizetype>(count, 0)));
    text_.truncate(spans_.empty() ? 0 : spans_.back().from + spans_.back().length);
}

QString ImportFields::value(qsizetype index) const
{
    const QStringView field = at(index);
    if (field.isNull())
        return QString();
    // toString of an empty view is a null string; an empty text is not NULL.
    return field.isEmpty() ? QStringLiteral("") : field.toString();
}

QStringList ImportFields::toList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(value(i));
    return list;
}
