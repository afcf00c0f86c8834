#pragma once

#include <QPushButton>
#include <QString>

// A button of the connection pane. It never becomes the dialog's default, so Return in a field does
// what the pane's own keys say rather than pressing whichever button last had the focus.
inline QPushButton *paneButton(const QString &title, QWidget *parent)
{
    auto *pushButton = new QPushButton(title, parent);
    pushButton->setAutoDefault(false);
    return pushButton;
}
