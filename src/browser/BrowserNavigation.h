#pragma once

#include "browser/BrowserControllerLoadingElement.h"

#include <QtGlobal>

class BrowserController;
class BrowserHistory;

// Moving back and forward through the browser's history of loads: offered while connected, the root
// free and an entry lies that way; the entry chosen is selected and loaded again with its filter, in
// the mode its element belongs to. Main thread.
class BrowserNavigation
{
public:
    BrowserNavigation(BrowserController &browser, BrowserHistory &history);

    bool canGoBack() const;
    bool canGoForward() const;
    // Both end the cell edit first; nothing when it stays.
    void goBack();
    void goForward();
    // A choice from the back (true) or forward menu by its index there; a stale index does nothing.
    void choose(quint64 index, bool back);

private:
    bool rootFree() const;
    void switchTo(const BrowserControllerLoadingElementPtr &entry);

    BrowserController &browser_;
    BrowserHistory &history_;
};
