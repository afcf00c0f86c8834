/*
 * A find-and-replace bar for one QPlainTextEdit at a time: each show or find-again call may switch
 * the text view, and later actions use the last one given. Every search goes through findFrom,
 * which turns the case and whole-word boxes into document search flags. find moves the view's
 * selection to the match, wraps to the other end when allowed and reports in the status label.
 * Replacing needs an editable view, and an event filter takes the bar's own keys before the
 * window's shortcuts.
 */
#include "kit/TextFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

Qt::KeyboardModifiers modifiersOf(const QKeyEvent *event)
{
    // Keypad keys count the same as their main-keyboard twins.
    return event->modifiers() & ~Qt::KeypadModifier;
}

bool isControlKey(const QKeyEvent *event, Qt::Key key)
{
    // Exactly Ctrl, so Ctrl+Shift+F is not Ctrl+F.
    return event->key() == key && modifiersOf(event) == Qt::ControlModifier;
}

// F3 finds onwards, Shift+F3 back.
bool isFindAgainKey(const QKeyEvent *event)
{
    // Any modifier other than Shift rules the key out.
    return event->key() == Qt::Key_F3 && (modifiersOf(event) & ~Qt::ShiftModifier) == Qt::NoModifier;
}

} // namespace

TextFindBar::TextFindBar(QWidget *parent)
    : QWidget(parent), findField_(new QLineEdit(this)), replaceField_(new QLineEdit(this)),
      previousButton_(new QToolButton(this)), nextButton_(new QToolButton(this)),
      matchCase_(new QCheckBox(tr("Match case"), this)), wholeWords_(new QCheckBox(tr("Whole words"), this)),
      wrapAround_(new QCheckBox(tr("Wrap around"), this)), status_(new QLabel(this)),
      replaceRow_(new QWidget(this)), replaceButton_(new QPushButton(tr("Replace"), replaceRow_)),
      replaceAllButton_(new QPushButton(tr("Replace All"), replaceRow_))
{
    setObjectName(QStringLiteral("TextFindBar"));
    findField_->setObjectName(QStringLiteral("FindField"));
    findField_->setPlaceholderText(tr("Find"));
    findField_->setClearButtonEnabled(true);
    replaceField_->setObjectName(QStringLiteral("ReplaceField"));
    replaceField_->setPlaceholderText(tr("Replace with"));
    // Moved into the replace row, so hiding the row hides the field too.
    replaceField_->setParent(replaceRow_);
    previousButton_->setText(tr("Previous"));
    previousButton_->setToolTip(tr("Find the previous match (Shift+F3)"));
    nextButton_->setText(tr("Next"));
    nextButton_->setToolTip(tr("Find the next match (F3)"));
    wrapAround_->setChecked(true);
    auto *close = new QToolButton(this);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close the find bar (Escape)"));

    auto *findRow = new QHBoxLayout;
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(findField_, 1);
    for (QWidget *control : std::initializer_list<QWidget *>{previousButton_, nextButton_, matchCase_,
                                                             wholeWords_, wrapAround_, status_})
        findRow->addWidget(control);
    findRow->addStretch(0);
    findRow->addWidget(close);
    auto *replaceLayout = new QHBoxLayout(replaceRow_);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(replaceField_, 1);
    replaceLayout->addWidget(replaceButton_);
    replaceLayout->addWidget(replaceAllButton_);
    replaceLayout->addStretch(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(3);
    layout->addLayout(findRow);
    layout->addWidget(replaceRow_);

    connect(previousButton_, &QToolButton::clicked, this, [this] { findPrevious(); });
    connect(nextButton_, &QToolButton::clicked, this, [this] { findNext(); });
    connect(replaceButton_, &QPushButton::clicked, this, &TextFindBar::replace);
    connect(replaceAllButton_, &QPushButton::clicked, this, &TextFindBar::replaceAll);
    connect(close, &QToolButton::clicked, this, &TextFindBar::hideBar);
    // Typing looks for the text from where the current match starts, so the match grows with it.
    connect(findField_, &QLineEdit::textEdited, this, [this] { find(false, true); });
    // Filtered on the bar and both fields, so its keys work wherever focus is inside it.
    for (QWidget *watched : std::initializer_list<QWidget *>{this, findField_, replaceField_})
        watched->installEventFilter(this);
    replaceRow_->hide();
    // The bar starts hidden, and present shows it.
    QWidget::hide();
}

void TextFindBar::showFind(QPlainTextEdit *textView)
{
    present(textView, false);
}

void TextFindBar::showReplace(QPlainTextEdit *textView)
{
    present(textView, true);
}

void TextFindBar::present(QPlainTextEdit *textView, bool replacing)
{
    // A null view keeps the last one; if none was ever given, nothing shows.
    if (textView)
        textView_ = textView;
    if (!textView_)
        return;
    const QString selected = textView_->textCursor().selectedText();
    // A selection spanning lines holds a paragraph separator and is not copied into the field.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        findField_->setText(selected);
    setStatus(QString(), false);
    // A read-only view gets only the find row, even when replacing was asked for.
    replaceRow_->setVisible(replacing && !textView_->isReadOnly());
    updateReplaceControls();
    setVisible(true);
    // With text to find already there, focus goes to the replacement text.
    if (replaceRow_->isVisible() && !findField_->text().isEmpty()) {
        replaceField_->setFocus(Qt::ShortcutFocusReason);
        replaceField_->selectAll();
    } else {
        findField_->setFocus(Qt::ShortcutFocusReason);
        findField_->selectAll();
    }
}

void TextFindBar::hideBar()
{
    setVisible(false);
    if (textView_)
        textView_->setFocus(Qt::OtherFocusReason);
}

bool TextFindBar::findNext()
{
    return find(false);
}

bool TextFindBar::findPrevious()
{
    return find(true);
}

void TextFindBar::findAgain(QPlainTextEdit *textView, bool backward)
{
    if (textView)
        textView_ = textView;
    // With nothing to find yet, the bar opens instead of searching.
    if (findField_->text().isEmpty())
        showFind(textView_);
    else
        find(backward);
}

// These object-taking overloads ignore their argument and act on the current text view.
void TextFindBar::findNext(QObject *)
{
    findNext();
}

void TextFindBar::findPrevious(QObject *)
{
    findPrevious();
}

void TextFindBar::performFindPanelAction(QObject *)
{
    showFind(textView_);
}

void TextFindBar::performReplacePanelAction(QObject *)
{
    showReplace(textView_);
}

// Whole words are whole SQL names: an underscore belongs to the word, as letters and digits do.
QTextCursor TextFindBar::findFrom(int position, bool backward) const
{
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (matchCase_->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    QTextDocument *document = textView_->document();
    if (!wholeWords_->isChecked())
        return document->find(findField_->text(), position, flags);
    // Example: with whole words on, 'id' is found in 'id = 1' but not in 'user_id'; escaping makes
    // the typed text literal, so 'a.b' matches only a real dot.
    const QRegularExpression word(
        QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(findField_->text())),
        QRegularExpression::UseUnicodePropertiesOption);
    return document->find(word, position, flags);
}

bool TextFindBar::find(bool backward, bool fromSelectionStart)
{
    const QString text = findField_->text();
    if (!textView_ || text.isEmpty()) {
        setStatus(QString(), false);
        return false;
    }
    const QTextCursor selection = textView_->textCursor();
    // A forward search starts after the selection, so a repeated Next skips the current match; a
    // backward search, or one while typing, starts at the selection's start. Example: with 'name'
    // selected from 10 to 14, Next searches from 14, while Previous and typing search from 10.
    const int from = backward || fromSelectionStart ? selection.selectionStart() : selection.selectionEnd();
    QTextCursor found = findFrom(from, backward);
    bool wrapped = false;
    if (found.isNull() && wrapAround_->isChecked()) {
        // Wrapping restarts at the other end: at 0 going forward, at the last position going
        // backward.
        found = findFrom(backward ? textView_->document()->characterCount() - 1 : 0, backward);
        wrapped = !found.isNull();
    }
    if (found.isNull()) {
        // Marks the find text dark red.
        setStatus(tr("Not found"), true);
        return false;
    }
    textView_->setTextCursor(found);
    textView_->ensureCursorVisible();
    setStatus(wrapped ? tr("Wrapped around") : QString(), false);
    return true;
}

// True only when the selection is exactly the next match from its own start under the current
// options; with 'name' to find, a selection of 'nam' is no match.
bool TextFindBar::selectionIsMatch() const
{
    const QTextCursor selection = textView_->textCursor();
    if (!selection.hasSelection())
        return false;
    const QTextCursor found = findFrom(selection.selectionStart(), false);
    return !found.isNull() && found.selectionStart() == selection.selectionStart() &&
           found.selectionEnd() == selection.selectionEnd();
}

void TextFindBar::replace()
{
    if (!textView_ || textView_->isReadOnly() || findField_->text().isEmpty())
        return;
    // The first press shows what would be replaced; the next replaces it.
    if (selectionIsMatch()) {
        QTextCursor selection = textView_->textCursor();
        selection.insertText(replaceField_->text());
        textView_->setTextCursor(selection);
    }
    // Whether or not it replaced, it goes on to select the next match.
    findNext();
}

int TextFindBar::replaceAll()
{
    const QString text = findField_->text();
    if (!textView_ || textView_->isReadOnly() || text.isEmpty())
        return 0;
    QTextCursor edit(textView_->document());
    int replaced = 0;
    int from = 0;
    // One edit block, so a single undo takes back every replacement.
    edit.beginEditBlock();
    for (QTextCursor found = findFrom(from, false); !found.isNull(); found = findFrom(from, false)) {
        edit.setPosition(found.selectionStart());
        edit.setPosition(found.selectionEnd(), QTextCursor::KeepAnchor);
        edit.insertText(replaceField_->text());
        // Searching resumes after the inserted text, so a replacement that contains the find text
        // is not found again: replacing 'a' with 'ab' in 'aa' gives 'abab', with 2 replaced.
        from = edit.position();
        ++replaced;
    }
    edit.endEditBlock();
    // %n picks the plural form for the count.
    setStatus(replaced == 0 ? tr("Not found") : tr("%n replaced", nullptr, replaced), replaced == 0);
    return replaced;
}

// For the text view's own key handling: Ctrl+F, Ctrl+H, F3 and Shift+F3 act on the given view and
// are accepted, and other keys return false.
bool TextFindBar::handleTextViewKey(QKeyEvent *event, QPlainTextEdit *textView)
{
    if (isControlKey(event, Qt::Key_F)) {
        showFind(textView);
    } else if (isControlKey(event, Qt::Key_H)) {
        showReplace(textView);
    } else if (isFindAgainKey(event)) {
        findAgain(textView, event->modifiers() & Qt::ShiftModifier);
    } else {
        return false;
    }
    event->accept();
    return true;
}

bool TextFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Return counts with or without Shift, but with no other modifier.
    const bool ours = key->key() == Qt::Key_Escape || isFindAgainKey(key) || isControlKey(key, Qt::Key_F) ||
                      isControlKey(key, Qt::Key_H) ||
                      (isReturn && (modifiersOf(key) & ~Qt::ShiftModifier) == Qt::NoModifier);
    if (!ours)
        return QWidget::eventFilter(watched, event);
    // The bar's keys are its own, before any shortcut of the window.
    event->accept();
    // Accepting the shortcut override keeps the window's shortcuts off these keys, so each one
    // arrives again as a key press and is handled below.
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    if (key->key() == Qt::Key_Escape)
        hideBar();
    else if (isControlKey(key, Qt::Key_F))
        showFind(textView_);
    else if (isControlKey(key, Qt::Key_H))
        showReplace(textView_);
    else if (isReturn && watched == replaceField_)
        replace();
    else if (key->modifiers() & Qt::ShiftModifier)
        findPrevious();
    else
        findNext();
    return true;
}

QString TextFindBar::statusText() const
{
    return status_->text();
}

bool TextFindBar::replaceShown() const
{
    // Asks about visibility relative to the bar, so it gives the replace row's state even while
    // the bar itself is hidden.
    return replaceRow_->isVisibleTo(this);
}

void TextFindBar::setStatus(const QString &text, bool failed)
{
    status_->setText(text);
    QPalette palette = findField_->palette();
    // Success restores the application's text colour, replacing any red left by an earlier
    // failure.
    palette.setColor(QPalette::Text,
                     failed ? QColor(Qt::darkRed) : QApplication::palette().color(QPalette::Text));
    findField_->setPalette(palette);
}

void TextFindBar::updateReplaceControls()
{
    // present calls this each time, so the buttons follow the current view's read-only state.
    const bool editable = textView_ && !textView_->isReadOnly();
    replaceButton_->setEnabled(editable);
    replaceAllButton_->setEnabled(editable);
}
