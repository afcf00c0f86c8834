/*
 * Implements the backup prompts as QMessageBox alerts. Each alert gets its application modality,
 * icon and texts from prepare, and exec blocks until the user answers, so each method returns with
 * the user's choice. cancelSheets works apart from the alerts: it rejects the visible window-modal
 * dialogs among the top-level widgets.
 */
#include "connection/ConnectionsBackupAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace
{

// Application modality blocks input to every window while exec runs. The boxes have no parent, so
// window modality would block nothing.
void prepare(QMessageBox &box, QMessageBox::Icon icon, const QString &messageText,
             const QString &informativeText)
{
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(icon);
    box.setText(messageText);
    box.setInformativeText(informativeText);
}

} // namespace

void ConnectionsBackupAlerts::cancelSheets()
{
    // Sheets are the window-modal dialogs shown on top of a window.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // qobject_cast yields null for top-level widgets that are not dialogs, so those are
        // skipped.
        auto *dialog = qobject_cast<QDialog *>(widget);
        // Only visible window-modal dialogs are rejected; application-modal ones, these alerts
        // among them, stay open.
        if (dialog && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            dialog->reject();
    }
}

void ConnectionsBackupAlerts::showAlert(AlertStyle style, const QString &messageText,
                                        const QString &informativeText)
{
    QMessageBox box;
    // Only Information gets the information icon; any other style shows the warning icon.
    prepare(box, style == AlertStyle::Information ? QMessageBox::Information : QMessageBox::Warning,
            messageText, informativeText);
    box.addButton(QCoreApplication::translate("connection", "OK"), QMessageBox::AcceptRole);
    box.exec();
}

bool ConnectionsBackupAlerts::confirm(const QString &messageText, const QString &informativeText,
                                      const QString &defaultButton, const QString &otherButton,
                                      const QString &checkboxTitle, bool *checked)
{
    QMessageBox box;
    prepare(box, QMessageBox::Warning, messageText, informativeText);
    QPushButton *accept = box.addButton(defaultButton, QMessageBox::AcceptRole);
    box.addButton(otherButton, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    // The box owns the checkbox as its parent. The checkbox starts from *checked, so checked must
    // point to a valid bool.
    auto *checkbox = new QCheckBox(checkboxTitle, &box);
    checkbox->setChecked(*checked);
    box.setCheckBox(checkbox);
    box.exec();
    *checked = checkbox->isChecked();
    return box.clickedButton() == accept;
}

int ConnectionsBackupAlerts::choose(const QString &messageText, const QString &informativeText,
                                    const QStringList &buttons)
{
    QMessageBox box;
    prepare(box, QMessageBox::Question, messageText, informativeText);
    QList<QPushButton *> choices;
    // The first button takes the accept role and the rest the action role, so each choice stays
    // its own button.
    for (const QString &title : buttons)
        choices.append(
            box.addButton(title, choices.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
    // Return and Escape both answer with the first choice. With an empty list value(0) gives null,
    // so neither key has a button.
    box.setDefaultButton(choices.value(0));
    box.setEscapeButton(choices.value(0));
    box.exec();
    // indexOf gives -1 when no listed button was clicked, and std::max turns that into 0. With
    // buttons {A, B} and the box closed another way, the answer is 0, the same as choosing A.
    return std::max(0, int(choices.indexOf(box.clickedButton())));
}
