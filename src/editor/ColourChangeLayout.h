#pragma once

#include "editor/LineColourFormats.h"
#include "editor/LineWidthLayout.h"
#include "sql/TextRange.h"

#include <functional>
#include <vector>

// The layout of the SQL text storage. Qt's plain-text layout hears a change of formats, which leaves
// the text as it was, as a change of twice its length, and over several lines announces a change of
// the whole document, which repaints every view in full, ruler included. Colours set here are heard
// at their true length and announced to no one: the storage tells the views the stretch instead, and
// a line's new colours leave the next line's layout and shaped glyphs alone, and its width counted.
// A line typed in takes its colours just before it is laid out with its new text (see
// setEditedLineColouring), so that each key lays the line out once.
class ColourChangeLayout : public LineWidthLayout
{
public:
    using LineWidthLayout::LineWidthLayout;

    // Writes the spans into the lines' formats (see LineColourFormats) and answers the stretch of whole
    // lines whose formats changed, laid out anew when next shown; empty when none did, or when they are
    // those of the line being laid out with its new text, which is laid out and announced next.
    TextRange applyColours(const std::vector<LineColourFormats::Span> &spans, bool replace,
                           int parameterProperty);
    // Called with a line whose text changed, alone, just before it is laid out anew: colours it may
    // set (applyColours) on that line only are laid out with the text.
    void setEditedLineColouring(std::function<void(const QTextBlock &)> colouring)
    {
        editedLineColouring_ = std::move(colouring);
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void lineTextChanged(const QTextBlock &block) override;

private:
    bool formatsOnly_ = false;
    std::function<void(const QTextBlock &)> editedLineColouring_;
    TextRange lineBeingLaidOut_{0, 0}; // with its line feed, while it takes its colours
};
