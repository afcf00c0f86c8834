#include "editor/SQLTextViewCompletion.h"

#include "editor/AutoCompleteViewController.h"
#include "editor/EditorLog.h"
#include "editor/SQLCompletion.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

SQLTextViewCompletion::SQLTextViewCompletion(SQLTextView &view) : view_(view) {}

SQLTextViewCompletion::~SQLTextViewCompletion()
{
    forgetAwaitedNames();
    if (popup_)
        popup_->setDelegate(nullptr);
}

bool SQLTextViewCompletion::isActive() const
{
    return popup_ && popup_->isActive();
}

void SQLTextViewCompletion::cancel()
{
    forgetAwaitedNames();
    if (isActive())
        popup_->cancelOperation();
}

// A word or a name after its qualifier's dot: separators and punctuation (a delimiter such as // typed
// by hand) are no start of a word, and Return after them must still end the line.
bool SQLTextViewCompletion::continuesAWord(QChar character)
{
    return character.isLetterOrNumber() || character == u'_' || character == u'.';
}

void SQLTextViewCompletion::keyTyped(const QKeyEvent &event)
{
    const QString typed = event.text();
    if ((event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) || typed.size() != 1 ||
        !continuesAWord(typed.front()))
        return;
    // A letter typed into a comment or a string asks for nothing: the run would find nothing to offer.
    if (suggestsWhileTyping_ && !isActive() && !queued_ &&
        !SQLCompletion::offersNothingAt(*view_.textStorage(), view_.textCursor().position()))
        queueAutoComplete(false);
}

// Queued, so that it runs after the key that asked for it has gone into the text. Keys typed before it
// runs ask for no further run: it completes where the caret then is, unless they ended the word there (a
// fast typist's ";" or blank after a name), which leaves nothing to complete and a Return to come.
void SQLTextViewCompletion::queueAutoComplete(bool byUser)
{
    queued_ = true;
    QMetaObject::invokeMethod(
        &view_,
        [view = QPointer<SQLTextView>(&view_), byUser] {
            if (!view)
                return;
            SQLTextViewCompletion &completion = view->completion();
            completion.queued_ = false;
            if (byUser || completion.caretEndsAWord())
                view->runAutoCompleteAtCursor(byUser);
        },
        Qt::QueuedConnection);
}

bool SQLTextViewCompletion::caretEndsAWord() const
{
    const QTextCursor caret = view_.textCursor();
    return !caret.hasSelection() && caret.position() > 0 &&
           continuesAWord(view_.document()->characterAt(caret.position() - 1));
}

void SQLTextViewCompletion::runAutoCompleteAtCursor(bool byUser)
{
    if (view_.isReadOnly())
        return;
    forgetAwaitedNames();
    if (isActive()) {
        qCDebug(lcEditor) << "Secundary runAutoComplete";
        popup_->cancelOperation();
        return;
    }
    QTextCursor caret = view_.textCursor();
    if (caret.hasSelection()) {
        caret.setPosition(caret.selectionStart());
        view_.setTextCursor(caret);
    }
    const qint64 location = caret.position();
    SQLEditorTextStorage *storage = view_.textStorage();
    if (inNameRunningPastTheLine(location, caret.block())) {
        if (byUser)
            view_.beep();
        return;
    }
    const std::shared_ptr<SQLCompletionSource> source = storage->autoCompleteSource();
    TextRange word;
    const QStringList words =
        SQLCompletion(*storage, source.get(), &statementMemo_).autoCompleteItemsAtLocation(location, &word);
    if (!popup_) {
        popup_ = std::make_unique<AutoCompleteViewController>();
        popup_->setDelegate(this);
    }
    if (words.isEmpty() && !byUser) {
        awaitNames(source.get());
        return; // nothing to show and no one to tell: most letters typed inside a word end here
    }
    view_.ensureCursorVisible();
    // A word that starts at the caret is not replaced; one the caret is inside is replaced whole.
    if (word.location == location && word.length > 0)
        word.length = 0;
    word.length = std::clamp<qint64>(word.length, 0, std::max<qint64>(0, storage->length() - word.location));
    QTextCursor start(storage);
    start.setPosition(int(word.location));
    const QRect rect = view_.cursorRect(start).translated(view_.viewport()->pos());
    // Read where it lies: the whole text as one string would move every character after the caret.
    const QString prefix = storage->text().mid(word.location, word.length);
    if (!byUser && AutoCompleteViewController::offersOnlyThePrefix(words, prefix)) {
        awaitNames(source.get());
        return; // a word typed out in full: Return after it starts a new line
    }
    if (popup_->runOverView(&view_, rect, words, prefix, word))
        return;
    awaitNames(source.get());
    if (byUser)
        view_.beep();
}

// A quoted name left open (a quote just typed in the middle of a script) runs on over every line after
// the caret. It would be the word a suggestion replaces, and no suggestion holds a line break, so none
// is offered; reading the statement around the caret would read all those lines at every key.
bool SQLTextViewCompletion::inNameRunningPastTheLine(qint64 location, const QTextBlock &line) const
{
    const std::optional<SQLParser::ComponentSpan> around = view_.textStorage()->componentAround(location);
    return around && around->type == SQLParserComponent::QuotedIdentifier &&
           around->location + around->length > line.position() + line.length() - 1;
}

void SQLTextViewCompletion::awaitNames(SQLCompletionSource *source)
{
    forgetAwaitedNames();
    if (!source)
        return;
    const auto forget = [this] { forgetAwaitedNames(); };
    awaitingNames_ = {
        QObject::connect(source, &SQLCompletionSource::namesArrived, &view_,
                         [this] { askAgainWithArrivedNames(); }),
        QObject::connect(&view_, &SQLTextView::cursorPositionChanged, &view_, forget),
        QObject::connect(view_.document(), &QTextDocument::contentsChange, &view_,
                         [this](int, int removed, int added) {
                             if (removed || added)
                                 forgetAwaitedNames();
                         }),
    };
}

void SQLTextViewCompletion::forgetAwaitedNames()
{
    for (const QMetaObject::Connection &connection : std::as_const(awaitingNames_))
        QObject::disconnect(connection);
    awaitingNames_.clear();
}

// Asked once: a user who has moved on to another window is not interrupted by a popup.
void SQLTextViewCompletion::askAgainWithArrivedNames()
{
    forgetAwaitedNames();
    if (view_.hasFocus() && !isActive() && !queued_)
        runAutoCompleteAtCursor(false);
}

void SQLTextViewCompletion::autoCompleteViewControllerUpdatedSuggestion(AutoCompleteViewController *,
                                                                        const QString &suggestion,
                                                                        TextRange sourceRange,
                                                                        TextRange committedRange)
{
    // The text holds the source range but for the grey rest shown after it.
    const qint64 inText = sourceRange.length - inlineRest_.size();
    Q_ASSERT_X(inText >= 0, "SQLTextViewCompletion", "The suggested rest is longer than its range");
    const QString committed = suggestion.left(committedRange.length);
    QTextCursor cursor(view_.document());
    cursor.setPosition(int(sourceRange.location));
    cursor.setPosition(int(sourceRange.location + inText), QTextCursor::KeepAnchor);
    if (cursor.selectedText() != committed)
        cursor.insertText(committed);
    inlineRest_ = suggestion.mid(committedRange.length);
    cursor.setPosition(int(committedRange.location + committed.size()));
    view_.setTextCursor(cursor);
    view_.viewport()->update();
}

void SQLTextViewCompletion::autoCompleteViewControllerClosed(AutoCompleteViewController *,
                                                             const QString &lastCharacter)
{
    inlineRest_.clear();
    view_.viewport()->update();
    // After a table name and a dot the columns follow.
    if (lastCharacter == u".")
        queueAutoComplete(false);
}

void SQLTextViewCompletion::paintInlineRest(QPainter &painter) const
{
    if (inlineRest_.isEmpty())
        return;
    const QRect caret = view_.cursorRect();
    const QFont font = view_.document()->defaultFont();
    const QFontMetrics metrics(font);
    const QRect area(caret.left(), caret.top(), metrics.horizontalAdvance(inlineRest_) + 1, caret.height());
    painter.fillRect(area, view_.palette().base());
    painter.setFont(font);
    painter.setPen(QColor(Qt::gray));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, inlineRest_);
}
