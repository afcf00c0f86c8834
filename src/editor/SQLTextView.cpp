#include "editor/SQLTextView.h"

#include "editor/SQLEditorFont.h"
#include "editor/SQLEditorLayoutManager.h"
#include "editor/SQLEditorRulerView.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextViewBraceIndicator.h"
#include "editor/SQLTextViewClipboard.h"
#include "editor/SQLTextViewCompletion.h"
#include "editor/SQLTextViewDelegate.h"
#include "editor/SQLTextViewGoToLine.h"
#include "editor/SQLTextViewIndentation.h"
#include "kit/TextFindBar.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

SQLTextView::SQLTextView(QWidget *parent)
    : QPlainTextEdit(parent), layoutManager_(std::make_unique<SQLEditorLayoutManager>()),
      indentation_(std::make_unique<SQLTextViewIndentation>(*this)),
      goToLine_(std::make_unique<SQLTextViewGoToLine>(*this)),
      braces_(std::make_unique<SQLTextViewBraceIndicator>(*this)),
      completion_(std::make_unique<SQLTextViewCompletion>(*this)),
      clipboard_(std::make_unique<SQLTextViewClipboard>(*this))
{
    ownStorage_ = new SQLEditorTextStorage(this);
    setLineWrapMode(NoWrap);
    setFont(SQLEditorFont::editorFont());
    setTextStorage(nullptr);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &SQLTextView::selectionDidChange);
    connect(this, &QPlainTextEdit::selectionChanged, this, &SQLTextView::selectionDidChange);
    connect(this, &QPlainTextEdit::textChanged, this, &SQLTextView::notifyRulers);
    // Line numbers move only when the text scrolls up or down or is laid out anew (the whole viewport
    // is redrawn then); a changed line count redraws the ruler through sourceUpdated. Typing within
    // lines and scrolling sideways leave the ruler alone.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (ruler_ && (dy != 0 || (rect.contains(viewport()->rect()) && !scrollingSideways_)))
            ruler_->update();
    });
}

SQLTextView::~SQLTextView()
{
    if (storage_)
        shownLayouts_.releaseAll(*storage_);
}

void SQLTextView::setTextStorage(SQLEditorTextStorage *storage)
{
    SQLEditorTextStorage *target = storage ? storage : ownStorage_;
    if (storage_ == target)
        return;
    completion_->cancel();
    if (storage_) {
        shownLayouts_.releaseAll(*storage_);
        disconnect(storage_, nullptr, this, nullptr);
    }
    storage_ = target;
    layoutManager_->forgetQueryBreakRoles();
    braces_->hide();
    setDocument(target);
    connect(target, &SQLEditorTextStorage::needsDisplay, this, &SQLTextView::displayIfShown);
    connect(target, &QTextDocument::contentsChanged, this,
            [this] { layoutManager_->refreshQueryBreakLines(*this); });
    connect(target->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            [this] { layoutManager_->layoutRepaintsAll(); });
    connect(target, &QTextDocument::blockCountChanged, this,
            [this](int count) { shownLayouts_.lineCountChanged(count); });
    connect(target, &SQLEditorTextStorage::errorMarked, this,
            [this](TextRange range) { setSelectedRange(int(range.location), 0); });
    if (target != ownStorage_)
        connect(target, &SQLEditorTextStorage::willBeDestroyed, this, [this] { setTextStorage(nullptr); });
}

// Only the shown lines of the stretch are repainted: recolouring far from the view leaves it alone, and
// a key's recoloured line repaints that line, as typing in a plain editor does. Heights come from the
// lines themselves, since a line holding a glyph of a taller fallback font (an emoji) is taller.
void SQLTextView::displayIfShown(TextRange range)
{
    const qint64 lastCharacter = std::max(range.location, range.end() - 1); // a line feed ends its line
    QRectF changed;
    for (const VisibleBlock &shown : visibleBlocks()) {
        const qint64 start = shown.block.position();
        if (start > lastCharacter)
            break;
        if (start + shown.block.length() > range.location)
            changed |= shown.rect;
    }
    if (!changed.isEmpty())
        viewport()->update(QRect(0, int(std::floor(changed.top())), viewport()->width(),
                                 int(std::ceil(changed.bottom())) - int(std::floor(changed.top()))));
}

SQLEditorTextStorage *SQLTextView::textStorage() const
{
    return storage_;
}

void SQLTextView::setShowQueryBreaks(bool show)
{
    layoutManager_->setShowQueryBreaks(show);
    viewport()->update();
}

void SQLTextView::setVerticalRuler(std::unique_ptr<SQLEditorRulerView> ruler)
{
    delete ruler_;
    ruler_ = ruler.release();
    if (!ruler_) {
        setRulerThickness(0);
        return;
    }
    ruler_->setParent(this);
    ruler_->show();
    setRulerThickness(ruler_->ruleThickness());
}

void SQLTextView::setRulerThickness(int thickness)
{
    rulerThickness_ = thickness;
    setViewportMargins(thickness, 0, 0, 0);
    layoutRuler();
}

void SQLTextView::layoutRuler()
{
    if (!ruler_)
        return;
    const QRect contents = contentsRect();
    ruler_->setGeometry(contents.left(), contents.top(), rulerThickness_, contents.height());
}

void SQLTextView::setSelectedRange(int location, int length)
{
    const int end = document()->characterCount() - 1;
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(location, 0, end));
    cursor.setPosition(std::clamp(location + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

int SQLTextView::selectedLocation() const
{
    return textCursor().selectionStart();
}

int SQLTextView::selectedLength() const
{
    return textCursor().selectionEnd() - textCursor().selectionStart();
}

void SQLTextView::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        if (event->modifiers() & Qt::ShiftModifier)
            insertLineBreak();
        else
            insertNewline();
        event->accept();
        return;
    }
    if (isReturn) {
        event->ignore(); // left to the window's commands
        return;
    }
    if (findBar_ && findBar_->handleTextViewKey(event, this))
        return;
    // Alt and Super with a key are commands (menus, tabs, the desktop's own), never typing: the text
    // stays as it is and the document is not marked edited.
    if ((event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) && !event->text().isEmpty() &&
        event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    // Ctrl+Space asks for completion. Escape only closes what is open (the popup and the find bar see it
    // first): here it neither completes nor types.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        runAutoCompleteAtCursor(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        completion_->cancel();
        return;
    }
    if (indentation_->indentsSelectedLines(*event))
        return;
    QPlainTextEdit::keyPressEvent(event);
    completion_->keyTyped(*event);
}

void SQLTextView::performFindPanelAction(QObject *)
{
    if (findBar_)
        findBar_->showFind(this);
}

void SQLTextView::performReplacePanelAction(QObject *)
{
    if (findBar_)
        findBar_->showReplace(this);
}

void SQLTextView::findNext(QObject *)
{
    if (findBar_)
        findBar_->findAgain(this, false);
}

void SQLTextView::findPrevious(QObject *)
{
    if (findBar_)
        findBar_->findAgain(this, true);
}

bool SQLTextView::validateAction(const QString &action) const
{
    static const QStringList findActions = {
        "performFindPanelAction:", "performReplacePanelAction:", "findNext:", "findPrevious:"};
    return findBar_ || !findActions.contains(action);
}

void SQLTextView::runAutoCompleteAtCursor(bool byUser)
{
    completion_->runAutoCompleteAtCursor(byUser);
}

void SQLTextView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    QMenu *shown = menu.get();
    if (delegate_)
        shown = delegate_->textViewMenu(this, shown, event, cursorForPosition(event->pos()).position());
    if (shown)
        shown->exec(event->globalPos());
}

void SQLTextView::insertNewline()
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\n"));
    setTextCursor(cursor);
    indentation_->newLineInserted();
    cursor.endEditBlock();
    ensureCursorVisible();
}

void SQLTextView::insertLineBreak()
{
    textCursor().insertText(QStringLiteral("\n\n"));
    ensureCursorVisible();
}

void SQLTextView::insertParagraphSeparator()
{
    insertLineBreak();
}

void SQLTextView::identationRange(int *location, int *length) const
{
    indentation_->linesOfSelection(location, length);
}

void SQLTextView::increaseIdentation(QObject *)
{
    indentation_->increase();
}

void SQLTextView::decreaseIdentation(QObject *)
{
    indentation_->decrease();
}

void SQLTextView::gotoLine(QObject *)
{
    goToLine_->ask();
}

void SQLTextView::gotoLineExecute()
{
    goToLine_->execute();
}

QLineEdit *SQLTextView::lineNumberPopoverField() const
{
    return goToLine_->field();
}

void SQLTextView::selectionDidChange()
{
    const QTextCursor cursor = textCursor();
    const std::pair<int, int> selection{cursor.anchor(), cursor.position()};
    if (selection == lastSelection_)
        return; // the caret and the selection signals both report one change
    lastSelection_ = selection;
    braces_->hide();
    if (delegate_)
        delegate_->textViewSelectionChanged(this, selectedLocation(), selectedLength());
    braces_->matchAtCaret();
}

void SQLTextView::readPreferences()
{
    const UserDefaults &defaults = UserDefaults::standard();
    braces_->setMatchesBraces(defaults.boolForKey(PreferenceKey::syntaxFindBraces));
    completion_->setSuggestsWhileTyping(defaults.boolForKey(PreferenceKey::syntaxAutoComplete));
    layoutManager_->setParameterColour(QColor(defaults.stringForKey(PreferenceKey::syntaxParameterColor)));
}

QTextCursor SQLTextView::braceIndicator() const
{
    return braces_->indicator();
}

void SQLTextView::beep()
{
    QApplication::beep();
}

void SQLTextView::notifyRulers()
{
    if (ruler_)
        ruler_->sourceUpdated();
}

std::vector<SQLTextView::VisibleBlock> SQLTextView::visibleBlocks() const
{
    return visibleBlocks(viewport()->rect());
}

// As QPlainTextEdit paints: from the first visible block down, adding up heights.
// (blockBoundingGeometry itself walks from the top block to the one asked for, so calling it for each
// line would cost the square of the lines shown.)
std::vector<SQLTextView::VisibleBlock> SQLTextView::visibleBlocks(const QRect &within) const
{
    std::vector<VisibleBlock> blocks;
    QPointF offset = contentOffset();
    const qreal bottom = std::min(within.bottom(), viewport()->height());
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF rect = blockBoundingRect(block).translated(offset);
        if (rect.top() > bottom)
            break;
        if (block.isVisible() && rect.bottom() >= within.top())
            blocks.push_back({block, rect});
        offset.ry() += rect.height();
    }
    return blocks;
}

void SQLTextView::ensureSyntaxColouringInVisibleRect()
{
    colourBlocks(visibleBlocks());
}

void SQLTextView::colourBlocks(const std::vector<VisibleBlock> &blocks)
{
    if (blocks.empty() || !storage_)
        return;
    const qint64 start = blocks.front().block.position();
    const qint64 end = blocks.back().block.position() + blocks.back().block.length() - 1;
    storage_->redrawSyntaxInRange({start, end - start});
}

// Qt draws only the lines that meet the exposed part; they are coloured and marked first.
void SQLTextView::paintEvent(QPaintEvent *event)
{
    const std::vector<VisibleBlock> blocks = visibleBlocks(event->rect());
    colourBlocks(blocks);
    keepShownLineLayouts();
    layoutManager_->drawBackground(*this, event->rect(), blocks);
    QPlainTextEdit::paintEvent(event);
    if (!completion_->inlineRest().isEmpty()) {
        QPainter painter(viewport());
        completion_->paintInlineRest(painter);
    }
}

// Lines never wrap, so all have the height of the first.
void SQLTextView::keepShownLineLayouts()
{
    if (!storage_)
        return;
    const QTextBlock top = firstVisibleBlock();
    if (!top.isValid())
        return;
    const qreal lineHeight = std::max<qreal>(1.0, blockBoundingRect(top).height());
    const int first = top.blockNumber();
    const int last = first + int(std::ceil(viewport()->height() / lineHeight));
    if (!shownLayouts_.keeps(first, last))
        shownLayouts_.keep(*storage_, first, last);
}

// The view redraws all of its text when it scrolls; sideways, the line numbers stay where they were.
void SQLTextView::scrollContentsBy(int dx, int dy)
{
    scrollingSideways_ = dy == 0;
    QPlainTextEdit::scrollContentsBy(dx, dy);
    scrollingSideways_ = false;
}

void SQLTextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    layoutRuler();
}

void SQLTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && ruler_)
        ruler_->windowKeyChanged();
}

bool SQLTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return SQLTextViewClipboard::canInsert(*source);
}

void SQLTextView::insertFromMimeData(const QMimeData *source)
{
    clipboard_->insert(*source);
}

QMimeData *SQLTextView::createMimeDataFromSelection() const
{
    QMimeData *data = clipboard_->dataForSelection();
    return data ? data : QPlainTextEdit::createMimeDataFromSelection();
}
