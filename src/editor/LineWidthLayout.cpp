#include "editor/LineWidthLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <map>

// How many laid-out lines have each width.
class LineWidthLayout::WidthCounts
{
public:
    void add(int width) { ++lines_[width]; }
    void remove(int width)
    {
        const auto found = lines_.find(width);
        if (found != lines_.end() && --found->second == 0)
            lines_.erase(found);
    }
    int widest() const { return lines_.empty() ? 0 : lines_.rbegin()->first; }
    bool empty() const { return lines_.empty(); }

private:
    std::map<int, int> lines_;
};

namespace
{
// A line's width, counted while the line keeps it.
class MeasuredWidth : public QTextBlockUserData
{
public:
    MeasuredWidth(std::shared_ptr<LineWidthLayout::WidthCounts> counts, int width)
        : counts_(std::move(counts)), width_(width)
    {
        counts_->add(width_);
    }
    ~MeasuredWidth() override { counts_->remove(width_); }

    void setWidth(int width)
    {
        if (width == width_)
            return;
        counts_->remove(width_);
        counts_->add(width);
        width_ = width;
    }

private:
    std::shared_ptr<LineWidthLayout::WidthCounts> counts_;
    int width_;
};

const QRectF everything(0., 0., 1000000000., 1000000000.);
} // namespace

LineWidthLayout::LineWidthLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document), counts_(std::make_shared<WidthCounts>())
{
}

LineWidthLayout::~LineWidthLayout() = default;

QSizeF LineWidthLayout::documentSize() const
{
    return QSizeF(counts_->widest(), document()->lineCount());
}

// Qt's layout lays out a line it is asked about that has no layout yet: this one does so first.
QRectF LineWidthLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (block.isValid() && block.layout()->lineCount() == 0)
        const_cast<LineWidthLayout *>(this)->layOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void LineWidthLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    linesChanged(from, charsRemoved, charsAdded, false);
}

void LineWidthLayout::linesChanged(int from, int charsRemoved, int charsAdded, bool textKept)
{
    QTextDocument *text = document();
    const QTextBlock first = text->findBlock(from);
    const QTextBlock last = text->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    if (first == last && text->blockCount() == blockCount_ && first.isValid() && first.length() > 0) {
        // A change within one line: laid out again at once, as Qt does, and repainted alone while its
        // height stays.
        QTextLayout *layout = first.layout();
        const qreal before = layout->lineCount() > 0 ? layout->boundingRect().height() : -1;
        if (!textKept)
            lineTextChanged(first);
        layOut(first);
        if (before < 0 || layout->boundingRect().height() == before)
            emit updateBlock(first);
        else
            emit update(everything.translated(0., -text->documentMargin()));
        return;
    }
    // Qt's layout only lets go of the lines' layouts here; they are laid out again (by this class)
    // when next asked about.
    if (!textKept && !counts_->empty()) { // none to forget in a text loaded anew
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (block.userData())
                block.setUserData(nullptr);
            if (block == last)
                break;
        }
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    blockCount_ = text->blockCount();
    announceWidth();
}

// As Qt's layout lays out a line, in the width its view gave it: the frame's width, which is that
// width or Qt's own record of the widest line, never raised here since Qt lays out no line itself.
void LineWidthLayout::layOut(const QTextBlock &block)
{
    QTextDocument *text = document();
    const qreal margin = text->documentMargin();
    const QTextOption option = text->defaultTextOption();
    QTextLayout *layout = block.layout();
    layout->setTextOption(option);
    int extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    const qreal frameWidth = frameBoundingRect(nullptr).width();
    const qreal available = (frameWidth > 0 ? frameWidth : qreal(INT_MAX)) - 2 * margin - extraMargin;
    qreal height = 0;
    qreal widest = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
        widest = std::max(widest, line.naturalTextWidth() + 2 * margin);
    }
    layout->endLayout();

    const int lineCount = text->lineCount();
    QTextBlock measured = block;
    measured.setLineCount(block.isVisible() ? layout->lineCount() : 0);
    const int width = qCeil(widest);
    if (auto *kept = dynamic_cast<MeasuredWidth *>(measured.userData()))
        kept->setWidth(width);
    else
        measured.setUserData(new MeasuredWidth(counts_, width));
    if (text->lineCount() != lineCount)
        announcedWidth_ = -1;
    announceWidth();
}

void LineWidthLayout::announceWidth()
{
    const int width = counts_->widest();
    if (width == announcedWidth_ || signalsBlocked()) // unheard: told at the next change
        return;
    announcedWidth_ = width;
    emit documentSizeChanged(documentSize());
}
