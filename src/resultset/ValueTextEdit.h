#pragma once

#include "resultset/ValueLines.h"

#include <QPlainTextEdit>
#include <QTimer>

class QTextCursor;

// A plain text editor that holds a value exactly, however long. Every line keeps the break it had in the
// value (CR, CR LF, ... come back as they were, a typed or pasted break is what was typed or pasted), and
// a long line is shown in pieces that continue each other, so that showing it or typing in it lays out
// one piece, not the whole line. Copying, deleting and moving across such a seam behave as in one line.
// A long value is laid in while the event loop turns, its first lines at once; a key pressed before it
// is whole lays in the rest first. Return and Escape are not the text's own: they go on to the window
// the editor sits in (which closes or ends it), so that opening a value and leaving it changes nothing;
// Shift+Return starts a new line. Main thread.
class ValueTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ValueTextEdit(QWidget *parent = nullptr);

    // Shows the value from its start; the caret goes to its end once it is whole. Clears undo.
    void setValue(const QString &value);
    // The value as shown and edited; while it is being laid in, the value given.
    QString value() const;
    bool isFilling() const { return filling_.isActive(); }
    // Whether the user changed the value since it was given (undoing every change turns it back).
    bool changed() const { return !isFilling() && document()->isModified(); }
    void setEditable(bool editable);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Lays in about that many more characters of the value.
    void fillSlice(qsizetype atMost);
    // Inserts the lines at the cursor, each with its break.
    void insertLines(QTextCursor &cursor, ValueLines &lines, qsizetype atMost) const;
    // The value of the text between two positions of the document.
    QString valueBetween(int from, int to) const;
    // Moves the caret over a seam between two pieces of a line when the key would go over it.
    void stepOverSeam(QKeyEvent *event);

    QString given_;
    ValueLines lines_{QStringView()};
    QTimer filling_;
    bool editable_ = true;
};
