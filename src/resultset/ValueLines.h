#pragma once

#include <QString>
#include <QStringView>

// The lines an editor shows a value in, read one at a time. Each line keeps the break that stood before
// it in the value (LF, CR LF, CR, or a character a text document also takes for a paragraph end), so
// the value can be put back together exactly. A line too long for a text layout to handle quickly is cut
// into pieces that continue each other without a break: after a blank where there is one near the cut,
// never inside a character (a surrogate pair, an emoji sequence, a letter and its marks).
class ValueLines
{
public:
    enum class Break {
        Continues, // no break: the piece before goes on here
        LineFeed,
        CarriageReturnLineFeed,
        CarriageReturn,
        ParagraphSeparator,
        FrameStart, // U+FDD0 and U+FDD1, which a text document takes for the edges of a frame
        FrameEnd,
    };
    struct Line {
        QStringView text;
        Break before = Break::LineFeed; // of the first line: nothing
    };

    // Lines longer than this are cut into pieces of about this many characters.
    static constexpr qsizetype longestPiece = 4096;

    explicit ValueLines(QStringView value) : value_(value) {}

    bool atEnd() const { return atEnd_; }
    // Before the first line, which follows no break.
    bool atStart() const { return position_ == 0 && !atEnd_; }
    Line next();

    // The characters a break stands for in the value.
    static QString text(Break kind);

private:
    // Where a line from `start` that runs on to `end` is cut.
    qsizetype cut(qsizetype start, qsizetype end) const;

    QStringView value_;
    qsizetype position_ = 0;
    Break pending_ = Break::LineFeed;
    bool atEnd_ = false;
};
