/*
 * Runs the file dialogs that write and read connections backups, and hands the chosen path to
 * ConnectionsBackup with a fresh ConnectionsBackupAlerts for its messages. Both dialogs go through
 * runBackupDialog, which uses Qt's own dialog so that an extra widget can sit below its controls.
 * Each import, from the dialog or from a path given directly, is followed by the imported
 * callback.
 */
#include "app/ConnectionsBackupCommands.h"

#include "connection/ConnectionsBackup.h"
#include "connection/ConnectionsBackupAlerts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

QString text(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

const QString BackupExtension = QStringLiteral("vornconnections");

// Runs a backup file dialog with the accessory below its own controls; the chosen file or nothing.
QString runBackupDialog(QFileDialog &dialog, QWidget *accessory)
{
    dialog.setNameFilter(text("connection", "Connections backup (*.vornconnections)"));
    // Qt's own dialog is required here, because a native one has no layout to take the accessory.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // From here the dialog owns the accessory and deletes it along with itself.
    accessory->setParent(&dialog);
    // Adds a new bottom row spanning every column: with 4 rows and 3 columns, the accessory goes
    // to row 4, column 0, three columns wide.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    // Cancel, or an accept with nothing selected, returns an empty string, which callers treat as
    // no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

ConnectionsBackupCommands::ConnectionsBackupCommands(std::function<void()> imported)
    : imported_(std::move(imported))
{
}

bool ConnectionsBackupCommands::isBackupFile(const QString &path)
{
    // Compares only the text after the last dot, case-sensitively: "a.vornconnections" matches,
    // but "a.vornconnections.bak" and "a.VORNCONNECTIONS" do not.
    return QFileInfo(path).suffix() == BackupExtension;
}

void ConnectionsBackupCommands::createBackup()
{
    QFileDialog dialog(nullptr, text("connection", "Create Connections Backup"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::Accept, text("connection", "Create"));
    dialog.setDefaultSuffix(BackupExtension);
    auto *accessory = new QWidget;
    auto *layout = new QVBoxLayout(accessory);
    auto *includePasswords = new QCheckBox(text("connection", "Include passwords"));
    auto *warning =
        new QLabel(text("connection", "Warning: Passwords are stored in plain text,\nmake sure to "
                                      "store this file in a secure location."));
    QFont small = warning->font();
    // Shrinks the warning's font to 85 percent of its size, so 13 pt becomes 11.05 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    warning->setFont(small);
    warning->setContentsMargins(18, 0, 0, 0);
    layout->addWidget(new QLabel(text("connection", "Create a connection backup for later restoration.")));
    layout->addWidget(includePasswords);
    layout->addWidget(warning);
    const QString path = runBackupDialog(dialog, accessory);
    if (path.isEmpty())
        return;
    ConnectionsBackupAlerts alerts;
    // The checkbox is read after exec has returned, while the dialog that owns it is still in
    // scope.
    ConnectionsBackup::exportConnectionsBackupToURL(path, includePasswords->isChecked(), alerts);
}

void ConnectionsBackupCommands::importBackup()
{
    QFileDialog dialog(nullptr, text("connection", "Import Connections Backup"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, text("connection", "OK"));
    auto *message = new QLabel(text("connection", "Select a connections backup to import; in the next dialog "
                                                  "you can select how and what to import."));
    message->setWordWrap(true);
    const QString path = runBackupDialog(dialog, message);
    if (!path.isEmpty())
        importBackupFile(path);
}

void ConnectionsBackupCommands::importBackupFile(const QString &path)
{
    ConnectionsBackupAlerts alerts;
    ConnectionsBackup::importConnectionsBackupFromURL(path, alerts);
    // Runs after every import attempt, whatever it reported, since the import call returns no
    // result to check; an empty callback is skipped.
    if (imported_)
        imported_();
}
