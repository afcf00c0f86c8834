#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// A NUL character (code 0) in a document's text cannot be sent: drivers end the text there or drop the
// connection, so a statement that holds one is refused when run. A document that opens with one says so
// at once, where it stands, so that the user need not learn it from a failed run. The text itself is
// left as it is.
namespace NulCharacterNotice
{

// The notice's title; empty when the text holds no NUL.
QString title(const QString &text);
// Where the first NUL stands (line and column counted from 1) and what it means; empty without one.
QString message(const QString &text);
// Shows the notice on the window without blocking it; null when the text holds no NUL.
QMessageBox *show(const QString &text, QWidget *window);

} // namespace NulCharacterNotice
