// The Open Recent menu lists file names as they are: a '&' in one is shown, and is no mnemonic.
#include "app/RecentDocumentsMenu.h"
#include "tabs/RecentDocuments.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RecentDocumentsMenu, FileNamesWithAnAmpersandShowAsTheyAre)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecentDocuments recent;
    recent.clear();
    for (const char *name : {"plain.sql", "R&D.sql"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        recent.noteDocument(file.fileName());
    }
    QMenu menu;
    RecentDocumentsMenu::fill(&menu);
    ASSERT_GE(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text().toStdString(), "R&&D.sql");
    EXPECT_TRUE(QKeySequence::mnemonic(menu.actions().at(0)->text()).isEmpty());
    EXPECT_EQ(menu.actions().at(1)->text().toStdString(), "plain.sql");
    recent.clear();
}
