#include "resultset/ValueLines.h"

#include <QTextBoundaryFinder>

namespace
{
// A blank this close before the cut makes a cut that looks like the editor's own wrapping.
constexpr qsizetype blankSearch = 256;
// Enough characters around a cut to tell where a character ends.
constexpr qsizetype characterContext = 32;

// The break at `at` (none: a zero length) and how many characters it takes.
std::pair<ValueLines::Break, qsizetype> breakAt(QStringView value, qsizetype at)
{
    using Break = ValueLines::Break;
    switch (value[at].unicode()) {
    case u'\n':
        return {Break::LineFeed, 1};
    case u'\r':
        if (at + 1 < value.size() && value[at + 1] == u'\n')
            return {Break::CarriageReturnLineFeed, 2};
        return {Break::CarriageReturn, 1};
    case 0x2029:
        return {Break::ParagraphSeparator, 1};
    case 0xfdd0:
        return {Break::FrameStart, 1};
    case 0xfdd1:
        return {Break::FrameEnd, 1};
    default:
        return {Break::Continues, 0};
    }
}
} // namespace

ValueLines::Line ValueLines::next()
{
    const qsizetype start = position_;
    qsizetype end = start;
    qsizetype breakLength = 0;
    Break following = Break::Continues;
    while (end < value_.size()) {
        std::tie(following, breakLength) = breakAt(value_, end);
        if (breakLength > 0 || end - start > longestPiece)
            break;
        ++end;
    }
    Line line{value_.sliced(start, 0), pending_};
    if (breakLength == 0 && end < value_.size()) {
        // A long line: its next piece continues it.
        end = cut(start, end);
        following = Break::Continues;
    }
    line.text = value_.sliced(start, end - start);
    position_ = end + breakLength;
    pending_ = following;
    atEnd_ = end >= value_.size();
    return line;
}

qsizetype ValueLines::cut(qsizetype start, qsizetype end) const
{
    for (qsizetype at = end; at > end - blankSearch && at > start + 1; --at) {
        if (value_[at - 1] == u' ')
            return at;
    }
    const qsizetype from = std::max(start, end - characterContext);
    const QStringView around = value_.sliced(from, std::min(value_.size(), end + characterContext) - from);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, around.data(), around.size());
    characters.setPosition(end - from);
    if (characters.isAtBoundary())
        return end;
    const qsizetype before = characters.toPreviousBoundary();
    // A "character" longer than the context (a run of marks) is cut between two code points.
    if (before > 0)
        return from + before;
    return value_[end].isLowSurrogate() ? end + 1 : end;
}

QString ValueLines::text(Break kind)
{
    switch (kind) {
    case Break::Continues:
        return {};
    case Break::LineFeed:
        return QStringLiteral("\n");
    case Break::CarriageReturnLineFeed:
        return QStringLiteral("\r\n");
    case Break::CarriageReturn:
        return QStringLiteral("\r");
    case Break::ParagraphSeparator:
        return QString(QChar(0x2029));
    case Break::FrameStart:
        return QString(QChar(0xfdd0));
    case Break::FrameEnd:
        return QString(QChar(0xfdd1));
    }
    return {};
}
