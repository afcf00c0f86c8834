#pragma once

#include <QtGlobal>

class QTextDocument;

// Keeps the shaped glyphs of the lines a view shows. Qt shapes a line's text again at every paint and
// throws the glyphs away after it, so each key that repaints the view would shape every line in it
// anew; kept, a line is shaped again only when it is laid out again (its text or colours changed).
// Lines that leave the view are let go of, so the memory held stays that of about one screen.
class ShownLineLayouts
{
public:
    // Lines longer than this are not kept: a single line of megabytes would hold its glyphs for good.
    static constexpr int longestKeptLine = 10000;

    // Keeps the lines numbered first to last (in view now) and lets go of those kept before that lie
    // outside them.
    void keep(QTextDocument &document, int first, int last);
    // Lets go of every kept line (the view shows another document, or goes away).
    void releaseAll(QTextDocument &document);
    // The document's line count changed (lines kept before may have moved by the difference).
    void lineCountChanged(int count);

    bool keeps(int first, int last) const { return first == first_ && last == last_ && drift_ == 0; }

private:
    void release(QTextDocument &document, int from, int to, int keepFirst, int keepLast);

    int first_ = -1;
    int last_ = -2;
    int lineCount_ = -1;
    // How far kept lines may have moved since they were kept: the line counts' changes added up.
    qint64 drift_ = 0;
};
