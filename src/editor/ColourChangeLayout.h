#pragma once

#include "editor/LineColourFormats.h"
#include "editor/LineWidthLayout.h"
#include "sql/TextRange.h"

#include <vector>

// The layout of the SQL text storage. Qt's plain-text layout hears a change of formats, which leaves
// the text as it was, as a change of twice its length, and over several lines announces a change of
// the whole document, which repaints every view in full, ruler included. Colours set here are heard
// at their true length and announced to no one: the storage tells the views the stretch instead, and
// a line's new colours leave the next line's layout and shaped glyphs alone, and its width counted.
class ColourChangeLayout : public LineWidthLayout
{
public:
    using LineWidthLayout::LineWidthLayout;

    // Writes the spans into the lines' formats (see LineColourFormats) and answers the stretch of whole
    // lines whose formats changed, laid out anew when next shown; empty when none did.
    TextRange applyColours(const std::vector<LineColourFormats::Span> &spans, bool replace,
                           int parameterProperty);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool formatsOnly_ = false;
};
