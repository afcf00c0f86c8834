/*
 * Finds the program's installed folders from one prefix. The main bundle's prefix is either set
 * explicitly, under a mutex, or taken as the parent of the executable's folder. Resource and
 * binary paths add fixed subfolders to that prefix. The info dictionary is read again from its
 * property list on every call.
 */
#include "platform/Bundle.h"

#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace
{
std::mutex mainBundleMutex;
QString mainBundlePrefix;

// The program's folder is known before its application object is made (the VM starts ahead of it),
// from where the system says the running executable is.
QString executableFolder()
{
    // Without an application object, the /proc/self/exe link names the running executable, and its
    // folder is the answer.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
}

QString defaultPrefix()
{
    return QDir::cleanPath(executableFolder() + QStringLiteral("/.."));
}
} // namespace

Bundle::Bundle(QString prefix) : prefix_(QDir::cleanPath(prefix)) {}

Bundle Bundle::mainBundle()
{
    std::lock_guard lock(mainBundleMutex);
    // An empty stored prefix counts as unset, so setting an empty prefix brings the default back.
    return Bundle(mainBundlePrefix.isEmpty() ? defaultPrefix() : mainBundlePrefix);
}

void Bundle::setMainBundlePrefix(const QString &prefix)
{
    std::lock_guard lock(mainBundleMutex);
    mainBundlePrefix = prefix;
}

QString Bundle::resourcePath() const
{
    return prefix_ + QStringLiteral("/share/vorn");
}

QString Bundle::pathForResource(const QString &relativePath) const
{
    return resourcePath() + QLatin1Char('/') + relativePath;
}

QString Bundle::executableFolder() const
{
    return prefix_ + QStringLiteral("/bin");
}

QVariantMap Bundle::infoDictionary() const
{
    const QString path = pathForResource(QStringLiteral("Info.plist"));
    QString error;
    const QVariant info = PropertyList::readFile(path, &error);
    // Anything but a map, including a failed read, is logged and gives an empty map, so key
    // lookups then answer invalid values.
    if (info.metaType().id() != QMetaType::QVariantMap) {
        qWarning().noquote() << QStringLiteral("Info.plist unreadable at %1: %2").arg(path, error);
        return {};
    }
    return info.toMap();
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const
{
    return infoDictionary().value(key);
}
