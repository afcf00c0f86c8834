/*
 * Fills a menu with the recently opened documents and a last Clear Menu item that empties the
 * list. The menu is rebuilt from the list each time it is about to show.
 */
#include "app/RecentDocumentsMenu.h"

#include "app/VornDocumentController.h"
#include "tabs/MenuTitle.h"
#include "tabs/RecentDocuments.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

void RecentDocumentsMenu::attach(QMenu *menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { fill(menu); });
    // Filled once now too, so the menu already has items before its first aboutToShow.
    fill(menu);
}

void RecentDocumentsMenu::fill(QMenu *menu)
{
    menu->clear();
    const QStringList paths = RecentDocuments().documents();
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    for (const QString &path : paths) {
        const QFileInfo file(path);
        QString title = file.fileName();
        // A name shared by two paths also shows its folder: /a/q.sql and /b/q.sql appear as "q.sql
        // — /a" and "q.sql — /b".
        if (names.count(title) > 1)
            title = QStringLiteral("%1 — %2").arg(title, QDir::toNativeSeparators(file.absolutePath()));
        QAction *item = menu->addAction(menuTitleForName(title));
        item->setToolTip(QDir::toNativeSeparators(path));
        item->setData(path);
        QObject::connect(item, &QAction::triggered, item, [path] {
            if (VornDocumentController *documents = VornDocumentController::sharedDocumentController())
                documents->openDocumentWithContentsOfURL(path);
        });
    }
    if (!paths.isEmpty())
        menu->addSeparator();
    QAction *clear = menu->addAction(QCoreApplication::translate("MainMenu", "Clear Menu"));
    // With no documents, Clear Menu stays but is disabled, and no separator comes before it.
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, clear, [] { RecentDocuments().clear(); });
}
