/*
 * Finds the first NUL in a document's text and turns its place into a title, a line-and-column
 * message and a warning box that does not block. Each function answers empty or null when the text
 * holds none.
 */
#include "editor/NulCharacterNotice.h"

#include "editor/SQLEditorTexts.h"

#include <QMessageBox>

namespace NulCharacterNotice
{

QString title(const QString &text)
{
    return text.contains(QChar(u'\0')) ? SQLEditorTexts::text("The document holds a NUL character (code 0).")
                                       : QString();
}

QString message(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(u'\0'));
    if (at < 0)
        return QString();
    const QString line = QString::number(text.left(at).count(u'\n') + 1);
    const QString column = QString::number(at - text.lastIndexOf(u'\n', at));
    return SQLEditorTexts::format("It is at line %ld, column %ld. A statement that holds it cannot be run "
                                  "until the character is removed.",
                                  {line, column});
}

QMessageBox *show(const QString &text, QWidget *window)
{
    if (!text.contains(QChar(u'\0')))
        return nullptr;
    auto *notice =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Vorn"), title(text), QMessageBox::Ok, window);
    notice->setInformativeText(message(text));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowModality(Qt::NonModal);
    notice->show();
    return notice;
}

} // namespace NulCharacterNotice
