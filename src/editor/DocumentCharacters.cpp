#include "editor/DocumentCharacters.h"

#include <QTextCursor>
#include <QTextDocument>

namespace
{
// Up to this length (a key, an input method's word) the characters are read one by one: a cursor over
// them costs a key more than the rest of its reading.
constexpr qint64 longestReadByCharacter = 16;
} // namespace

QString DocumentCharacters::read(const QTextDocument &document, int position, qint64 length)
{
    if (length <= longestReadByCharacter) {
        QString text(length, Qt::Uninitialized);
        for (qsizetype k = 0; k < length; ++k) {
            const QChar c = document.characterAt(position + int(k));
            text[k] = c == QChar::ParagraphSeparator ? QChar(u'\n') : c;
        }
        return text;
    }
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position);
    cursor.setPosition(int(position + length), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}
