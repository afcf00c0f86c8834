#pragma once

#include <QChar>
#include <QString>
#include <QTest>
#include <QWidget>

// Types the keys into the widget, one press each, as a user at the keyboard would: "\n" is Return,
// "\b" Backspace, "\x7f" Delete, "\u2193" Shift+Down; any other character is typed as it is.
inline void typeKeys(QWidget *widget, const QString &keys)
{
    for (const QChar key : keys) {
        if (key == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else if (key == u'\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else if (key == QChar(0x7f))
            QTest::keyClick(widget, Qt::Key_Delete);
        else if (key == QChar(0x2193))
            QTest::keyClick(widget, Qt::Key_Down, Qt::ShiftModifier);
        else
            QTest::keyClicks(widget, QString(key));
    }
}
