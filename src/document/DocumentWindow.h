#pragma once

#include "window/ContentPane.h"
#include "window/VornTabbedWindowController.h"

class PaneViewController;
class QObject;
class QWidget;
class SimpleTextViewController;

// The window a document shows in, as the document's roles see it: its panes and sheets, the parent
// of the document's sheets, and what the window shows of the document's state. It answers while the
// document has a window; without one the panes and sheets are null and the updates go nowhere.
// Main thread.
class DocumentWindow
{
public:
    using Pane = VornTabbedWindowController::Pane;
    using Sheet = VornTabbedWindowController::Sheet;

    virtual ~DocumentWindow() = default;

    // The pane of the loaded window; null without one.
    virtual PaneViewController *pane(Pane which) const = 0;
    template <class View> View *paneAs(Pane which) const { return dynamic_cast<View *>(pane(which)); }
    // The pane that shows text (a statement's outcome, an object's description).
    virtual SimpleTextViewController *textPane() const = 0;
    // Shows the content pane.
    virtual void showContent(ContentPane pane) = 0;
    // The window the document's sheets and alerts go to; null without one.
    virtual QWidget *sheetParent() const = 0;

    // The window's assistant sheet of the kind while one is open (Import, Export); made on demand,
    // one per window, and dropped when done.
    virtual QObject *assistant(Sheet which) const = 0;
    virtual QObject *createAssistant(Sheet which) = 0;
    // Drops the assistant once the call that reported its end has returned, when the window still
    // shows it.
    virtual void dropAssistantLater(Sheet which, QObject *assistant) = 0;
    // The sheet the window's documents share (RecycleBin, ConnectionDetails).
    virtual QObject *sharedSheet(Sheet which) = 0;

    // The window shows this document's info column, open: it may load what it shows in full.
    virtual bool showsInfoColumn() const = 0;
    // The window shows the SQL editor above the content.
    virtual bool showsEditor() const = 0;
    // Gives the document's SQL editor the keyboard, showing it first when hidden.
    virtual void selectSqlEditor() = 0;
    // The document's state changed: the tab, the title and the toolbar show it.
    virtual void statusUpdated() = 0;
    // The document changed as a whole (its name, what a restoration brings back).
    virtual void documentUpdated() = 0;
    // The toolbar's items check again whether they apply.
    virtual void validateToolbar() = 0;
};
