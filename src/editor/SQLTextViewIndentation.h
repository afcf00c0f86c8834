#pragma once

#include <functional>

class QKeyEvent;
class QString;
class SQLTextView;

// The indentation of an SQL view's lines: after Return the new line takes the indentation of the line
// before (a line left holding only blanks is emptied), and the lines a selection touches are indented or
// take an indentation off, by Tab and Shift+Tab or by the menus' commands.
class SQLTextViewIndentation
{
public:
    explicit SQLTextViewIndentation(SQLTextView &view) : view_(view) {}

    // The caret stands at the start of the line a line feed just began.
    void newLineInserted();
    // Tab on a selection of several lines, or Shift+Tab: indents or unindents them and answers true.
    bool indentsSelectedLines(const QKeyEvent &event);
    void increase();
    void decrease();
    // The whole lines the selection touches, without the line feed after the last.
    void linesOfSelection(int *location, int *length) const;

private:
    // Replaces the lines the selection touches by their changed forms and selects them.
    void reindentLines(const std::function<void(QString &)> &change);
    void replaceRange(int location, int length, const QString &text);

    SQLTextView &view_;
};
