#pragma once

#include "editor/SQLPreferenceFollower.h"
#include "editor/ShownLineLayouts.h"
#include "kit/TextFindBar.h"
#include "sql/TextRange.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

#include <memory>
#include <vector>

class QLineEdit;
class SQLEditorLayoutManager;
class SQLEditorRulerView;
class SQLEditorTextStorage;
class SQLTextViewBraceIndicator;
class SQLTextViewClipboard;
class SQLTextViewCompletion;
class SQLTextViewDelegate;
class SQLTextViewGoToLine;
class SQLTextViewIndentation;

// The text view of every SQL pane: plain text with unified line breaks, lines that never wrap, the
// separator and parameter marks painted behind the text, and the line-number ruler beside it. The view
// colours the text it is about to show through its storage, so colouring of a long script follows
// scrolling. Its parts: the indentation of lines (SQLTextViewIndentation), go to line
// (SQLTextViewGoToLine), brace matching (SQLTextViewBraceIndicator), completion (SQLTextViewCompletion)
// and the clipboard (SQLTextViewClipboard).
class SQLTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit SQLTextView(QWidget *parent = nullptr);
    ~SQLTextView() override;

    // The view starts with a storage of its own; a pane binds the storage of the shown document instead
    // (not owned). Null, or the bound storage going away, brings back the view's own empty storage.
    void setTextStorage(SQLEditorTextStorage *storage);
    SQLEditorTextStorage *textStorage() const;

    void setDelegate(SQLTextViewDelegate *delegate) { delegate_ = delegate; }
    SQLTextViewDelegate *delegate() const { return delegate_; }

    SQLEditorLayoutManager &layoutManager() const { return *layoutManager_; }
    void setShowQueryBreaks(bool show);

    // The line-number ruler beside the text (owned by the view, replaced by the next one).
    void setVerticalRuler(std::unique_ptr<SQLEditorRulerView> ruler);
    SQLEditorRulerView *verticalRuler() const { return ruler_; }
    void setRulerThickness(int thickness);

    // Selects a range and scrolls it into view.
    void setSelectedRange(int location, int length);
    int selectedLocation() const;
    int selectedLength() const;

    void insertNewline();
    void insertLineBreak();
    void insertParagraphSeparator();

    // Block indentation of the lines the selection touches (commands of the window's menus).
    Q_INVOKABLE void increaseIdentation(QObject *sender = nullptr);
    Q_INVOKABLE void decreaseIdentation(QObject *sender = nullptr);
    void identationRange(int *location, int *length) const;

    // The find bar that Ctrl+F, Ctrl+H and F3 open for this view (not owned; none: no finding).
    void setFindBar(TextFindBar *bar) { findBar_ = bar; }
    TextFindBar *findBar() const { return findBar_; }
    // Find commands of the menus (the keys reach the bar without them).
    Q_INVOKABLE void performFindPanelAction(QObject *sender = nullptr);
    Q_INVOKABLE void performReplacePanelAction(QObject *sender = nullptr);
    Q_INVOKABLE void findNext(QObject *sender = nullptr);
    Q_INVOKABLE void findPrevious(QObject *sender = nullptr);
    // The find commands need a find bar; the view's other commands are always there.
    Q_INVOKABLE bool validateAction(const QString &action) const;

    // Go to line: the popup asks for a number; execute selects that whole line.
    Q_INVOKABLE void gotoLine(QObject *sender = nullptr);
    void gotoLineExecute();
    QLineEdit *lineNumberPopoverField() const;

    // Colours the text shown in the viewport (the view does this itself before painting).
    void ensureSyntaxColouringInVisibleRect();

    // The blocks (lines) in the viewport with their rectangles in viewport coordinates.
    struct VisibleBlock {
        QTextBlock block;
        QRectF rect;
    };
    std::vector<VisibleBlock> visibleBlocks() const;
    // Those that meet a part of the viewport.
    std::vector<VisibleBlock> visibleBlocks(const QRect &within) const;
    // The number of the first line shown, and where the text lies on the viewport.
    int firstVisibleBlockNumber() const { return firstVisibleBlock().blockNumber(); }
    using QPlainTextEdit::contentOffset;

    // Opens the completion popup below the word at the caret; byUser beeps when nothing is offered.
    void runAutoCompleteAtCursor(bool byUser = true);
    SQLTextViewCompletion &completion() const { return *completion_; }

    // The range of the brace highlighted by the last brace match; length 0 when none is shown.
    QTextCursor braceIndicator() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    // The system beep; a seam for tests.
    virtual void beep();

private:
    // They beep through the view.
    friend class SQLTextViewBraceIndicator;
    friend class SQLTextViewClipboard;
    friend class SQLTextViewCompletion;
    friend class SQLTextViewGoToLine;
    void selectionDidChange();
    void displayIfShown(TextRange range);
    void notifyRulers();
    void colourBlocks(const std::vector<VisibleBlock> &blocks);
    void keepShownLineLayouts();
    void layoutRuler();
    // The preferences followed at each key and paint.
    void readPreferences();

    SQLEditorTextStorage *ownStorage_ = nullptr; // child object of the view
    QPointer<SQLEditorTextStorage> storage_;
    std::unique_ptr<SQLEditorLayoutManager> layoutManager_;
    ShownLineLayouts shownLayouts_;
    SQLTextViewDelegate *delegate_ = nullptr;
    QPointer<TextFindBar> findBar_;
    SQLEditorRulerView *ruler_ = nullptr; // child widget
    int rulerThickness_ = 0;
    std::pair<int, int> lastSelection_{-1, -1}; // anchor, position
    bool scrollingSideways_ = false;
    std::unique_ptr<SQLTextViewIndentation> indentation_;
    std::unique_ptr<SQLTextViewGoToLine> goToLine_;
    std::unique_ptr<SQLTextViewBraceIndicator> braces_;
    std::unique_ptr<SQLTextViewCompletion> completion_;
    std::unique_ptr<SQLTextViewClipboard> clipboard_;
    SQLPreferenceFollower preferences_{[this] { readPreferences(); }};
};
