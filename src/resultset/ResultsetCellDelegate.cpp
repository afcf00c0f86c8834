#include "resultset/ResultsetCellDelegate.h"

#include "resultset/ResultsetTableModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPersistentModelIndex>

namespace
{
const QColor refusedColour(200, 30, 30);
} // namespace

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
    endedWithReturn_ = false;
    if (!mayEdit_(index))
        return nullptr;
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !menuItems_)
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

void ResultsetCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == 0 || index.data(Qt::DisplayRole).isValid())
        return;
    option->text = nullText();
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
    QColor selected = option->palette.color(QPalette::HighlightedText);
    selected.setAlphaF(0.6f);
    option->palette.setColor(QPalette::HighlightedText, selected);
}

void ResultsetCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The style's focus mark is lost on a selected row: the current cell gets a frame of its own.
    QStyleOptionViewItem plain = option;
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
