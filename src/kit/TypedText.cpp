/*
 * Reads a document's whole text through a cursor and turns its paragraph separators back into line
 * feeds.
 */
#include "kit/TypedText.h"

#include <QTextCursor>
#include <QTextDocument>

QString typedText(const QTextDocument &document)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.select(QTextCursor::Document);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}
