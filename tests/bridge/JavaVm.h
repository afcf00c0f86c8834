#pragma once

// The VM's own state, for tests elsewhere whose subject depends on it: the Java platform's classes
// reached through the bridge, which the typed clients of the backend rightly do not offer.
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"
#include "bridge/QoJavaObject.h"

#include <QString>
#include <QVariant>

namespace JavaVm
{

// The most the VM's heap may grow to, in bytes.
inline qint64 maxHeapBytes(QoJavaBridge *bridge)
{
    const QoJavaObjectPtr runtime =
        bridge->classForName("java/lang/Runtime")->callStatic("getRuntime").value<QoJavaObjectPtr>();
    return runtime->call("maxMemory").toLongLong();
}

// Two lists that hold each other: writing either as text never ends.
inline QoJavaObjectPtr listsHoldingEachOther(QoJavaBridge *bridge)
{
    QoJavaClass *listClass = bridge->classForName("java.util.ArrayList");
    const QoJavaObjectPtr first = listClass->newObject();
    const QoJavaObjectPtr second = listClass->newObject();
    first->call("add:", {QVariant::fromValue(second)});
    second->call("add:", {QVariant::fromValue(first)});
    return first;
}

// The answer of a class's static origin(), which the test driver jars give to say where they were found.
inline QString driverOrigin(QoJavaClass *driver)
{
    return driver->callStatic("origin", {}).toString();
}

// The VM's default time zone for the life of the object.
class DefaultTimeZone
{
public:
    DefaultTimeZone(QoJavaBridge *bridge, const QString &zone)
        : timeZone_(bridge->classForName("java.util.TimeZone")),
          previous_(timeZone_->callStatic("getDefault").value<QoJavaObjectPtr>())
    {
        const QVariant id = bridge->classForName("java.time.ZoneId")->callStatic("of:", {zone});
        timeZone_->callStatic("setDefault:", {timeZone_->callStatic("getTimeZone:", {id})});
    }
    ~DefaultTimeZone() { timeZone_->callStatic("setDefault:", {QVariant::fromValue(previous_)}); }
    DefaultTimeZone(const DefaultTimeZone &) = delete;
    DefaultTimeZone &operator=(const DefaultTimeZone &) = delete;

private:
    QoJavaClass *timeZone_;
    QoJavaObjectPtr previous_;
};

// The VM's default locale (a language tag) for the life of the object.
class DefaultLocale
{
public:
    DefaultLocale(QoJavaBridge *bridge, const QString &tag)
        : locale_(bridge->classForName("java.util.Locale")),
          previous_(locale_->callStatic("getDefault").value<QoJavaObjectPtr>())
    {
        locale_->callStatic("setDefault:", {locale_->callStatic("forLanguageTag:", {tag})});
    }
    ~DefaultLocale() { locale_->callStatic("setDefault:", {QVariant::fromValue(previous_)}); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QoJavaClass *locale_;
    QoJavaObjectPtr previous_;
};

} // namespace JavaVm
