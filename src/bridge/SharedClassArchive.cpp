#include "bridge/SharedClassArchive.h"

#include <QDateTime>
#include <QFileInfo>

QString SharedClassArchive::option(const QString &archivePath, const QStringList &dumpedFrom)
{
    const QFileInfo archive(archivePath);
    if (!archive.isFile())
        return {};
    const QDateTime dumped = archive.lastModified();
    for (const QString &path : dumpedFrom) {
        const QFileInfo source(path);
        // A package manager keeps a file's modification time from the package: its installation
        // shows only in the status-change time.
        if (!source.exists() || source.lastModified() > dumped || source.metadataChangeTime() > dumped)
            return {};
    }
    return QStringLiteral("-XX:SharedArchiveFile=%1").arg(archivePath);
}
