#pragma once

class TabClosing;
class TabInterfaceStates;
class TabbedWindowController;

// Moves a window's tabs to other windows: one into a window of its own, one dropped on another
// window's tab bar, or every other window's tabs collected into this one. A tab takes its interface
// state (the layout and focus it had) along, and a window left without tabs closes. Main thread.
class TabMoves
{
public:
    // The window's interface states and its closing part.
    TabMoves(TabbedWindowController &window, TabInterfaceStates &states, TabClosing &closing);

    // The tab at index into a new window of its own; nothing for the window's only tab.
    void toOwnWindow(int index);
    // The tab at fromIndex into the target window at position.
    void toWindow(int fromIndex, TabbedWindowController *target, int position);
    // The tabs of every other window, in order, after this window's own.
    void collectAll();

private:
    TabbedWindowController &window_;
    TabInterfaceStates &states_;
    TabClosing &closing_;
};
