/*
 * A selection is copied in two forms: its characters, read through DocumentCharacters, and HTML
 * built from each line's layout formats. insert tries a dropped filter condition first, placed by
 * SQLFilterDrop at the caret, and then plain text with its line breaks unified. It beeps when the
 * data holds neither, and canInsert accepts the same two kinds.
 */
#include "editor/SQLTextViewClipboard.h"

#include "editor/DocumentCharacters.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLFilterDrop.h"
#include "editor/SQLTextView.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

namespace
{
// The selection as HTML in the colours shown, on white, for pasting into rich-text programs.
QString htmlForSelection(const QTextCursor &selection)
{
    QString html = QStringLiteral("<pre style=\"background-color:#ffffff\">");
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const QTextDocument *document = selection.document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QString text = block.text();
        // The selection's bounds within this line, clipped to its text. For example, a selection
        // from 5 to 12 over a 20-character line starting at 3 gives from 2 and to 9.
        const int from = std::max(start - block.position(), 0);
        const int to = std::min<int>(end - block.position(), text.size());
        auto formats = block.layout()->formats();
        // Sorted by start so the text is written in order; text between formats goes out without a
        // span.
        std::sort(formats.begin(), formats.end(), [](auto &a, auto &b) { return a.start < b.start; });
        int position = from;
        for (const QTextLayout::FormatRange &range : formats) {
            const int rangeFrom = std::max(range.start, position);
            const int rangeTo = std::min(range.start + range.length, to);
            // A format wholly before the part already written, or outside the selection, is
            // skipped.
            if (rangeTo <= rangeFrom)
                continue;
            html += text.mid(position, rangeFrom - position).toHtmlEscaped();
            html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                        .arg(range.format.foreground().color().name(),
                             text.mid(rangeFrom, rangeTo - rangeFrom).toHtmlEscaped());
            position = rangeTo;
        }
        html += text.mid(position, to - position).toHtmlEscaped();
        // block.length() counts the line's separator, so the line feed is added only when the
        // separator itself lies inside the selection; a selection ending mid-line gets no trailing
        // break.
        if (block.position() + block.length() <= end)
            html += u'\n';
    }
    return html + QStringLiteral("</pre>");
}
} // namespace

bool SQLTextViewClipboard::canInsert(const QMimeData &source)
{
    return source.hasText() || source.hasFormat(SQLFilterDrop::sqlFilterItemType);
}

void SQLTextViewClipboard::insert(const QMimeData &source)
{
    // The filter format is checked before text, so data carrying both inserts the condition.
    if (source.hasFormat(SQLFilterDrop::sqlFilterItemType)) {
        view_.setFocus();
        const QString condition = QString::fromUtf8(source.data(SQLFilterDrop::sqlFilterItemType));
        const int position = view_.textCursor().position();
        view_.textCursor().insertText(SQLFilterDrop::textForDrop(*view_.textStorage(), position, condition));
        view_.ensureCursorVisible();
        return;
    }
    if (!source.hasText()) {
        view_.beep();
        return;
    }
    view_.textCursor().insertText(SQLEditorTextStorage::generalizeLineBreaks(source.text()));
    view_.ensureCursorVisible();
}

QMimeData *SQLTextViewClipboard::dataForSelection() const
{
    const QTextCursor cursor = view_.textCursor();
    // Null lets the view fall back to the base class's own data.
    if (!cursor.hasSelection())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(DocumentCharacters::read(*view_.document(), cursor.selectionStart(),
                                           cursor.selectionEnd() - cursor.selectionStart()));
    data->setHtml(htmlForSelection(cursor));
    return data;
}
