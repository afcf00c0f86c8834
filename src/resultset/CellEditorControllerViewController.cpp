/*
 * A reusable popup frame holds a size label used only for binary values, a ValueTextEdit and a
 * hint line for keys. runForTableView records the cell, sets active_ and shows the popup.
 * setStringValue or setBinaryValue fill the text through seed, which does not count as a user
 * change. While active_, textChanged forwards each edit through updatedText_. hideEvent clears
 * active_ and reports the close once through closed_. seed restores active_ as it found it, so a
 * value can be set whether or not the popup is showing.
 */
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/BinaryText.h"
#include "resultset/ValueTextEdit.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

// Qt::Popup makes the frame close on a click outside it, which reaches hideEvent like any other
// close.
CellEditorControllerViewController::CellEditorControllerViewController(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    sizeLine_ = new QLabel(this);
    sizeLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until setBinaryValue shows it. setStringValue hides it again.
    sizeLine_->hide();
    layout->addWidget(sizeLine_);
    textView_ = new ValueTextEdit(this);
    textView_->setToolTip(tr("Close this editor") + QStringLiteral(" (Esc)"));
    layout->addWidget(textView_);
    keysLine_ = new QLabel(this);
    QFont small = keysLine_->font();
    // One point smaller than the default, but never below 1.0, so a very small font still gets a
    // valid size.
    small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1));
    keysLine_->setFont(small);
    keysLine_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(keysLine_);
    resize(360, 200);
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        // Edits are reported only while a session is active. Text laid in while the editor
        // isFilling a long value is not reported.
        if (active_ && updatedText_ && !textView_->isFilling())
            updatedText_(stringValue());
    });
}

void CellEditorControllerViewController::runForTableView(QAbstractItemView *view, int row, int column,
                                                         const QString &columnName)
{
    editingRow_ = row;
    editingColumn_ = column;
    editingColumnName_ = columnName;
    // Undo must not reach the text of an earlier cell.
    textView_->document()->clearUndoRedoStacks();
    // Set before show so this session's hide is the one that reports.
    active_ = true;
    const QRect cell = view->visualRect(view->model()->index(row, column));
    // The bottom-left of the cell mapped to the screen, so the popup opens just below the cell.
    move(view->viewport()->mapToGlobal(cell.bottomLeft()));
    show();
    textView_->setFocus();
}

void CellEditorControllerViewController::setReadOnly(bool readOnly)
{
    textView_->setEditable(!readOnly);
    keysLine_->setText(readOnly ? tr("Return or Esc closes")
                                : tr("Return closes, Shift+Return starts a new line"));
}

QString CellEditorControllerViewController::stringValue() const
{
    return textView_->value();
}

void CellEditorControllerViewController::setStringValue(const QString &text)
{
    sizeLine_->hide();
    // Undoes what setBinaryValue changed: back to the frame's font and to wrapping at the widget
    // width.
    textView_->setFont(font());
    textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    seed(text);
}

void CellEditorControllerViewController::setBinaryValue(qint64 size, const QByteArray &firstBytes)
{
    // shown is the count of bytes handed in, so sizeLine adds "(the first N shown)" when that
    // count is below size.
    sizeLine_->setText(BinaryText::sizeLine(size, firstBytes.size()));
    sizeLine_->show();
    textView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    seed(BinaryText::hexLines(firstBytes));
    // Wide enough for a whole line of sixteen bytes.
    const int lineWidth = textView_->fontMetrics().horizontalAdvance(QString(80, u'0'));
    // Adds 40 pixels to the width of an 80-character line. std::max means the popup only ever
    // widens here.
    resize(std::max(width(), lineWidth + 40), height());
}

void CellEditorControllerViewController::seed(const QString &text)
{
    const bool wasActive = active_;
    active_ = false; // seeding the editor is no change of the user's
    textView_->setValue(text);
    active_ = wasActive;
}

void CellEditorControllerViewController::keyPressEvent(QKeyEvent *event)
{
    // The text view leaves Return to its window: it ends the editing, as in the cell's own editor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Hiding runs hideEvent, which reports the close.
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CellEditorControllerViewController::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // A hide with no run since the last report says nothing, so each session reports at most once.
    if (!active_)
        return;
    active_ = false;
    // Text comes back only when the editor is editable and was changed; otherwise nullopt, so a
    // value opened and left writes nothing.
    if (closed_)
        closed_(!textView_->isReadOnly() && textView_->changed() ? std::optional<QString>(stringValue())
                                                                 : std::nullopt);
}
