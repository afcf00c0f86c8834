/*
 * Brace matching looks only at the character just before the caret, through SQLBraceMatch::find. A
 * found partner is shown as a yellow extra selection for one second: a single-shot timer then
 * calls hide, which empties the view's extra selections. A brace reported with an empty partner
 * range makes the view beep instead.
 */
#include "editor/SQLTextViewBraceIndicator.h"

#include "editor/SQLBraceMatch.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"

#include <QApplication>
#include <QTimer>

namespace
{
// How long the partner of a closing brace stays highlighted.
constexpr int indicatorMilliseconds = 1000;
} // namespace

SQLTextViewBraceIndicator::SQLTextViewBraceIndicator(SQLTextView &view)
    : view_(view), timer_(new QTimer(&view))
{
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, &view_, [this] { hide(); });
}

void SQLTextViewBraceIndicator::matchAtCaret()
{
    if (!matchesBraces_)
        return;
    const QTextCursor cursor = view_.textCursor();
    // No matching while a mouse button is held, while text is selected, or at position 0, where no
    // character precedes the caret.
    if (QApplication::mouseButtons() != Qt::NoButton || cursor.hasSelection() || cursor.position() == 0)
        return;
    TextRange partner{0, 0};
    if (!SQLBraceMatch::find(*view_.textStorage(), {cursor.position() - 1, 1}, &partner))
        return;
    // A find that succeeds with a zero-length partner is a brace without a partner, so the view
    // beeps.
    if (partner.length > 0)
        show(int(partner.location));
    else
        view_.beep();
}

void SQLTextViewBraceIndicator::show(int location)
{
    indicator_ = QTextCursor(view_.document());
    indicator_.setPosition(location);
    indicator_.setPosition(location + 1, QTextCursor::KeepAnchor);
    QTextEdit::ExtraSelection selection;
    selection.cursor = indicator_;
    selection.format.setBackground(QColor(255, 230, 0));
    view_.setExtraSelections({selection});
    timer_->start(indicatorMilliseconds);
}

void SQLTextViewBraceIndicator::hide()
{
    if (indicator_.isNull())
        return;
    indicator_ = QTextCursor();
    view_.setExtraSelections({});
}
