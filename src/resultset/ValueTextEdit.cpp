#include "resultset/ValueTextEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <limits>

namespace
{
// The break before a line, kept in its block's format; a block without it follows a line feed.
constexpr int breakProperty = QTextFormat::UserProperty + 1;
// How much of a value is laid in per turn of the event loop: a few milliseconds' work.
constexpr qsizetype sliceSize = 64 * 1024;

using Break = ValueLines::Break;

Break breakBefore(const QTextBlock &block)
{
    const QVariant kind = block.blockFormat().property(breakProperty);
    return kind.isValid() ? Break(kind.toInt()) : Break::LineFeed;
}

QTextBlockFormat formatFor(Break kind)
{
    QTextBlockFormat format;
    if (kind != Break::LineFeed)
        format.setProperty(breakProperty, int(kind));
    return format;
}

bool continuesBefore(const QTextBlock &block)
{
    return block.isValid() && block.previous().isValid() && breakBefore(block) == Break::Continues;
}

bool matchesAny(QKeyEvent *event, std::initializer_list<QKeySequence::StandardKey> keys)
{
    return std::any_of(keys.begin(), keys.end(), [event](auto key) { return event->matches(key); });
}
} // namespace

ValueTextEdit::ValueTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    filling_.setInterval(0);
    connect(&filling_, &QTimer::timeout, this, [this] { fillSlice(sliceSize); });
}

void ValueTextEdit::setValue(const QString &value)
{
    filling_.stop();
    given_ = value;
    lines_ = ValueLines(given_);
    document()->setUndoRedoEnabled(false);
    document()->clear();
    // Nothing is pasted or dropped into half a value (a key lays in the rest first).
    setReadOnly(true);
    filling_.start();
    fillSlice(sliceSize);
}

void ValueTextEdit::fillSlice(qsizetype atMost)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    insertLines(end, lines_, atMost);
    if (!lines_.atEnd())
        return;
    filling_.stop();
    setReadOnly(!editable_);
    document()->setUndoRedoEnabled(true);
    document()->setModified(false);
    if (!textCursor().hasSelection())
        moveCursor(QTextCursor::End);
}

void ValueTextEdit::insertLines(QTextCursor &cursor, ValueLines &lines, qsizetype atMost) const
{
    // One change for the document's layout, which then lays out only the lines it shows.
    cursor.beginEditBlock();
    for (qsizetype inserted = 0; inserted < atMost && !lines.atEnd();) {
        // The first line goes on from the text before the cursor.
        const bool first = lines.atStart();
        const ValueLines::Line line = lines.next();
        if (!first)
            cursor.insertBlock(formatFor(line.before));
        cursor.insertText(line.text.toString());
        inserted += line.text.size() + 1;
    }
    cursor.endEditBlock();
}

QString ValueTextEdit::value() const
{
    if (isFilling())
        return given_;
    const QString value = valueBetween(0, document()->characterCount() - 1);
    // Empty is NULL only where it was: an emptied text stays a text, as in the cell's own editor.
    if (value.isEmpty())
        return given_.isEmpty() ? given_ : QStringLiteral("");
    return value;
}

void ValueTextEdit::setEditable(bool editable)
{
    editable_ = editable;
    if (!isFilling())
        setReadOnly(!editable);
}

QString ValueTextEdit::valueBetween(int from, int to) const
{
    QString value;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            value += ValueLines::text(breakBefore(block));
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        value += QStringView(block.text()).sliced(start, end - start);
    }
    return value;
}

void ValueTextEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((enter && modifiers == Qt::NoModifier) || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // A key typed while the value is laid in acts on the whole value.
    if (isFilling())
        fillSlice(std::numeric_limits<qsizetype>::max());
    if (enter && !isReadOnly() && modifiers == Qt::ShiftModifier) {
        // A typed line break is a line feed, whatever break the line had.
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(formatFor(Break::LineFeed));
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    if (enter) {
        event->ignore();
        return;
    }
    stepOverSeam(event);
    QPlainTextEdit::keyPressEvent(event);
}

void ValueTextEdit::stepOverSeam(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    const bool selecting =
        matchesAny(event, {QKeySequence::SelectPreviousChar, QKeySequence::SelectNextChar,
                           QKeySequence::SelectPreviousWord, QKeySequence::SelectNextWord});
    if (cursor.hasSelection() && !selecting)
        return;
    const QTextCursor::MoveMode mode = selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const bool backward =
        event->key() == Qt::Key_Backspace ||
        matchesAny(event, {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
                           QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
                           QKeySequence::DeleteStartOfWord});
    const bool forward = matchesAny(event, {QKeySequence::Delete, QKeySequence::MoveToNextChar,
                                            QKeySequence::SelectNextChar, QKeySequence::MoveToNextWord,
                                            QKeySequence::SelectNextWord, QKeySequence::DeleteEndOfWord});
    const int from = cursor.position();
    // A piece emptied by deleting is stepped over as well.
    while (backward && cursor.atBlockStart() && continuesBefore(cursor.block()))
        cursor.setPosition(cursor.block().position() - 1, mode);
    while (forward && cursor.atBlockEnd() && continuesBefore(cursor.block().next()))
        cursor.setPosition(cursor.block().next().position(), mode);
    if (cursor.position() != from)
        setTextCursor(cursor);
}

QMimeData *ValueTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(valueBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

bool ValueTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void ValueTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source->hasText())
        return;
    const QString text = source->text();
    ValueLines lines(text);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertLines(cursor, lines, text.size() + 1);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
