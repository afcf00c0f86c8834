/*
 * Converts between Java Vector and Hashtable proxies and Qt lists and maps. The one-level
 * conversions read a Vector's elements through the bridge and walk a Hashtable through its keys
 * enumeration, keying the resulting map by each key's text. The recursive variants do the same but
 * descend into nested values whose class name is Vector or Hashtable. Conversions in the other
 * direction hand the Qt value to the bridge's objectForValue.
 */
#include "bridge/JavaUtils.h"

#include "bridge/QoJavaBridge.h"

namespace
{
const QString vectorClassName = QStringLiteral("java/util/Vector");
const QString hashtableClassName = QStringLiteral("java/util/Hashtable");

// A proxy key is named by its description and any other key by its QVariant string form, so two
// keys with the same text collapse into one map entry.
QString keyText(const QVariant &key)
{
    if (auto proxy = qvariant_cast<QoJavaObjectPtr>(key))
        return proxy->description();
    return key.toString();
}

// Yields a null pointer unless the variant holds exactly a QoJavaObjectPtr, so plain values pass
// through the checks that follow untouched.
QoJavaObjectPtr proxyOf(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QoJavaObjectPtr>() ? value.value<QoJavaObjectPtr>()
                                                                      : QoJavaObjectPtr();
}

// Visits the hashtable's pairs through its keys enumeration.
template <typename Visit> void forEachPair(const QoJavaObjectPtr &hashtable, Visit visit)
{
    if (!hashtable)
        return;
    const QoJavaObjectPtr keys = proxyOf(hashtable->call(QStringLiteral("keys")));
    while (keys && keys->call(QStringLiteral("hasMoreElements")).toBool()) {
        const QVariant key = keys->call(QStringLiteral("nextElement"));
        visit(key, hashtable->call(QStringLiteral("get:"), {key}));
    }
}
} // namespace

namespace JavaUtils
{

QVariantList arrayFromVector(const QoJavaObjectPtr &vector)
{
    return vector ? vector->bridge()->collectionElements(*vector) : QVariantList();
}

// Keeps the first occurrence of each element in Vector order. Equality is QVariant comparison, and
// each element scans the kept list, so the cost grows with the square of the element count.
QVariantList setFromVector(const QoJavaObjectPtr &vector)
{
    QVariantList distinct;
    for (const QVariant &element : arrayFromVector(vector)) {
        if (!distinct.contains(element))
            distinct << element;
    }
    return distinct;
}

QoJavaObjectPtr vectorFromArray(const QVariantList &array)
{
    return QoJavaBridge::javaBridge()->objectForValue(array);
}

// Values are inserted as they come, invalid ones included, unlike in
// recursiveCollectionsFromHashtable.
QVariantMap dictionaryFromHashtable(const QoJavaObjectPtr &hashtable)
{
    QVariantMap dictionary;
    forEachPair(hashtable,
                [&](const QVariant &key, const QVariant &value) { dictionary.insert(keyText(key), value); });
    return dictionary;
}

QoJavaObjectPtr hashtableFromDictionary(const QVariantMap &dictionary)
{
    return QoJavaBridge::javaBridge()->objectForValue(dictionary);
}

QVariant recursiveCollectionsFromJavaObject(const QVariant &object)
{
    const QoJavaObjectPtr proxy = proxyOf(object);
    if (!proxy)
        return object;
    if (proxy->className() == vectorClassName)
        return recursiveCollectionsFromVector(proxy);
    if (proxy->className() == hashtableClassName)
        return recursiveCollectionsFromHashtable(proxy);
    return object;
}

QVariantList recursiveCollectionsFromVector(const QoJavaObjectPtr &vector)
{
    QVariantList elements;
    for (const QVariant &element : arrayFromVector(vector))
        elements << recursiveCollectionsFromJavaObject(element); // nulls keep their place
    return elements;
}

QVariantMap recursiveCollectionsFromHashtable(const QoJavaObjectPtr &hashtable)
{
    QVariantMap dictionary;
    forEachPair(hashtable, [&](const QVariant &key, const QVariant &value) {
        const QVariant converted = recursiveCollectionsFromJavaObject(value);
        // Invalid converted values are dropped rather than stored, so their keys do not appear in
        // the map.
        if (converted.isValid())
            dictionary.insert(keyText(key), converted);
    });
    return dictionary;
}

} // namespace JavaUtils
