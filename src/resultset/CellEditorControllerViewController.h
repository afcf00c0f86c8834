#pragma once

#include "resultset/ValueTextEdit.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractItemView;
class QLabel;

// A popup with a plain text editor for one cell of the grid, for values too long to type in the cell.
// It tells its owner every change and that it closed (Return, Escape or a click outside), with the text it
// closed with only when the user changed it: a value opened and left is never handed back. Shift+Return
// starts a new line, as the popup says below the text. Each cell starts with an empty undo history.
// Reused for every cell; main thread only.
class CellEditorControllerViewController : public QFrame
{
    Q_OBJECT
public:
    using TextCallback = std::function<void(const QString &text)>;

    explicit CellEditorControllerViewController(QWidget *parent = nullptr);

    void setUpdatedText(TextCallback callback) { updatedText_ = std::move(callback); }
    // Told of every close: with the text when the user changed it, else with none.
    using ClosedCallback = std::function<void(const std::optional<QString> &changedText)>;
    void setClosedWithUpdatedText(ClosedCallback callback) { closed_ = std::move(callback); }

    // A value that cannot be changed (a statement's result) is shown to read and copy; closing writes
    // nothing.
    void setReadOnly(bool readOnly);
    // Shows the popup under the cell of the view's row and column.
    void runForTableView(QAbstractItemView *view, int row, int column, const QString &columnName);

    bool active() const { return active_; }
    int editingRow() const { return editingRow_; }
    int editingColumn() const { return editingColumn_; }
    QString editingColumnName() const { return editingColumnName_; }
    // The text as shown and typed: the value given, with the user's changes.
    QString stringValue() const;
    void setStringValue(const QString &text);
    // A binary value to read (the popup is made read-only for it): its size above, its first bytes in
    // hexadecimal below.
    void setBinaryValue(qint64 size, const QByteArray &firstBytes);
    // A long value is still being laid in while it isFilling().
    ValueTextEdit *textView() const { return textView_; }
    // The size of the binary value shown; hidden for a text.
    QLabel *sizeLine() const { return sizeLine_; }
    // What Return and Shift+Return do.
    QLabel *keysLine() const { return keysLine_; }

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void seed(const QString &text);

    QLabel *sizeLine_ = nullptr;
    QLabel *keysLine_ = nullptr;
    ValueTextEdit *textView_ = nullptr;
    TextCallback updatedText_;
    ClosedCallback closed_;
    bool active_ = false;
    int editingRow_ = -1;
    int editingColumn_ = -1;
    QString editingColumnName_;
};
