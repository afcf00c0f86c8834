#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

// The program's alerts as a test answers them: found among the shown windows and answered with a button.
namespace MessageBoxes
{

// The alert box shown now; null when none is.
inline QMessageBox *visible()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Clicks the box's button with the title; a failure of the test when it has none.
inline void press(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title)
            return button->click();
    }
    ADD_FAILURE() << "no button " << title.toStdString();
}

} // namespace MessageBoxes
