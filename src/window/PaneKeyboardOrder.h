#pragma once

#include <QList>

class QWidget;
class VornTabbedWindowController;

// The window's panes in the keyboard's order (schema browser, SQL editor, content, info column). Tab
// runs through one pane's own stops before the next pane's, never through the toolbar; F6 and Shift+F6,
// the desktop's pane keys, give the keyboard to the next or the previous pane that shows, also from the
// SQL editor, where Tab indents.
class PaneKeyboardOrder
{
public:
    // The panes' views in order; a null entry is a pane the window does not have.
    explicit PaneKeyboardOrder(QList<QWidget *> panes);
    // The panes of a document window.
    static PaneKeyboardOrder of(const VornTabbedWindowController &controller);

    // Chains the panes' tab stops in pane order; again whenever a pane's content is replaced.
    void orderTabChain() const;
    // Gives the keyboard to the next pane (direction 1) or the previous one (-1) from the one that holds
    // it, or to the first (last) when none does: where the user was in it last, else its first stop.
    void moveKeyboard(int direction) const;

private:
    QList<QWidget *> panes_;
};
