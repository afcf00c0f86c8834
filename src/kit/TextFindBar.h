#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QWidget>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The find bar below a text view, as the desktop's editors have it: a search field with next and
// previous, match case, whole words and wrap around, and a second row that replaces one match or all
// of them. It serves one text view at a time (the one that asked last) and hides until asked.
//
// Keys: Ctrl+F shows it for finding, Ctrl+H for replacing; F3 and Shift+F3 (or Return and Shift+Return
// in the search field) find the next and the previous match; Escape in the bar hides it and gives the
// keyboard back to the text. A text view hands its key presses to handleTextViewKey first.
class TextFindBar : public QWidget
{
    Q_OBJECT
public:
    explicit TextFindBar(QWidget *parent = nullptr);

    // Shows the bar for the text view with the search field focused; a selection within one line
    // becomes the text to find.
    void showFind(QPlainTextEdit *textView);
    // The same, with the replace row shown (hidden again for a read-only text).
    void showReplace(QPlainTextEdit *textView);
    // Hides the bar; the text view gets the keyboard.
    void hideBar();

    // Selects the next or previous match from the text view's selection; false when none was found.
    bool findNext();
    bool findPrevious();
    // F3 in a text view: the next or previous match there, or the bar when nothing is to be found yet.
    void findAgain(QPlainTextEdit *textView, bool backward);
    // Replaces the selected match and selects the next one.
    void replace();
    // Replaces every match in one undoable edit; answers how many.
    int replaceAll();

    // A key the text view received: true when it was one of the bar's and was used.
    bool handleTextViewKey(QKeyEvent *event, QPlainTextEdit *textView);

    // Commands for the menus while the bar has the keyboard.
    Q_INVOKABLE void performFindPanelAction(QObject *sender);
    Q_INVOKABLE void performReplacePanelAction(QObject *sender);
    Q_INVOKABLE void findNext(QObject *sender);
    Q_INVOKABLE void findPrevious(QObject *sender);

    QPlainTextEdit *textView() const { return textView_; }
    QLineEdit *findField() const { return findField_; }
    QLineEdit *replaceField() const { return replaceField_; }
    QCheckBox *matchCaseBox() const { return matchCase_; }
    QCheckBox *wholeWordsBox() const { return wholeWords_; }
    QCheckBox *wrapAroundBox() const { return wrapAround_; }
    // "Not found", "Wrapped around" or empty.
    QString statusText() const;
    bool replaceShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(QPlainTextEdit *textView, bool replacing);
    bool find(bool backward, bool fromSelectionStart = false);
    QTextCursor findFrom(int position, bool backward) const;
    bool selectionIsMatch() const;
    void setStatus(const QString &text, bool failed);
    void updateReplaceControls();

    QPointer<QPlainTextEdit> textView_;
    QLineEdit *findField_;
    QLineEdit *replaceField_;
    QToolButton *previousButton_;
    QToolButton *nextButton_;
    QCheckBox *matchCase_;
    QCheckBox *wholeWords_;
    QCheckBox *wrapAround_;
    QLabel *status_;
    QWidget *replaceRow_;
    QPushButton *replaceButton_;
    QPushButton *replaceAllButton_;
};
