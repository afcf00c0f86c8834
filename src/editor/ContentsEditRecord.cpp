#include "editor/ContentsEditRecord.h"

#include <algorithm>

namespace
{
// The stretch from the first one's start to the last one's end.
TextRange joined(TextRange a, TextRange b)
{
    const qint64 start = std::min(a.location, b.location);
    return {start, std::max(a.end(), b.end()) - start};
}
} // namespace

// The edits of one change of the contents join into one: the first one's stretches, moved by the
// later ones, with theirs.
void ContentsEditRecord::note(TextRange range, qint64 insertedLength, TextRange rescanned, bool withinChange,
                              bool insideKeptComment)
{
    const quint64 before = scanCount_++;
    const qint64 change = insertedLength - range.length;
    const TextRange edited{range.location, insertedLength};
    rescanned = joined(rescanned, edited);
    if (!withinChange || !changeOpen_) {
        lastEdit_ = {before, edited, rescanned, change, insideKeptComment};
        changeOpen_ = withinChange;
        return;
    }
    const auto moved = [&](TextRange earlier) {
        const auto at = [&](qint64 location) {
            return location <= range.location ? location
                   : location >= range.end()  ? location + change
                                              : range.location;
        };
        return TextRange{at(earlier.location), at(earlier.end()) - at(earlier.location)};
    };
    lastEdit_.edited = joined(moved(lastEdit_.edited), edited);
    lastEdit_.rescanned = joined(moved(lastEdit_.rescanned), rescanned);
    lastEdit_.changeInLength += change;
    lastEdit_.insideKeptComment = lastEdit_.insideKeptComment && insideKeptComment;
}
