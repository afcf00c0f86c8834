#pragma once

#include "sql/TextRange.h"

#include <QtGlobal>

// What views learn of the SQL text storage's changes from key to key, apart from the text itself: how
// often the text was scanned anew (what was learnt of its statements at one count holds while the
// count stays), and the edits of the last change of the contents (one key, a paste, an undo, ...)
// joined into one.
class ContentsEditRecord
{
public:
    // The stretch of the text as it now stands that the edits replaced, the one they scanned anew (which
    // holds it), the change in length, and the scan count before them. Past the stretch scanned anew the
    // components are those before it, moved by the change in length.
    struct Edit {
        quint64 scanCountBefore = 0;
        TextRange edited{0, 0};
        TextRange rescanned{0, 0};
        qint64 changeInLength = 0;
        // Every edit lay inside a comment that kept its ends: the components are those before, only
        // that comment longer or shorter, so every blank line keeps its role and its mark.
        bool insideKeptComment = false;
        // Where a position of the text before lies now; one inside the edited stretch, at its end.
        qint64 moved(qint64 position) const
        {
            return position < edited.location                  ? position
                   : position >= edited.end() - changeInLength ? position + changeInLength
                                                               : edited.end();
        }
    };

    quint64 scanCount() const { return scanCount_; }
    const Edit &lastEdit() const { return lastEdit_; }

    // An edit replaced the range by insertedLength characters and scanned `rescanned` anew (inside a
    // comment that kept its ends, when said). Within a change of the contents being reported, it joins
    // the edits of that change noted before it.
    void note(TextRange range, qint64 insertedLength, TextRange rescanned, bool withinChange,
              bool insideKeptComment = false);
    // The change of the contents being reported has ended.
    void changeEnded() { changeOpen_ = false; }
    // The text was scanned anew otherwise than by an edit (taken in whole, read in another dialect):
    // what was learnt of it before holds nowhere.
    void scannedAnew()
    {
        ++scanCount_;
        changeOpen_ = false;
    }

private:
    quint64 scanCount_ = 0;
    Edit lastEdit_;
    bool changeOpen_ = false; // an edit of the change being reported came before
};
