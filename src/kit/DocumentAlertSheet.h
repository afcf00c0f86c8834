#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A question asked as a window-modal sheet on a document window (application-modal without one).
// The first button is the default; Escape and closing the sheet choose the cancel button, so a key
// press never commits, rolls back or stops anything. Opens and returns at once. A question whose
// answers lose nothing shows the question icon; one that may cost work, the warning icon.
class DocumentAlertSheet
{
public:
    static QMessageBox *begin(QWidget *window, const QString &message, const QString &informative,
                              const QStringList &buttons, int cancelIndex,
                              std::function<void(int index)> answered,
                              QMessageBox::Icon icon = QMessageBox::Warning);
};
