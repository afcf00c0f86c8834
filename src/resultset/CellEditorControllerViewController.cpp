#include "resultset/CellEditorControllerViewController.h"
#include "kit/TypedText.h"
#include "resultset/BinaryText.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
bool hasLongLine(const QString &text)
{
    constexpr qsizetype longLine = 10000;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            lineStart = i + 1;
        else if (i - lineStart >= longLine)
            return true;
    }
    return false;
}
} // namespace

CellEditorControllerViewController::CellEditorControllerViewController(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    sizeLine_ = new QLabel(this);
    sizeLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sizeLine_->hide();
    layout->addWidget(sizeLine_);
    textView_ = new QPlainTextEdit(this);
    textView_->setToolTip(tr("Close this editor") + QStringLiteral(" (Esc)"));
    layout->addWidget(textView_);
    resize(360, 200);
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        if (active_ && updatedText_)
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
    active_ = true;
    const QRect cell = view->visualRect(view->model()->index(row, column));
    move(view->viewport()->mapToGlobal(cell.bottomLeft()));
    show();
    textView_->setFocus();
}

void CellEditorControllerViewController::setReadOnly(bool readOnly)
{
    textView_->setReadOnly(readOnly);
}

QString CellEditorControllerViewController::stringValue() const
{
    const QString typed = typedText(*textView_->document());
    return typed == seededText_ ? givenText_ : typed;
}

void CellEditorControllerViewController::setStringValue(const QString &text)
{
    sizeLine_->hide();
    textView_->setFont(font());
    textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    seed(text);
}

void CellEditorControllerViewController::setBinaryValue(qint64 size, const QByteArray &firstBytes)
{
    sizeLine_->setText(BinaryText::sizeLine(size, firstBytes.size()));
    sizeLine_->show();
    textView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    seed(BinaryText::hexLines(firstBytes));
    // Wide enough for a whole line of sixteen bytes.
    const int lineWidth = textView_->fontMetrics().horizontalAdvance(QString(80, u'0'));
    resize(std::max(width(), lineWidth + 40), height());
}

void CellEditorControllerViewController::seed(const QString &text)
{
    const bool wasActive = active_;
    active_ = false; // seeding the editor is no change of the user's
    // Breaking a long line at words takes minutes where it has few blanks (a dump, an encoded value); at
    // any character it takes as long as showing it.
    textView_->setWordWrapMode(hasLongLine(text) ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    textView_->setPlainText(text);
    givenText_ = text;
    seededText_ = typedText(*textView_->document());
    textView_->moveCursor(QTextCursor::End);
    active_ = wasActive;
}

void CellEditorControllerViewController::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (!active_)
        return;
    active_ = false;
    if (closed_ && !textView_->isReadOnly())
        closed_(stringValue());
}
