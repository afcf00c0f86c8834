/*
 * Paints the row number column of the result grid and its tooltip. columnWidth sizes the column
 * for the largest row number; paint draws the cell without its selection, adds a gradient block
 * behind rows that isEdited reports, then right-aligns the 1-based number; helpEvent shows the
 * refusal text or a generic edited message for those rows.
 */
#include "resultset/ResultsetRowNumberDelegate.h"

#include "resultset/ResultsetTableModel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace
{
constexpr int leftMargin = 4;
constexpr int rightMargin = 6;
} // namespace

int ResultsetRowNumberDelegate::columnWidth(const QFontMetrics &metrics, qint64 rows, int minimumWidth)
{
    // Digits need not be equally wide: room for the widest one in every place.
    int digitWidth = 0;
    // Steps through '0' to '9' by Unicode value.
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        digitWidth = std::max(digitWidth, metrics.horizontalAdvance(digit));
    // Example: rows 0 counts as 1, so one digit; rows 12345 gives five, so width 4 + 5 × widest
    // digit + 6, but never below minimumWidth.
    const int digits = int(QString::number(std::max<qint64>(rows, 1)).size());
    return std::max(minimumWidth, leftMargin + digits * digitWidth + rightMargin);
}

void ResultsetRowNumberDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QStyleOptionViewItem plain = option;
    // The selection state is cleared so the base paint draws no selection highlight behind the
    // number.
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
    // save and restore undo the clip, render hint, font and pen set below.
    painter->save();
    if (isEdited(index.row())) {
        // A block behind the number, green, or red when the database refused the row; its left corners
        // lie outside the cell.
        const bool refused = index.data(ResultsetTableModel::RefusedRole).toBool();
        const QColor top =
            refused ? QColor::fromRgbF(1.0, 0.8, 0.8, 0.9) : QColor::fromRgbF(0.8, 1.0, 0.8, 0.9);
        const QColor bottom = refused ? QColor::fromRgbF(0.95, 0.6, 0.6) : QColor::fromRgbF(0.72, 0.9, 0.72);
        // The block reaches 10 pixels left of the cell; the clip at the cell cuts off its left
        // rounded corners.
        const QRectF block = QRectF(option.rect).adjusted(-10, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(block, 6, 6);
        QLinearGradient fill(block.topLeft(), block.bottomLeft());
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipRect(option.rect);
        painter->fillPath(path, fill);
        painter->strokePath(path, QPen(bottom, 1));
    }
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(option.rect.adjusted(leftMargin, 0, -rightMargin, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(index.row() + 1));
    painter->restore();
}

QString ResultsetRowNumberDelegate::editedToolTip()
{
    return QCoreApplication::translate("resultset",
                                       "Current record has changes that are not sent to the database yet.");
}

bool ResultsetRowNumberDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Other events, and events on an invalid index, are left to the base delegate.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The model's tooltip holds the database's refusal; when it is empty the edited message is
    // shown, and rows not edited hide any tooltip while the event still counts as handled.
    const QString refusal = index.data(Qt::ToolTipRole).toString();
    if (isEdited(index.row()))
        QToolTip::showText(event->globalPos(), refusal.isEmpty() ? editedToolTip() : refusal, view);
    else
        QToolTip::hideText();
    return true;
}
