#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TabbedDocument;

// Closes a window's tabs through each document's closing checks: one tab, or all of them from the
// last one on until one refuses, and then the window once it is left without tabs, exactly once.
// Main thread only.
class TabClosing
{
public:
    // What closing needs of its window; context is the window's lifetime, which an answer of a
    // document must not outlive.
    struct Window {
        QObject *context = nullptr;
        std::function<QList<TabbedDocument *>()> tabs;
        // The document leaves the window and closes.
        std::function<void(TabbedDocument *)> finishClose;
        // The window's parts let go of the documents.
        std::function<void()> clearControllers;
        // Closes the window on screen; false when it is not shown.
        std::function<bool()> closeShownWindow;
        // The window has gone for good.
        std::function<void()> closed;
    };

    explicit TabClosing(Window window) : window_(std::move(window)) {}

    // Asks the document whether it may close, and closes its tab when it may.
    void closeDocument(TabbedDocument *document);
    void documentAnswered(TabbedDocument *document, bool shouldClose);
    // Asks the tabs one after the other, from the last one, and closes the window when all have gone.
    void closeAllTabs();
    void documentAnsweredForWindow(TabbedDocument *document, bool shouldClose);
    void closeEmptyWindow();
    // The window is closing on screen: its tabs are asked first.
    void windowWillClose();

private:
    Window window_;
    bool askingToCloseAll_ = false;
    bool windowClosing_ = false;
};
