#include "editor/SQLEditorLayoutManager.h"

#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace
{
constexpr qreal maximumParameterBoxWidth = 300.0;
// Lines of empty lines are cut this far before the view's right edge.
constexpr qreal queryBreakLineInset = 10.0;

// Two points on, two off, along the orientation.
QBrush dashes(Qt::Orientation orientation, const QColor &color)
{
    const bool across = orientation == Qt::Horizontal;
    QImage pattern(across ? 4 : 1, across ? 1 : 4, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(Qt::transparent);
    pattern.setPixelColor(0, 0, color);
    pattern.setPixelColor(across ? 1 : 0, across ? 0 : 1, color);
    return QBrush(pattern);
}

// A dash pattern filled along each edge is far cheaper than a dashed pen stroked, and a parameter's
// box is repainted with every key typed on its line. The edges cover the pixels a one-pixel pen would.
void fillDashedOutline(QPainter &painter, const QRectF &box, const QBrush &across, const QBrush &down)
{
    painter.setBrushOrigin(box.topLeft() - QPointF(1.0, 1.0)); // phase 1
    painter.fillRect(QRectF(box.left(), box.top(), box.width() + 1.0, 1.0), across);
    painter.fillRect(QRectF(box.left(), box.bottom(), box.width() + 1.0, 1.0), across);
    // The sides stop short of the corners, which the edges across cover: no corner is filled twice.
    painter.fillRect(QRectF(box.left(), box.top() + 1.0, 1.0, box.height() - 1.0), down);
    painter.fillRect(QRectF(box.right(), box.top() + 1.0, 1.0, box.height() - 1.0), down);
}

// The rectangle of [from, to) of a block's text, in viewport coordinates; lines never wrap.
QRectF textRect(const QTextBlock &block, const QRectF &blockRect, int from, int to)
{
    const QTextLine line = block.layout()->lineForTextPosition(from);
    if (!line.isValid())
        return {};
    const qreal x1 = line.cursorToX(from);
    const qreal x2 = line.cursorToX(to);
    return QRectF(blockRect.left() + x1, blockRect.top() + line.y(), x2 - x1, line.height());
}
} // namespace

SQLEditorLayoutManager::SQLEditorLayoutManager()
    : separatorDashes_(dashes(Qt::Horizontal, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f)))
{
}

void SQLEditorLayoutManager::drawBackground(const SQLTextView &view, const QRect &exposed,
                                            const Blocks &visibleBlocks) const
{
    // Only the lines that meet the exposed part: typing repaints one line.
    Blocks blocks;
    for (const SQLTextView::VisibleBlock &visible : visibleBlocks) {
        if (visible.rect.bottom() >= exposed.top() - 1 && visible.rect.top() <= exposed.bottom() + 1)
            blocks.push_back(visible);
    }
    const SQLEditorTextStorage *storage = view.textStorage();
    std::vector<QRectF> active;
    if (storage && storage->lastMarkedActiveRange().length > 0) {
        for (const QRectF &rect : activeRangeRects(view, blocks)) {
            if (rect.intersects(exposed))
                active.push_back(rect);
        }
    }
    std::vector<QRectF> errors;
    for (const QRectF &rect : errorRangeRects(view, blocks)) {
        if (rect.intersects(exposed))
            errors.push_back(rect);
    }
    std::vector<QRectF> boxes;
    for (const QRectF &box : parameterBoxes(blocks)) {
        if (box.intersects(exposed))
            boxes.push_back(box);
    }
    std::vector<QLineF> lines;
    for (const QLineF &line : queryBreakLines(view, blocks, keptOrAsked(view))) {
        if (line.y1() >= exposed.top() - 1 && line.y1() <= exposed.bottom() + 1)
            lines.push_back(line);
    }
    if (active.empty() && errors.empty() && boxes.empty() && lines.empty())
        return;

    QPainter painter(view.viewport());
    for (const QRectF &rect : active)
        painter.fillRect(rect, storage->activeHintColor());
    // The error's place: a light red background with a red line below it.
    for (const QRectF &rect : errors) {
        painter.fillRect(rect, QColor::fromRgbF(0.9f, 0.1f, 0.1f, 0.25f));
        painter.fillRect(QRectF(rect.left(), rect.bottom() - 2.0, rect.width(), 2.0), QColor(Qt::red));
    }
    for (const QRectF &box : boxes) {
        painter.fillRect(box, parameterFill_);
        fillDashedOutline(painter, box, parameterEdgesAcross_, parameterEdgesDown_);
    }
    // The separator lines are horizontal and span the view.
    for (const QLineF &line : lines) {
        painter.setBrushOrigin(QPointF(line.x1() - 1.0, 0)); // phase 1
        painter.fillRect(QRectF(line.x1(), line.y1() - 0.5, line.length(), 1.0), separatorDashes_);
    }
}

void SQLEditorLayoutManager::setParameterColour(const QColor &colour)
{
    QColor shade = colour;
    shade.setAlphaF(0.125f);
    parameterFill_ = shade;
    shade.setAlphaF(0.5f);
    parameterEdgesAcross_ = dashes(Qt::Horizontal, shade);
    parameterEdgesDown_ = dashes(Qt::Vertical, shade);
}

std::vector<QRectF> SQLEditorLayoutManager::activeRangeRects(const SQLTextView &view,
                                                             const Blocks &blocks) const
{
    const SQLEditorTextStorage *storage = view.textStorage();
    return storage ? rangeRects(storage->lastMarkedActiveRange(), blocks) : std::vector<QRectF>();
}

// An error at the very end of the text (nothing left to mark) is shown one character wide.
std::vector<QRectF> SQLEditorLayoutManager::errorRangeRects(const SQLTextView &view,
                                                            const Blocks &blocks) const
{
    const SQLEditorTextStorage *storage = view.textStorage();
    if (!storage || !storage->lastMarkedErrorRange())
        return {};
    const TextRange mark = *storage->lastMarkedErrorRange();
    if (mark.length == 0) {
        for (const SQLTextView::VisibleBlock &visible : blocks) {
            const qint64 blockEnd = visible.block.position() + visible.block.length() - 1;
            if (mark.location < visible.block.position() || mark.location > blockEnd)
                continue;
            QRectF rect = textRect(visible.block, visible.rect, int(mark.location - visible.block.position()),
                                   int(mark.location - visible.block.position()));
            rect.setWidth(QFontMetricsF(visible.block.document()->defaultFont()).averageCharWidth());
            return {rect};
        }
        return {};
    }
    return rangeRects(mark, blocks);
}

std::vector<QRectF> SQLEditorLayoutManager::rangeRects(TextRange mark, const Blocks &blocks)
{
    std::vector<QRectF> rects;
    if (mark.length <= 0)
        return rects;
    for (const SQLTextView::VisibleBlock &visible : blocks) {
        const qint64 blockStart = visible.block.position();
        const qint64 blockEnd = blockStart + visible.block.length() - 1;
        if (mark.end() <= blockStart || mark.location > blockEnd)
            continue;
        const int from = int(std::max(mark.location, blockStart) - blockStart);
        const int to = int(std::min(mark.end(), blockEnd) - blockStart);
        QRectF rect = textRect(visible.block, visible.rect, from, to);
        if (mark.end() > blockEnd) // the line feed is marked too
            rect.setWidth(rect.width() +
                          QFontMetricsF(visible.block.document()->defaultFont()).averageCharWidth());
        rects.push_back(rect);
    }
    return rects;
}

std::vector<QRectF> SQLEditorLayoutManager::parameterBoxes(const Blocks &blocks) const
{
    std::vector<QRectF> boxes;
    for (const SQLTextView::VisibleBlock &visible : blocks) {
        for (const QTextLayout::FormatRange &range : visible.block.layout()->formats()) {
            if (!range.format.boolProperty(SQLEditorTextStorage::InputParameterAttribute))
                continue;
            QRectF box = textRect(visible.block, visible.rect, range.start, range.start + range.length);
            box.setWidth(std::min(box.width(), maximumParameterBoxWidth));
            boxes.push_back(box);
        }
    }
    return boxes;
}

// The roles the last refresh kept, while the text is as then: a repaint of the whole view walks no
// statement again.
std::function<bool(qint64)> SQLEditorLayoutManager::keptOrAsked(const SQLTextView &view) const
{
    return [this, storage = view.textStorage()](qint64 position) {
        const bool *known = breakRoles_.known(*storage, position);
        return known ? *known : storage->queryBreakEndsStatementAt(position);
    };
}

std::vector<QLineF> SQLEditorLayoutManager::queryBreakLines(const SQLTextView &view) const
{
    SQLEditorTextStorage *storage = view.textStorage();
    return queryBreakLines(view, view.visibleBlocks(), [storage](qint64 position) {
        return storage->queryBreakEndsStatementAt(position);
    });
}

// Most keys reach no blank line shown: the lines stay as they were, and no line of the view is looked at.
void SQLEditorLayoutManager::refreshQueryBreakLines(SQLTextView &view)
{
    SQLEditorTextStorage *storage = view.textStorage();
    if (showQueryBreaks_ && storage && refreshedAt_ && *refreshedAt_ == placementOf(view)) {
        const qint64 shownEnd = storage->lastContentsEdit().moved(shownEnd_);
        if (leavesShownBreaksAlone(view, shownEnd)) {
            shownEnd_ = shownEnd;
            return;
        }
    }
    const Blocks blocks = showQueryBreaks_ ? view.visibleBlocks() : Blocks();
    shownEnd_ = blocks.empty() ? 0 : blocks.back().block.position() + blocks.back().block.length() - 1;
    if (storage && !blocks.empty())
        breakRoles_.follow(*storage, shownEnd_);
    std::vector<QLineF> lines = queryBreakLines(
        view, blocks, [this, storage](qint64 position) { return breakRoles_.ends(*storage, position); });
    breakRoles_.keepAnswered();
    if (showQueryBreaks_)
        refreshedAt_ = placementOf(view);
    if (lines == shownBreakLines_)
        return;
    shownBreakLines_ = std::move(lines);
    view.viewport()->update();
}

SQLEditorLayoutManager::Placement SQLEditorLayoutManager::placementOf(const SQLTextView &view)
{
    const QScrollBar *sideways = view.horizontalScrollBar();
    return {view.document()->blockCount(),
            view.firstVisibleBlockNumber(),
            view.contentOffset(),
            view.viewport()->size(),
            sideways->value(),
            sideways->maximum()};
}

bool SQLEditorLayoutManager::leavesShownBreaksAlone(SQLTextView &view, qint64 shownEnd)
{
    SQLEditorTextStorage &storage = *view.textStorage();
    const std::optional<TextRange> reach = breakRoles_.follow(storage, shownEnd);
    if (!reach)
        return false;
    if (reach->length == 0)
        return true; // no blank line's role or mark can have changed
    // Blank lines appear, go or change their mark only on lines an edit scanned anew, which lie inside.
    const qint64 start = std::max<qint64>(
        reach->location, storage.findBlockByNumber(view.firstVisibleBlockNumber()).position());
    const qint64 end = std::min(reach->end(), shownEnd);
    for (QTextBlock block = storage.findBlock(int(start)); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.length() == 1)
            return false;
    }
    return true;
}

std::vector<QLineF> SQLEditorLayoutManager::queryBreakLines(const SQLTextView &view, const Blocks &blocks,
                                                            const std::function<bool(qint64)> &endsAt) const
{
    std::vector<QLineF> lines;
    if (!showQueryBreaks_)
        return lines;
    // The lines span the text's width, not only the part in view, so that they reach the right edge
    // however far the view is scrolled sideways.
    const qreal textWidth = view.viewport()->width() + view.horizontalScrollBar()->maximum();
    const qreal length = textWidth - queryBreakLineInset;
    // The empty lines of one gap, one after another, all end a statement or none does.
    int lastBlock = -2;
    bool ends = false;
    for (const SQLTextView::VisibleBlock &visible : blocks) {
        // Only a gap's empty lines begin with one of its line feeds.
        if (visible.block.length() != 1 || !SQLEditorTextStorage::blockIsInQueryBreak(visible.block))
            continue;
        if (visible.block.blockNumber() != lastBlock + 1)
            ends = view.textStorage() && endsAt(visible.block.position());
        lastBlock = visible.block.blockNumber();
        if (!ends)
            continue;
        const QTextLine line = visible.block.layout()->lineAt(0);
        if (!line.isValid())
            continue;
        const qreal x = visible.rect.left() + line.x();
        const qreal y = visible.rect.top() + line.y() + std::floor(line.height() / 2);
        lines.emplace_back(x, y, x + length, y);
    }
    return lines;
}
