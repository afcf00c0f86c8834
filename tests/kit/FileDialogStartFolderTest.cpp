// File dialogs start in the home folder, not in the folder the program was started from, until the
// user chose a folder in one; then they start where the user was.
#include "kit/FileDialogStartFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

QString startFolder(const QString &given = QString())
{
    QFileDialog dialog(nullptr, QStringLiteral("Open"), given);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    const QString folder = QDir(dialog.directory()).canonicalPath();
    dialog.reject();
    return folder;
}

TEST(FileDialogStartFolderTest, StartsAtHomeThenWhereTheUserChose)
{
    QTemporaryDir startedIn;
    QTemporaryDir chosen;
    ASSERT_TRUE(startedIn.isValid() && chosen.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    FileDialogStartFolder::install();

    EXPECT_EQ(startFolder(), QDir::home().canonicalPath()) << "not the working folder";
    EXPECT_EQ(startFolder(chosen.path()), QDir(chosen.path()).canonicalPath()) << "a folder asked for stays";

    QFileDialog dialog(nullptr, QStringLiteral("Open"), startedIn.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.show();
    dialog.setDirectory(startedIn.path());
    QMetaObject::invokeMethod(&dialog, "accept"); // the user's OK
    EXPECT_EQ(startFolder(), QDir(startedIn.path()).canonicalPath()) << "the folder the user chose last";
    QDir::setCurrent(previous);
}

} // namespace
