#pragma once

#include "browser/BrowserElementSection.h"

#include <QModelIndex>
#include <QPointer>

#include <functional>

class BrowserElementStore;
class BrowserOutlineModel;
class BrowserOutlineView;

// Keeps the browser's outline in step with the active element store: its sections and their expansion,
// and the store's selected element selected and in view. While it changes the outline, the outline's
// own selection and expansion signals are not the user's (resetting says so). Main thread.
class BrowserOutlineSync
{
public:
    // store: the active store of the pane's browser, null while it has none.
    BrowserOutlineSync(BrowserOutlineModel &model, BrowserOutlineView &outline,
                       std::function<BrowserElementStore *()> store);

    BrowserOutlineModel &model() const { return model_; }
    BrowserOutlineView &outline() const { return *outline_; }
    bool resetting() const { return resetting_; }

    // Shows the store anew, keeping the scroll position.
    void reload();
    // Animates one change of a section; the selection stays, and in view.
    void applySectionUpdate(const BrowserElementSectionUpdate &update);
    // The row of the store's selected element: in the section it was chosen in when that shows it (an
    // element may be listed as a recent item and as an object too), else its first row.
    QModelIndex rowOfStoreSelection() const;
    // Selects the store's selected element where it has a row; clears the selection otherwise.
    void selectStoreSelection();
    void scrollSelectionIntoView();
    // The user opened or closed a section: the store remembers it, and the selected element comes back
    // into view selected when its section opens again.
    void sectionExpansionChanged(const QModelIndex &index, bool expanded);

private:
    BrowserOutlineModel &model_;
    QPointer<BrowserOutlineView> outline_;
    std::function<BrowserElementStore *()> store_;
    bool resetting_ = false;
};
