/*
 * A completion popup that follows typing in a text view without taking its focus. runOverView
 * places, filters and shows the list, and installs an application-wide event filter. eventFilter
 * then passes the view's key presses to keyDown and cancels on a click outside the popup, on focus
 * loss, on hide or on application deactivation. Every change of prefix or selection is sent to the
 * delegate with the range last shown and the new range, so that the delegate can replace the text.
 * close restores the typed prefix if a suggestion is still showing, then reports the closing
 * character. prefix_, range_ and lastSuggestionRange_ carry this state between the calls.
 */
#include "editor/AutoCompleteViewController.h"

#include "editor/AutoCompleteViewControllerDelegate.h"
#include "editor/SQLEditorFont.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{

// A key pressed with any of these modifiers is treated as a shortcut: the popup closes and lets
// the key through.
constexpr Qt::KeyboardModifiers shortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

AutoCompleteViewController::AutoCompleteViewController() : window_(std::make_unique<QFrame>())
{
    // A tool tip never takes the focus from the text view, which keeps receiving the keys.
    window_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setObjectName(QStringLiteral("AutoComplete"));
    window_->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    tableView_ = new QListWidget(window_.get());
    tableView_->setObjectName(QStringLiteral("word"));
    // The list never takes focus; arrow and page keys are forwarded to it from keyDown.
    tableView_->setFocusPolicy(Qt::NoFocus);
    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setUniformItemSizes(true);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window is as high as its rows, one row at the least.
    tableView_->setMinimumSize(1, 1);
    layout->addWidget(tableView_);
    connect(tableView_, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    // A double click commits the selected word with no closing character.
    connect(tableView_, &QListWidget::itemDoubleClicked, this, [this] { processSelection(QString()); });
}

AutoCompleteViewController::~AutoCompleteViewController()
{
    // The filter is removed here only if the popup is still active, because close already removes
    // it otherwise.
    if (active_)
        qApp->removeEventFilter(this);
}

bool AutoCompleteViewController::runOverView(QWidget *view, const QRect &belowRect,
                                             const QStringList &wordSuggestions, const QString &prefix,
                                             TextRange range)
{
    Q_ASSERT_X(range.length == prefix.size(), "AutoCompleteViewController::runOverView",
               "Expecting a prefix with the same length as the range");
    // Starting a new run while one is active first closes the old run, which reports its prefix to
    // the delegate.
    if (active_)
        cancelOperation();
    active_ = true;
    wordSuggestions_ = wordSuggestions;
    activeWordSuggestions_.clear();
    prefix_ = prefix;
    range_ = range;
    lastSuggestionRange_ = range;
    runningOnView_ = view;
    window_->move(view->mapToGlobal(belowRect.bottomLeft()) - QPoint(3, 0));
    // If no word matches, the popup is neither shown nor filtering, and the caller gets false.
    if (!updateActiveWords(false)) {
        active_ = false;
        return false;
    }
    qApp->installEventFilter(this);
    window_->show();
    window_->raise();
    return true;
}

void AutoCompleteViewController::cancelOperation()
{
    close(QString());
}

QString AutoCompleteViewController::selectedWord() const
{
    const int row = tableView_->currentRow();
    return row >= 0 && row < activeWordSuggestions_.size() ? activeWordSuggestions_.at(row) : QString();
}

int AutoCompleteViewController::visibleRowCount() const
{
    // For example, a 160 px viewport with 16 px rows gives 10 visible rows.
    return tableView_->viewport()->height() / rowHeight();
}

int AutoCompleteViewController::rowHeight() const
{
    // The same row height is used for the item size hints and for the window's height.
    return tableView_->fontMetrics().height() + 3;
}

bool AutoCompleteViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (!active_)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The popup's keys reach it before the window's shortcuts do.
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override turns the key into a KeyPress for the view instead of a window
        // shortcut. Returning false still lets the event through.
        if (watched == runningOnView_ && !(key->modifiers() & shortcutModifiers))
            event->accept();
        return false;
    }
    case QEvent::KeyPress:
        // Returning true consumes the key, so the text view does not receive it.
        return watched == runningOnView_ && keyDown(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A click inside the popup's own window keeps it open. Any other click cancels the popup
        // and is still delivered.
        if (!widget || widget->window() != window_.get())
            cancelOperation();
        return false;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        if (watched == runningOnView_)
            cancelOperation();
        return false;
    case QEvent::ApplicationDeactivate:
        cancelOperation();
        return false;
    default:
        return false;
    }
}

// Answers whether the popup used the key; keys it does not use go on to the text view.
bool AutoCompleteViewController::keyDown(QKeyEvent *event)
{
    if (event->modifiers() & shortcutModifiers) {
        cancelOperation();
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        cancelOperation();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_BracketRight:
        // The key's text, for example "]", is passed to the delegate as the closing character.
        processSelection(event->text());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Moving the list's current row triggers selectionChanged, which shows the newly selected
        // word in the text.
        QCoreApplication::sendEvent(tableView_, event);
        return true;
    case Qt::Key_Backspace:
        if (prefix_.isEmpty()) {
            cancelOperation();
        } else {
            // Trace: prefix "sel" becomes "se", and the list is filtered again from all the
            // suggestions, since a shorter prefix can match more words.
            prefixUpdate(prefix_.chopped(1));
            updateActiveWords(false);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        cancelOperation();
        return false;
    default:
        break;
    }
    // Other keys (Delete forward, Home, End, ...) close the popup and do their own work in the text.
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.front().isPrint()) {
        cancelOperation();
        return false;
    }
    prefixUpdate(prefix_ + typed);
    // Asked before the list shows its word in the word's own letter case: the text keeps the typing.
    if (offersOnlyThePrefix(activeWordSuggestions_, prefix_) || !updateActiveWords(true))
        close(typed);
    return true;
}

bool AutoCompleteViewController::offersOnlyThePrefix(const QStringList &wordSuggestions,
                                                     const QString &prefix)
{
    bool any = false;
    for (const QString &word : wordSuggestions) {
        if (!word.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // A single longer match means the popup still has something to offer.
        if (word.size() != prefix.size())
            return false;
        any = true;
    }
    // An empty prefix, or no matching word at all, gives false.
    return any && !prefix.isEmpty();
}

bool AutoCompleteViewController::updateActiveWords(bool narrow)
{
    // The font is read again on every update, so a change of the editor font takes effect the next
    // time the list is filtered.
    tableView_->setFont(SQLEditorFont::editorFont());
    const QString lowered = prefix_.toLower();
    QStringList kept;
    qsizetype longest = -1;
    // Narrowing filters only the words already shown, because a longer prefix can only remove
    // matches. Widening starts again from the full list.
    for (const QString &word : narrow ? activeWordSuggestions_ : wordSuggestions_) {
        if (word.size() < lowered.size() || word.left(lowered.size()).toLower() != lowered)
            continue;
        kept.append(word);
        // The comparison is strict, so on a tie the first longest word is kept.
        if (longest < 0 || word.size() > kept.at(longest).size())
            longest = kept.size() - 1;
    }
    activeWordSuggestions_ = kept;
    // Rebuilding the list does not reach the delegate. The setCurrentRow(0) call below does, so
    // the first match is shown in the text at once.
    followSelection_ = false;
    tableView_->clear();
    tableView_->addItems(kept);
    for (int row = 0; row < tableView_->count(); ++row)
        tableView_->item(row)->setSizeHint(QSize(0, rowHeight()));
    followSelection_ = true;
    if (!kept.isEmpty())
        tableView_->setCurrentRow(0);
    resizeWindow(longest);
    return !kept.isEmpty();
}

// Room for up to ten rows and the longest kept word; the top-left corner stays.
void AutoCompleteViewController::resizeWindow(qsizetype longest)
{
    const qsizetype count = activeWordSuggestions_.size();
    const int frame = 2 * window_->frameWidth();
    const int rows = int(std::min<qsizetype>(count, maximumVisibleRows));
    int width = window_->width();
    if (longest >= 0) {
        // The width fits the longest word plus the frame and 12 px. With no words the width is
        // left unchanged.
        width = tableView_->fontMetrics().horizontalAdvance(activeWordSuggestions_.at(longest)) + frame + 12;
        // For example, 14 matches with a maximum of 10 rows gives 10 rows plus room for the scroll
        // bar.
        if (count > maximumVisibleRows)
            width += tableView_->verticalScrollBar()->sizeHint().width();
    }
    // With no matches the height is the frame alone.
    window_->setGeometry(QRect(window_->pos(), QSize(width, rows * rowHeight() + frame)));
}

void AutoCompleteViewController::prefixUpdate(const QString &prefix)
{
    prefix_ = prefix;
    range_ = {range_.location, prefix.size()};
    if (delegate_)
        delegate_->autoCompleteViewControllerUpdatedSuggestion(this, prefix_, lastSuggestionRange_, range_);
    lastSuggestionRange_ = range_;
}

void AutoCompleteViewController::selectionChanged()
{
    const QString word = selectedWord();
    // Changes made while the list is rebuilt, while the popup is inactive, or with no row selected
    // are ignored.
    if (!followSelection_ || !active_ || word.isNull())
        return;
    if (delegate_)
        delegate_->autoCompleteViewControllerUpdatedSuggestion(this, word, lastSuggestionRange_, range_);
    // Only the shown range follows the word; range_ stays the prefix's range.
    lastSuggestionRange_ = {range_.location, word.size()};
}

// The selected word replaces the typed prefix whole, in its own letter case.
void AutoCompleteViewController::processSelection(const QString &key)
{
    const QString word = selectedWord();
    if (!word.isNull()) {
        // The committed range covers the whole word, not only the prefix.
        const TextRange committed{range_.location, word.size()};
        if (delegate_)
            delegate_->autoCompleteViewControllerUpdatedSuggestion(this, word, lastSuggestionRange_,
                                                                   committed);
        lastSuggestionRange_ = committed;
        prefix_ = word;
        range_ = committed;
    }
    close(key);
}

void AutoCompleteViewController::close(const QString &lastCharacter)
{
    // Closing an inactive popup does nothing, so a second close sends nothing to the delegate.
    if (!active_)
        return;
    active_ = false;
    qApp->removeEventFilter(this);
    window_->hide();
    // Trace: pressing Escape while "SELECT" is shown at {10,6} over prefix "sel" at {10,3} puts
    // "sel" back in the text.
    if (!(range_ == lastSuggestionRange_) && delegate_)
        delegate_->autoCompleteViewControllerUpdatedSuggestion(this, prefix_, lastSuggestionRange_, range_);
    lastSuggestionRange_ = range_;
    if (delegate_)
        delegate_->autoCompleteViewControllerClosed(this, lastCharacter);
}
