/*
 * One filter, made on the first install() and owned by the application, sees every widget's Show
 * event. It moves a file dialog still at the working folder to home until some dialog has been
 * accepted.
 */
#include "kit/FileDialogStartFolder.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>

void FileDialogStartFolder::install()
{
    // Static, so further calls install nothing more.
    static FileDialogStartFolder *watcher = [] {
        auto *filter = new FileDialogStartFolder;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(watcher);
}

bool FileDialogStartFolder::eventFilter(QObject *watched, QEvent *event)
{
    // As it shows: its folder is set by then.
    if (event->type() != QEvent::Show)
        return false;
    auto *dialog = qobject_cast<QFileDialog *>(watched);
    if (!dialog)
        return false;
    connect(dialog, &QFileDialog::accepted, this, [this] { chosen_ = true; });
    if (!chosen_ && QDir(dialog->directory()) == QDir::current() && QDir::current() != QDir::home())
        dialog->setDirectory(QDir::homePath());
    return false;
}
