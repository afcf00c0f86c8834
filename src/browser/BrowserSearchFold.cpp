/*
 * Runs the search burst with two timers. Every keystroke starts foldTimer_ again, and when it
 * finally fires it calls end(true). The first keystroke of a burst reloads the outline and queues
 * fold(), which collapses the expanded favourites and recent sections and records which ones it
 * collapsed, so that end() reopens only those. reloadTimer_ drives the delayed reloads.
 */
#include "browser/BrowserSearchFold.h"

#include "browser/BrowserElementStore.h"
#include "browser/BrowserOutlineModel.h"
#include "browser/BrowserOutlineSync.h"
#include "browser/BrowserOutlineView.h"

#include <utility>

BrowserSearchFold::BrowserSearchFold(BrowserOutlineSync &outline, std::unique_ptr<BrowserFoldTimer> foldTimer,
                                     std::unique_ptr<BrowserFoldTimer> reloadTimer)
    : outline_(outline), foldTimer_(std::move(foldTimer)), reloadTimer_(std::move(reloadTimer))
{
}

void BrowserSearchFold::searchTextChanged(BrowserElementStore &store, const QString &text)
{
    store.setFilter(text);
    // An empty text skips prolong() and leaves the burst timer untouched.
    if (text.isEmpty() || !prolong()) {
        outline_.reload();
        return;
    }
    reloadTimer_->start(reloadMs, [this] {
        outline_.reload();
        outline_.scrollSelectionIntoView();
    });
}

bool BrowserSearchFold::prolong()
{
    // A burst begins only when no fold timer is running; the start below starts the foldMs timer
    // again for every keystroke, with end(true) as its action.
    const bool began = !foldTimer_->isActive();
    foldTimer_->start(foldMs, [this] { end(true); });
    if (!began)
        return false;
    // The object sections show the new search at once.
    outline_.reload();
    // Queued on queue_, fold() runs after the current keystroke has been handled; queue_ is a
    // member, so destroying this object drops the pending call with it.
    QMetaObject::invokeMethod(
        &queue_, [this] { fold(); }, Qt::QueuedConnection);
    return true;
}

void BrowserSearchFold::fold()
{
    BrowserOutlineModel &model = outline_.model();
    BrowserOutlineView &view = outline_.outline();
    // The flags are reset so that end() reopens only what this fold collapsed; a section the user
    // had already closed stays closed.
    foldedFavourites_ = false;
    foldedRecents_ = false;
    const QList<BrowserElementSectionPtr> sections = model.sections();
    for (int i = 0; i < sections.size(); ++i) {
        const qint64 type = sections.at(i)->type();
        if (type != BrowserElementSection::Favourites && type != BrowserElementSection::Recent)
            continue;
        if (!view.isExpanded(model.index(i, 0)))
            continue;
        (type == BrowserElementSection::Favourites ? foldedFavourites_ : foldedRecents_) = true;
        view.collapse(model.index(i, 0));
    }
    view.scrollToTop();
}

void BrowserSearchFold::end(bool animated)
{
    BrowserOutlineModel &model = outline_.model();
    BrowserOutlineView &view = outline_.outline();
    // Stopping the timer ends the burst, so pending() is false from here on.
    foldTimer_->stop();
    const bool wasAnimated = view.isAnimated();
    // Animation is switched only for these expands and then restored.
    view.setAnimated(animated);
    const QList<BrowserElementSectionPtr> sections = model.sections();
    for (int i = 0; i < sections.size(); ++i) {
        const qint64 type = sections.at(i)->type();
        const bool folded = (type == BrowserElementSection::Favourites && foldedFavourites_) ||
                            (type == BrowserElementSection::Recent && foldedRecents_);
        // Only a section that fold() collapsed and that is still closed is expanded again.
        if (folded && !view.isExpanded(model.index(i, 0)))
            view.expand(model.index(i, 0));
    }
    view.setAnimated(wasAnimated);
    const QModelIndex row = outline_.rowOfStoreSelection();
    if (!row.isValid())
        return;
    if (animated) {
        // Only a row out of sight comes to the top.
        const QRect visible = view.viewport()->rect();
        if (!visible.intersects(view.visualRect(row)))
            view.scrollTo(row, QAbstractItemView::PositionAtTop);
    } else {
        // Without animation, the store's selection is selected again in the outline instead of
        // scrolled to.
        outline_.selectStoreSelection();
    }
}
