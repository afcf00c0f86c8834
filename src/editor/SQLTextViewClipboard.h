#pragma once

class QMimeData;
class SQLTextView;

// What an SQL view puts on the clipboard and takes from a paste or a drop: a selection goes as its
// characters (line breaks as line feeds) and as HTML in the colours shown; pasted and dropped text comes
// in as plain text with unified line breaks, and a dropped filter condition joins the statement at the
// drop point.
class SQLTextViewClipboard
{
public:
    explicit SQLTextViewClipboard(SQLTextView &view) : view_(view) {}

    static bool canInsert(const QMimeData &source);
    void insert(const QMimeData &source);
    // Null without a selection.
    QMimeData *dataForSelection() const;

private:
    SQLTextView &view_;
};
