#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

// Chooses a path in a file dialog as a user would: into its folder, nothing picked in the list, the
// name typed into the name field; accepting is left to the caller. QFileDialog::selectFile() alone
// leaves the field as it is once the field has the keyboard, which happens at a moment that
// depends on the machine's load.
inline void typeIntoFileDialog(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
        name->setText(QFileInfo(path).fileName());
}
