#pragma once

#include <QPlainTextDocumentLayout>

#include <memory>

class QTextBlock;

// A plain-text layout that knows the widest of the lines it laid out without measuring the others. Qt's
// own, when the line it found widest gets narrower (a Backspace at its end), measures every line of the
// text again to find the next widest: tens of milliseconds at each such key in a script of a few hundred
// thousand lines. Here each line lays out through this class, which keeps the line's width with the line
// (its block's user data, which follows it through edits and goes away with it) and counts the lines by
// width, so the widest is looked up. As in Qt's, the lines laid out (shown, or passed by the caret) are
// the ones that count; a line whose text changed counts again once laid out anew.
class LineWidthLayout : public QPlainTextDocumentLayout
{
public:
    explicit LineWidthLayout(QTextDocument *document);
    ~LineWidthLayout() override;

    // The widest line laid out, and the number of lines.
    QSizeF documentSize() const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    class WidthCounts;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    // A change of the text, or only of its formats (textKept): lines keep their widths until laid out
    // again then.
    void linesChanged(int from, int charsRemoved, int charsAdded, bool textKept);
    // A line whose text changed is about to be laid out anew, alone: formats set on it now are laid
    // out with its text, in the same pass.
    virtual void lineTextChanged(const QTextBlock &) {}

private:
    void layOut(const QTextBlock &block);
    // Tells the views when the widest line is another width than they last heard.
    void announceWidth();

    std::shared_ptr<WidthCounts> counts_; // shared with the lines' user data, which may outlive this
    int blockCount_ = 1;                  // as Qt's layout last saw it
    int announcedWidth_ = 0;
};
