#include "editor/ColourChangeLayout.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

TextRange ColourChangeLayout::applyColours(const std::vector<LineColourFormats::Span> &spans, bool replace,
                                           int parameterProperty)
{
    const TextRange dirty = LineColourFormats::apply(*document(), spans, replace, parameterProperty);
    if (dirty.length <= 0)
        return dirty;
    if (dirty.location >= lineBeingLaidOut_.location && dirty.end() <= lineBeingLaidOut_.end())
        return {0, 0}; // laid out with its text next, and announced then
    const QSignalBlocker quiet(this);
    formatsOnly_ = true;
    document()->markContentsDirty(int(dirty.location), int(dirty.length));
    formatsOnly_ = false;
    return dirty;
}

void ColourChangeLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The stretch of a change of formats runs to the line feed of its last line, which belongs to it.
    if (formatsOnly_ && charsRemoved == charsAdded)
        linesChanged(from, 0, std::max(1, charsAdded - 1), true);
    else
        linesChanged(from, charsRemoved, charsAdded, false);
}

void ColourChangeLayout::lineTextChanged(const QTextBlock &block)
{
    if (!editedLineColouring_)
        return;
    lineBeingLaidOut_ = {block.position(), block.length()};
    editedLineColouring_(block);
    lineBeingLaidOut_ = {0, 0};
}
