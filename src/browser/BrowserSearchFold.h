#pragma once

#include "browser/BrowserFoldTimer.h"

#include <QObject>
#include <QString>

#include <memory>

class BrowserElementStore;
class BrowserOutlineSync;

// The browser search's folding: a burst of keystrokes folds the favourites and recent items away, so
// that the objects found show at the top, and opens them again 3 s after its last keystroke. The
// outline shows the burst's first keystroke at once and each later one 600 ms after it. Main thread.
class BrowserSearchFold
{
public:
    static constexpr int reloadMs = 600;
    static constexpr int foldMs = 3000;

    BrowserSearchFold(BrowserOutlineSync &outline, std::unique_ptr<BrowserFoldTimer> foldTimer,
                      std::unique_ptr<BrowserFoldTimer> reloadTimer);

    // A burst is folding the sections away.
    bool pending() const { return foldTimer_->isActive(); }
    // The search text typed: the store filters by it and the outline follows.
    void searchTextChanged(BrowserElementStore &store, const QString &text);
    // Opens the folded sections at once. Animated, a selected row out of sight comes to the top;
    // otherwise it is selected again.
    void end(bool animated);

private:
    // Starts or prolongs the burst; true when this keystroke began it.
    bool prolong();
    void fold();

    BrowserOutlineSync &outline_;
    std::unique_ptr<BrowserFoldTimer> foldTimer_;
    std::unique_ptr<BrowserFoldTimer> reloadTimer_;
    bool foldedFavourites_ = false;
    bool foldedRecents_ = false;
    // Folding waits until the keystroke has been handled; gone with the fold, the wait is void.
    QObject queue_;
};
