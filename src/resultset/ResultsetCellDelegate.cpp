/*
 * ResultsetCellDelegate paints the result grid's cells and edits them in place. Long or multi-line
 * values go to a popup editor through tooLong_, and null values show as a dimmed NULL. The current
 * or refused cell gets its own frame. A line editor writes back only a changed text, and Tab hands
 * movement to tabbed_.
 */
#include "resultset/ResultsetCellDelegate.h"

#include "resultset/ResultsetTableModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPersistentModelIndex>

#include <algorithm>
#include <limits>

namespace
{
// The frame colour for cells the model marks as refused.
const QColor refusedColour(200, 30, 30);
// Longer values are read and typed in the popup editor, as the record editor shows them on several lines.
const qsizetype longestLineValue = 1000;
// The text an in-place editor opened with, which it hands back untouched.
const char *const openedTextProperty = "vornOpenedText";

// Every character treated as a line break: newline, carriage return, the Unicode line and
// paragraph separators, next line, vertical tab and form feed.
bool breaksLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
           c == QChar(0x0085) || c == u'\v' || c == u'\f';
}
} // namespace

// For example, a value of 1,001 characters, or "a\nb", needs the popup.
bool ResultsetCellDelegate::needsPopupEditor(const QString &value)
{
    return value.size() > longestLineValue || std::any_of(value.cbegin(), value.cend(), breaksLine);
}

ResultsetCellDelegate::ResultsetCellDelegate(Permission mayEdit, QObject *parent)
    : QStyledItemDelegate(parent), mayEdit_(std::move(mayEdit))
{
}

QString ResultsetCellDelegate::nullText()
{
    return QCoreApplication::translate("resultset", "NULL");
}

QWidget *ResultsetCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // Reset on each opening; eventFilter sets it when the edit ends with Return or Enter.
    endedWithReturn_ = false;
    if (!mayEdit_(index))
        return nullptr;
    // With no inline editor returned, the popup is opened from a queued call once the view has
    // finished. The persistent index lets the call skip a cell that was removed in the meantime.
    if (tooLong_ && needsPopupEditor(index.data(Qt::EditRole).toString())) {
        QMetaObject::invokeMethod(
            const_cast<ResultsetCellDelegate *>(this),
            [this, cell = QPersistentModelIndex(index)] {
                if (cell.isValid())
                    tooLong_(cell);
            },
            Qt::QueuedConnection);
        return nullptr;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return editor;
    // A line editor cuts what it holds at 32,767 characters: a value typed or pasted longer is kept whole.
    line->setMaxLength(std::numeric_limits<int>::max());
    if (!menuItems_)
        return editor;
    line->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(line, &QWidget::customContextMenuRequested, line,
            [this, line, cell = QPersistentModelIndex(index)](const QPoint &position) {
                QMenu *menu = line->createStandardContextMenu();
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menuItems_(menu, cell);
                menu->popup(line->mapToGlobal(position));
            });
    return editor;
}

void ResultsetCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // The editor opens with the model's editor text, and that text is kept on the editor for the
    // comparison in setModelData.
    const QString text = index.data(ResultsetTableModel::EditorTextRole).toString();
    line->setText(text);
    line->setProperty(openedTextProperty, text);
}

void ResultsetCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                         const QModelIndex &index) const
{
    // An editor left unmodified and still holding its opening text writes nothing, so the model's
    // value is not rewritten from its text form.
    if (auto *line = qobject_cast<QLineEdit *>(editor);
        line && !line->isModified() && line->text() == line->property(openedTextProperty).toString())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

void ResultsetCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A cell shows a line's start: eliding a long value whole on every paint (a megabyte of text) would
    // hold the grid up for seconds.
    if (option->text.size() > longestLineValue)
        option->text = option->text.left(longestLineValue) + QChar(0x2026);
    // Column 0 and cells with a valid display value keep their text; any other cell with no
    // display data shows NULL in the placeholder colour.
    if (index.column() == 0 || index.data(Qt::DisplayRole).isValid())
        return;
    option->text = nullText();
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
    QColor selected = option->palette.color(QPalette::HighlightedText);
    // On a selected row NULL uses the highlighted text colour at 60% opacity.
    selected.setAlphaF(0.6f);
    option->palette.setColor(QPalette::HighlightedText, selected);
}

void ResultsetCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The style's focus mark is lost on a selected row: the current cell gets a frame of its own.
    QStyleOptionViewItem plain = option;
    // The style paints without its focus mark; the frame below takes its place.
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    const bool refused = index.data(ResultsetTableModel::RefusedRole).toBool();
    const bool current = option.state & QStyle::State_HasFocus;
    if (!refused && !current)
        return;
    painter->save();
    const QColor frame = refused ? refusedColour
                         : option.state & QStyle::State_Selected
                             ? option.palette.color(QPalette::HighlightedText)
                             : option.palette.color(QPalette::Highlight);
    painter->setPen(QPen(frame, 2));
    painter->setBrush(Qt::NoBrush);
    // The rectangle is inset by one pixel so that the two-pixel pen stays inside the cell.
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

bool ResultsetCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            endedWithReturn_ = true;
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        const bool backtab = key->key() == Qt::Key_Backtab ||
                             (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
        // With a tab handler, the edit is committed and closed with NoHint, so the view does not
        // move on its own. The handler then gets true for forward and false for back, and the key
        // is consumed.
        if ((tab || backtab) && tabbed_) {
            auto *widget = qobject_cast<QWidget *>(editor);
            emit commitData(widget);
            emit closeEditor(widget, NoHint);
            tabbed_(tab);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}
