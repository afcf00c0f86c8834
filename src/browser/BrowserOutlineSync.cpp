/*
 * Pushes the active element store into the outline's model and view. reload rebuilds everything
 * and applySectionUpdate applies a single change; both then mirror the store's selected element
 * through selectStoreSelection. resetting_ is raised around each programmatic change, so
 * sectionExpansionChanged and outside listeners can tell those changes apart from the user's.
 * selectStoreSelection saves and restores the flag, so it can run inside reload.
 */
#include "browser/BrowserOutlineSync.h"

#include "browser/BrowserElementStore.h"
#include "browser/BrowserOutlineModel.h"
#include "browser/BrowserOutlineView.h"

#include <QScrollBar>

#include <utility>

BrowserOutlineSync::BrowserOutlineSync(BrowserOutlineModel &model, BrowserOutlineView &outline,
                                       std::function<BrowserElementStore *()> store)
    : model_(model), outline_(&outline), store_(std::move(store))
{
}

void BrowserOutlineSync::reload()
{
    resetting_ = true;
    model_.setStore(store_());
    const QList<BrowserElementSectionPtr> sections = model_.sections();
    // Expansion is read back from the sections themselves, so folds survive a reload.
    for (int i = 0; i < sections.size(); ++i)
        outline_->setExpanded(model_.index(i, 0), sections.at(i)->expanded());
    // Read after expansion is restored but before selecting, because setting the current index can
    // scroll the view.
    const int scroll = outline_->verticalScrollBar()->value();
    selectStoreSelection();
    outline_->verticalScrollBar()->setValue(scroll);
    resetting_ = false;
}

void BrowserOutlineSync::applySectionUpdate(const BrowserElementSectionUpdate &update)
{
    resetting_ = true;
    model_.applySectionUpdate(update);
    // Lowered before selecting, because selectStoreSelection raises it itself. When nothing is
    // current, the scroll falls back to the first row.
    resetting_ = false;
    selectStoreSelection();
    const QModelIndex current = outline_->currentIndex();
    outline_->scrollTo(current.isValid() ? current : model_.index(0, 0));
}

QModelIndex BrowserOutlineSync::rowOfStoreSelection() const
{
    const BrowserElementStore *store = store_();
    const BrowserElementPtr selected = store ? store->selectedElement() : nullptr;
    if (!selected)
        return {};
    for (const BrowserElementSectionPtr &section : model_.sections()) {
        // Skipping other section types keeps the selection in the section it was chosen in. When
        // none of those sections lists it, the final search covers the whole model.
        if (section->type() != store->selectedElementSectionType())
            continue;
        if (const QModelIndex row = model_.indexOfElement(*selected, section.get()); row.isValid())
            return row;
    }
    return model_.indexOfElement(*selected);
}

void BrowserOutlineSync::selectStoreSelection()
{
    // std::exchange keeps the caller's value, so inside reload the flag stays raised until reload
    // lowers it.
    const bool wasResetting = std::exchange(resetting_, true);
    const QModelIndex row = rowOfStoreSelection();
    if (row.isValid()) {
        outline_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    } else {
        outline_->selectionModel()->clearSelection();
        // NoUpdate moves the current index off every row without touching the selection just
        // cleared.
        outline_->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    resetting_ = wasResetting;
}

void BrowserOutlineSync::scrollSelectionIntoView()
{
    const QModelIndex current = outline_->currentIndex();
    if (current.isValid())
        outline_->scrollTo(current);
}

void BrowserOutlineSync::sectionExpansionChanged(const QModelIndex &index, bool expanded)
{
    const BrowserElementSectionPtr section = model_.sectionAt(index);
    if (!section)
        return;
    section->setExpanded(expanded);
    // Closing only records the state. An opening during a programmatic reset does not reselect, so
    // reload is not repeated for each section.
    if (!expanded || resetting_)
        return;
    const BrowserElementStore *store = store_();
    if (const BrowserElementPtr selected = store ? store->selectedElement() : nullptr) {
        if (model_.indexOfElement(*selected, section.get()).isValid())
            selectStoreSelection();
    }
}
