#include "editor/SQLEditorTextColouring.h"

#include "editor/ColourChangeLayout.h"
#include "editor/EditorLog.h"
#include "editor/SQLEditorTextStorage.h"

#include <QTextBlock>
#include <QTimer>

#include <algorithm>

namespace
{
// Longer redraws are refused; the stretch shown later is coloured when it is shown.
constexpr qint64 maximumRedrawLength = 100000;
// One component is coloured over at most this many characters per pass.
constexpr qint64 maximumComponentDrawLength = 10000;
// An edit colours this much of its reparsed lines at once (its own line, as a rule); the view colours
// what it shows of the rest before it paints, so a quote that turns the rest of the text into a literal
// colours no line nobody sees during the key. The rest of what was coloured before follows in steps
// (a millisecond or two each, short enough not to hold up typing).
constexpr qint64 immediateColouringLength = 1000;
constexpr qint64 recolouringStepLength = 8000;
// Coloured stretches remembered apart; a view adds one per place it has shown.
constexpr size_t maximumColouredRanges = 64;

} // namespace

SQLEditorTextColouring::SQLEditorTextColouring(SQLEditorTextStorage &storage, SQLParser &parser,
                                               ColourChangeLayout &layout)
    : QObject(&storage), storage_(storage), parser_(parser), layout_(layout)
{
    recolourTimer_ = new QTimer(this);
    recolourTimer_->setObjectName(QStringLiteral("recolouring step"));
    recolourTimer_->setSingleShot(true);
    recolourTimer_->setInterval(0);
    connect(recolourTimer_, &QTimer::timeout, this, &SQLEditorTextColouring::recolourNextStep);
}

void SQLEditorTextColouring::applyEdit(TextRange range, qint64 insertedLength)
{
    colouredRanges_.applyEdit(range, insertedLength);
    pendingRanges_.applyEdit(range, insertedLength);
}

void SQLEditorTextColouring::forgetColoured()
{
    colouredRanges_.clear();
    pendingRanges_.clear();
}

void SQLEditorTextColouring::recolourInSteps(const TextRangeSet &coloured)
{
    for (const TextRange &range : coloured.ranges())
        pendingRanges_.add(range);
    for (const TextRange &range : colouredRanges_.ranges())
        pendingRanges_.remove(range);
    if (!pendingRanges_.isEmpty())
        recolourTimer_->start();
}

// Layout formats do not move with the text inside a block, so the whole lines of the reparsed stretch
// are coloured again: at once up to a limit, the rest when shown or, where it was coloured before, in
// steps.
void SQLEditorTextColouring::recolourReparsedLines(TextRange reparsed)
{
    const TextRange lines = wholeLines(reparsed);
    const TextRangeSet stale = colouredRanges_.intersected(lines);
    for (const TextRange &range : stale.ranges())
        pendingRanges_.add(range);
    colouredRanges_.remove(lines);
    lastColoured_ = lines.location;
    const TextRange immediate{lines.location, std::min(lines.length, immediateColouringLength)};
    colourRange(immediate);
    if (!stale.isEmpty() && lines.end() > immediate.end()) {
        // Lines coloured before would show their old colours until a step reaches them: views that
        // show any of them repaint now, which colours what they show first.
        emit storage_.needsDisplay({immediate.end(), lines.end() - immediate.end()});
    }
    if (!pendingRanges_.isEmpty())
        recolourTimer_->start();
}

bool SQLEditorTextColouring::recolourLineBeingLaidOut(TextRange reparsed, const QTextBlock &line)
{
    const qint64 lineEnd = line.position() + line.length() - 1;
    if (reparsed.location < line.position() || reparsed.end() > lineEnd ||
        line.length() - 1 > immediateColouringLength)
        return false;
    recolourReparsedLines(reparsed);
    return true;
}

void SQLEditorTextColouring::recolourNextStep()
{
    if (pendingRanges_.isEmpty())
        return;
    const TextRange first = pendingRanges_.ranges().front();
    const TextRange step{first.location, std::min(first.length, recolouringStepLength)};
    pendingRanges_.remove(step);
    colourRange(step);
    if (!pendingRanges_.isEmpty())
        recolourTimer_->start();
}

TextRange SQLEditorTextColouring::wholeLines(TextRange range) const
{
    const QTextBlock first = storage_.findBlock(int(range.location));
    const QTextBlock last = storage_.findBlock(int(range.end()));
    const qint64 start = first.isValid() ? first.position() : range.location;
    const qint64 end = last.isValid() ? last.position() + last.length() - 1 : storage_.length();
    return {start, std::max<qint64>(end, range.end()) - start};
}

void SQLEditorTextColouring::markColoured(TextRange range)
{
    colouredRanges_.add(range);
    colouredRanges_.keepLongest(maximumColouredRanges);
    pendingRanges_.remove(range);
    lastColoured_ = range.location;
}

TextRange SQLEditorTextColouring::syntaxColouredRange() const
{
    for (const TextRange &range : colouredRanges_.ranges()) {
        if (range.location <= lastColoured_ && lastColoured_ <= range.end())
            return range;
    }
    return {0, 0};
}

void SQLEditorTextColouring::redrawSyntaxInRange(TextRange range)
{
    if (range.length <= 0 || colouredRanges_.contains(range))
        return;
    colourRange(range);
}

void SQLEditorTextColouring::redrawSyntaxInRange(TextRange range, const SQLParserComponentList &components,
                                                 qint64 startInFirst)
{
    if (range.length > maximumRedrawLength) {
        qCWarning(lcEditor) << "Canceling too long redraw";
        return;
    }
    std::vector<SQLParser::ComponentSpan> spans;
    spans.reserve(size_t(components.size()));
    qint64 position = range.location - startInFirst;
    for (const SQLParserComponentPtr &component : components) {
        spans.push_back({position, component->length(), component->parserComponentType()});
        position += component->length();
    }
    markColoured({range.location, applyColours(range, spans) - range.location});
}

// Colours what is not yet coloured of a range of the text as it stands, reading the components where
// they lie in the text. A pass colours a long component only so far, so passes follow one another
// until the range is covered.
void SQLEditorTextColouring::colourRange(TextRange range)
{
    if (range.length > maximumRedrawLength) {
        qCWarning(lcEditor) << "Canceling too long redraw";
        return;
    }
    for (TextRange gap = colouredRanges_.firstGap(range); gap.length > 0;
         gap = colouredRanges_.firstGap(range)) {
        const qint64 end = applyColours(gap, parser_.componentSpansInRange(gap));
        if (end <= gap.location)
            return; // nothing to colour there
        markColoured({gap.location, end - gap.location});
    }
}

// Colours the range and answers how far it is wholly coloured: a component is coloured over at most
// maximumComponentDrawLength characters per pass, so a longer one ends the coloured stretch there.
qint64 SQLEditorTextColouring::applyColours(TextRange range,
                                            const std::vector<SQLParser::ComponentSpan> &components)
{
    if (!performSyntaxColoring_) {
        applySpans({{range.location, range.length, colours_.normal, false}}, false);
        return range.end();
    }
    using C = SQLParserComponent;
    std::vector<LineColourFormats::Span> spans;
    // Blanks show no colour: they take the one before them or, at a line's start or after a parameter
    // (whose box they must stay out of), the one after them. Every colour run a line holds costs a
    // run to lay out and a run to draw at each keystroke in it.
    TextRange blanks{0, 0}; // waiting for the span after them
    const auto flushBlanks = [&] {
        if (blanks.length > 0)
            spans.push_back({blanks.location, blanks.length, colours_.normal, false});
        blanks = {0, 0};
    };
    qint64 colouredEnd = range.end();
    for (const SQLParser::ComponentSpan &component : components) {
        const qint64 start = std::max(component.location, range.location);
        const qint64 reach = std::min(component.location + component.length, range.end()) - start;
        const qint64 drawLength = std::min(reach, maximumComponentDrawLength);
        if (drawLength < reach)
            colouredEnd = std::min(colouredEnd, start + drawLength);
        const quint64 type = component.type;
        if (drawLength < 0)
            continue;
        if (type == C::QueryBreak) {
            flushBlanks();
            setQueryBreakMark(start, drawLength, true);
        } else if (type == C::InputParameter) {
            flushBlanks();
            spans.push_back({component.location, component.length, colourFor(component), true});
        } else if (type == C::Whitespace && !spans.empty() && !spans.back().inputParameter &&
                   spans.back().location + spans.back().length == start) {
            spans.back().length += drawLength;
        } else if (type == C::Whitespace && drawLength > 0 && drawLength == reach) {
            if (blanks.length > 0 && blanks.end() == start) {
                blanks.length += drawLength;
            } else {
                flushBlanks();
                blanks = {start, drawLength};
            }
        } else if (component.length > 0 && type != C::Newline) {
            if (blanks.length > 0 && blanks.end() == start) {
                spans.push_back({blanks.location, blanks.length + drawLength, colourFor(component), false});
                blanks = {0, 0};
            } else {
                flushBlanks();
                spans.push_back({start, drawLength, colourFor(component), false});
            }
            if (type == C::Literal || type == C::QuotedIdentifier || type == C::Comment)
                setQueryBreakMark(start, drawLength, false);
        } else {
            flushBlanks();
        }
    }
    flushBlanks();
    applySpans(spans, true);
    return colouredEnd;
}

QColor SQLEditorTextColouring::colourFor(const SQLParser::ComponentSpan &component) const
{
    return colours_.colourFor(component, storage_.text(),
                              parser_.parseProperties()->quotedIdentifierMustMatchCase());
}

void SQLEditorTextColouring::setQueryBreakMark(qint64 location, qint64 length, bool mark)
{
    const SQLTextBuffer &text = storage_.text();
    if (text.countNewlines({location, length}) == 0)
        return; // the mark goes by line feeds, which most stretches lack: no line to look up
    QTextBlock block = storage_.findBlock(int(location));
    for (qint64 i = location; i < location + length && block.isValid(); ++i) {
        if (text.at(i) != u'\n')
            continue;
        const int state = std::max(block.userState(), 0);
        block.setUserState(mark ? state | SQLEditorTextStorage::QueryBreakAttribute
                                : state & ~SQLEditorTextStorage::QueryBreakAttribute);
        block = block.next();
    }
}

void SQLEditorTextColouring::applySpans(const std::vector<LineColourFormats::Span> &spans, bool replace)
{
    const TextRange dirty =
        layout_.applyColours(spans, replace, SQLEditorTextStorage::InputParameterAttribute);
    if (dirty.length > 0)
        emit storage_.needsDisplay(dirty);
}
