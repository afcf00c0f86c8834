#pragma once

#include "browser/BrowserControllerLoadingElement.h"

#include <QList>

#include <functional>

// The schema browser's back/forward history: the loads in the order they succeeded and a pointer past
// the current one, as a web browser keeps its pages. While the current entry's element is on screen it
// is not part of the back list; once it is not (a statement's result shows), going back returns to it.
// A new load after going back cuts the forward entries. Main thread.
class BrowserHistory
{
public:
    // shown tells whether the current entry's element is on screen (selected in the browser).
    explicit BrowserHistory(std::function<bool()> shown);

    const QList<BrowserControllerLoadingElementPtr> &entries() const { return entries_; }
    // The number of entries up to and with the current one; 0 for none.
    quint64 pointer() const { return pointer_; }
    // The request loaded last becomes the current entry, unless it is that already.
    void add(const BrowserControllerLoadingElementPtr &request);
    void truncateForward();
    void clear();
    // The elements going back (nearest first) and forward.
    QList<BrowserElementPtr> backElements() const;
    QList<BrowserElementPtr> forwardElements() const;
    bool canGoBack() const;
    bool canGoForward() const;
    // The entry to load, the pointer moved to it; null where there is none (the pointer stays).
    BrowserControllerLoadingElementPtr goBack();
    BrowserControllerLoadingElementPtr goForward();
    // A choice from the back (true) or forward menu by its index there; null for a stale index.
    BrowserControllerLoadingElementPtr choose(quint64 index, bool back);
    // The current entry, or null.
    BrowserControllerLoadingElementPtr current() const;

private:
    // 1 while the current entry's element is on screen, else 0.
    quint64 shown() const { return shown_() ? 1 : 0; }

    std::function<bool()> shown_;
    QList<BrowserControllerLoadingElementPtr> entries_;
    quint64 pointer_ = 0;
};
