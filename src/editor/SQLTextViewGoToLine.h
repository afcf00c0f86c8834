#pragma once

class QFrame;
class QLineEdit;
class SQLTextView;

// Go to line for an SQL view: a small popup over the view asks for a line number, and Return in it
// selects that whole line (a number outside the text beeps and leaves the popup open).
class SQLTextViewGoToLine
{
public:
    explicit SQLTextViewGoToLine(SQLTextView &view) : view_(view) {}

    // Shows the popup, empty, below the middle of the upper left quarter of the view.
    void ask();
    void execute();
    QLineEdit *field() const { return field_; }

private:
    void makePopup();

    SQLTextView &view_;
    QFrame *popup_ = nullptr;    // child widget of the view
    QLineEdit *field_ = nullptr; // child widget of the popup
};
