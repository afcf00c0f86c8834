/*
 * Moves a file that no longer reads to a timestamped name beside it, logging the outcome through
 * qWarning. keepUnreadableFileAsideAndTell calls keepUnreadableFileAside first, then picks its
 * message by whether the returned name is empty, and posts it on the default notification centre.
 */
#include "platform/UnreadableFile.h"

#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

const QString unreadableFileKeptNotification = QStringLiteral("UnreadableFileKept");

QString keepUnreadableFileAside(const QString &filePath)
{
    // The stamp has one-second resolution, so two files kept in the same second would share a
    // name; the loop below adds a counter.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.unreadable-%2").arg(filePath, stamp);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1.unreadable-%2-%3").arg(filePath, stamp).arg(n);
    QFile file(filePath);
    // When the rename fails, the file stays where it was, and the empty return tells the caller
    // not to write over it.
    if (file.rename(aside)) {
        qWarning().noquote() << filePath << "is not readable; kept as" << aside;
        return aside;
    }
    qWarning().noquote() << filePath << "is not readable and could not be kept:" << file.errorString();
    return {};
}

QString keepUnreadableFileAsideAndTell(const QString &filePath, const QString &contents)
{
    const QString aside = keepUnreadableFileAside(filePath);
    // An empty name selects the message that changes are not saved until quitting. Otherwise the
    // message names where the file was kept.
    const QString message =
        aside.isEmpty()
            ? QCoreApplication::translate("files", "Vorn could not read %1 in “%2”, nor move the file aside. "
                                                   "Until you quit, changes to %1 are not saved, so the file "
                                                   "stays as it is.")
                  .arg(contents, filePath)
            : QCoreApplication::translate("files", "Vorn could not read %1 and starts it anew. The file was "
                                                   "kept as “%2”.")
                  .arg(contents, aside);
    // Posted with no sender; listeners read the text under the "message" key.
    NotificationCenter::defaultCenter().postNotification(unreadableFileKeptNotification, nullptr,
                                                         {{"message", message}});
    return aside;
}
