#pragma once

#include <QTextCursor>

class QTimer;
class SQLTextView;

// Brace matching of an SQL view: with the caret right behind a closing brace of the code (not of a string
// or comment), its partner is highlighted for a second, or the view beeps when the brace has none. The
// preference switches it off.
class SQLTextViewBraceIndicator
{
public:
    explicit SQLTextViewBraceIndicator(SQLTextView &view);

    void setMatchesBraces(bool matches) { matchesBraces_ = matches; }
    // The brace right before the caret shows its partner.
    void matchAtCaret();
    void hide();
    // The highlighted partner; null when none is shown.
    QTextCursor indicator() const { return indicator_; }

private:
    void show(int location);

    SQLTextView &view_;
    QTimer *timer_; // child object of the view
    QTextCursor indicator_;
    bool matchesBraces_ = true;
};
