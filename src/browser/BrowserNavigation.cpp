/*
 * Moves back and forward through BrowserHistory on behalf of a BrowserController. A move is
 * offered only with a connected, unreserved root and an entry in that direction. Every move ends
 * in switchTo, which sets the mode, updates the store's selection and reloads the entry.
 */
#include "browser/BrowserNavigation.h"

#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
#include "browser/BrowserHistory.h"

BrowserNavigation::BrowserNavigation(BrowserController &browser, BrowserHistory &history)
    : browser_(browser), history_(history)
{
}

bool BrowserNavigation::rootFree() const
{
    const VornRootClientPtr &root = browser_.vornRoot();
    // Both must hold; a reserved root means other work holds the connection.
    return root->hasConnection() && !root->reserved();
}

bool BrowserNavigation::canGoBack() const
{
    return rootFree() && history_.canGoBack();
}

bool BrowserNavigation::canGoForward() const
{
    return rootFree() && history_.canGoForward();
}

void BrowserNavigation::goBack()
{
    if (browser_.requestFocusChange())
        switchTo(history_.goBack());
}

void BrowserNavigation::goForward()
{
    if (browser_.requestFocusChange())
        switchTo(history_.goForward());
}

void BrowserNavigation::choose(quint64 index, bool back)
{
    switchTo(history_.choose(index, back));
}

void BrowserNavigation::switchTo(const BrowserControllerLoadingElementPtr &entry)
{
    if (!entry)
        return;
    // The mode is switched first, so activeElementStore() below yields the store for that mode.
    browser_.ensureModePreElementSelection(*entry->element());
    if (BrowserElementStore *store = browser_.activeElementStore())
        store->setSelectedElement(entry->element());
    browser_.loadElement(entry);
}
