#pragma once

#include "editor/LineColourFormats.h"
#include "editor/SyntaxColours.h"
#include "editor/TextRangeSet.h"
#include "sql/SQLParser.h"
#include "sql/SQLParserComponent.h"
#include "sql/TextRange.h"

#include <QObject>

#include <vector>

class ColourChangeLayout;
class QTextBlock;
class QTimer;
class SQLEditorTextStorage;

// The SQL editor storage's colours as the text now stands, kept from key to key: which stretches are
// coloured, and which were coloured before an edit changed their colours and are coloured again in small
// steps while the editor is idle. A reparse too long to colour at once (a quote that turns the rest of a
// long script into a literal) colours its start at once; a view colours what it shows before it paints.
// Colours and the blank-line gap marks live in the blocks' layout formats and states, never in the text's
// own formats, so they are neither undone nor saved.
class SQLEditorTextColouring : public QObject
{
public:
    SQLEditorTextColouring(SQLEditorTextStorage &storage, SQLParser &parser, ColourChangeLayout &layout);

    SyntaxColours &colours() { return colours_; }
    const SyntaxColours &colours() const { return colours_; }
    bool performSyntaxColoring() const { return performSyntaxColoring_; }
    void setPerformSyntaxColoring(bool perform) { performSyntaxColoring_ = perform; }

    // An edit replaced the range by insertedLength characters: the stretches move with the text.
    void applyEdit(TextRange range, qint64 insertedLength);
    // The text was replaced as a whole: nothing is coloured.
    void forgetColoured();
    const TextRangeSet &colouredRanges() const { return colouredRanges_; }
    // What was coloured (before a change of every colour) and is not now is coloured again in steps.
    void recolourInSteps(const TextRangeSet &coloured);
    bool recolouringPending() const { return !pendingRanges_.isEmpty(); }

    // Colours the whole lines of a reparsed stretch again: at once up to a limit, the rest when shown
    // or, where it was coloured before, in steps.
    void recolourReparsedLines(TextRange reparsed);
    // The same while the edited line is about to be laid out with its new text, when the reparsed
    // stretch lies within that line and the line is short enough to colour at once: its colours are
    // then laid out with its text. False, with nothing done, otherwise.
    bool recolourLineBeingLaidOut(TextRange reparsed, const QTextBlock &line);
    // See SQLEditorTextStorage.
    void redrawSyntaxInRange(TextRange range);
    void redrawSyntaxInRange(TextRange range, const SQLParserComponentList &components, qint64 startInFirst);
    TextRange syntaxColouredRange() const;

private:
    void recolourNextStep();
    TextRange wholeLines(TextRange range) const;
    void colourRange(TextRange range);
    qint64 applyColours(TextRange range, const std::vector<SQLParser::ComponentSpan> &components);
    void markColoured(TextRange range);
    QColor colourFor(const SQLParser::ComponentSpan &component) const;
    void setQueryBreakMark(qint64 location, qint64 length, bool mark);
    void applySpans(const std::vector<LineColourFormats::Span> &spans, bool replace);

    SQLEditorTextStorage &storage_;
    SQLParser &parser_;
    ColourChangeLayout &layout_;
    bool performSyntaxColoring_ = true;
    SyntaxColours colours_;
    TextRangeSet colouredRanges_; // coloured as the text now stands
    TextRangeSet pendingRanges_;  // coloured before an edit changed their colours, not yet again
    qint64 lastColoured_ = -1;
    QTimer *recolourTimer_ = nullptr;
};
