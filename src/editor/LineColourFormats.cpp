#include "editor/LineColourFormats.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace
{

using FormatRanges = QList<QTextLayout::FormatRange>;

// The parts of `ranges` outside the sorted, disjoint intervals `cuts`.
FormatRanges subtractIntervals(const FormatRanges &ranges, const FormatRanges &cuts)
{
    FormatRanges out;
    for (const QTextLayout::FormatRange &range : ranges) {
        int start = range.start;
        const int end = range.start + range.length;
        for (const QTextLayout::FormatRange &cut : cuts) {
            const int cutEnd = cut.start + cut.length;
            if (cutEnd <= start || cut.start >= end)
                continue;
            if (cut.start > start)
                out.append({start, cut.start - start, range.format});
            start = std::max(start, cutEnd);
        }
        if (start < end)
            out.append({start, end - start, range.format});
    }
    return out;
}

// Sets the foreground over [from, to) and keeps every other property the text had there.
FormatRanges overlayForeground(const FormatRanges &ranges, int from, int to, const QColor &color)
{
    FormatRanges out;
    FormatRanges covered;
    for (const QTextLayout::FormatRange &range : ranges) {
        const int start = range.start;
        const int end = range.start + range.length;
        if (end <= from || start >= to) {
            out.append(range);
            continue;
        }
        if (start < from)
            out.append({start, from - start, range.format});
        QTextLayout::FormatRange middle{std::max(start, from), std::min(end, to) - std::max(start, from),
                                        range.format};
        middle.format.setForeground(color);
        out.append(middle);
        covered.append(middle);
        if (end > to)
            out.append({to, end - to, range.format});
    }
    std::sort(covered.begin(), covered.end(), [](auto &a, auto &b) { return a.start < b.start; });
    QTextCharFormat plain;
    plain.setForeground(color);
    out.append(subtractIntervals({{from, to - from, plain}}, covered));
    return out;
}

// Sorted, with touching ranges of one format joined: fewer ranges make the line cheaper to lay out
// and to draw.
FormatRanges coalesced(FormatRanges ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](auto &a, auto &b) { return a.start < b.start; });
    FormatRanges out;
    for (const QTextLayout::FormatRange &range : ranges) {
        if (!out.isEmpty() && out.back().start + out.back().length == range.start &&
            out.back().format == range.format)
            out.back().length += range.length;
        else
            out.append(range);
    }
    return out;
}

// The format of a colour, made once and kept: every pass hands the lines the very same formats, which
// Qt then compares (when a line is laid out, drawn, or its formats are checked for a change) by their
// shared data instead of property by property, and hashes only once. Kept per thread: a document may
// be coloured on any thread that owns it.
QTextCharFormat formatFor(const LineColourFormats::Span &span, int parameterProperty)
{
    struct Made {
        QColor color;
        bool inputParameter;
        int parameterProperty;
        QTextCharFormat format;
    };
    // A handful of syntax colours; a palette changed over and over must not grow it for good.
    constexpr size_t mostKept = 64;
    thread_local std::vector<Made> made;
    for (const Made &m : made) {
        if (m.color == span.color && m.inputParameter == span.inputParameter &&
            m.parameterProperty == parameterProperty)
            return m.format;
    }
    if (made.size() >= mostKept)
        made.clear();
    QTextCharFormat format;
    format.setForeground(span.color);
    if (span.inputParameter)
        format.setProperty(parameterProperty, true);
    made.push_back({span.color, span.inputParameter, parameterProperty, format});
    return format;
}

} // namespace

TextRange LineColourFormats::apply(QTextDocument &document, const std::vector<Span> &spans, bool replace,
                                   int parameterProperty)
{
    // Pieces by line, in the line's coordinates. The spans of a pass lie in order along a few lines:
    // the line at hand is kept from span to span, as finding a line or its position walks the
    // document's tree.
    struct Line {
        QTextBlock block;
        FormatRanges pieces;
    };
    std::map<int, Line> lines; // by the line's position
    QTextBlock block;
    int blockStart = 0;
    int blockEnd = -1; // of its text; the line feed carries no format
    const auto enter = [&](const QTextBlock &entered, int start) {
        block = entered;
        blockStart = start;
        blockEnd = start + entered.length() - 1;
    };
    for (const Span &span : spans) {
        const QTextCharFormat format = formatFor(span, parameterProperty);
        const qint64 end = span.location + span.length;
        if (!block.isValid() || span.location < blockStart || span.location > blockEnd) {
            const QTextBlock found = document.findBlock(int(span.location));
            if (!found.isValid())
                continue;
            enter(found, found.position());
        }
        for (;;) {
            const int from = int(std::max<qint64>(span.location, blockStart));
            const int to = int(std::min<qint64>(end, blockEnd));
            if (to > from) {
                Line &line = lines[blockStart];
                line.block = block;
                line.pieces.append({from - blockStart, to - from, format});
            }
            const QTextBlock next = block.next();
            if (blockEnd + 1 >= end || !next.isValid())
                break;
            enter(next, blockEnd + 1);
        }
    }
    int dirtyStart = std::numeric_limits<int>::max();
    int dirtyEnd = 0;
    for (const auto &[lineStart, line] : lines) {
        QTextLayout *layout = line.block.layout();
        const FormatRanges before = layout->formats();
        FormatRanges formats = before;
        if (replace) {
            formats = subtractIntervals(formats, line.pieces) + line.pieces;
        } else {
            for (const QTextLayout::FormatRange &piece : line.pieces)
                formats = overlayForeground(formats, piece.start, piece.start + piece.length,
                                            piece.format.foreground().color());
        }
        formats = coalesced(std::move(formats));
        if (formats == before)
            continue; // setting them would throw the line's layout away for nothing
        layout->setFormats(formats);
        dirtyStart = std::min(dirtyStart, lineStart);
        dirtyEnd = lineStart + line.block.length();
    }
    if (dirtyEnd <= dirtyStart)
        return {0, 0};
    return {dirtyStart, dirtyEnd - dirtyStart};
}
