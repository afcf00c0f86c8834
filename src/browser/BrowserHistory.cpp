/*
 * Keeps browser loads as a list with a pointer that counts the entries up to and including the
 * current one. add drops the forward entries and appends, the back and forward lists are read
 * around the pointer, and goBack, goForward and choose move the pointer and return current.
 * Whether the current element is on screen, asked through the callback each time, shifts the back
 * side by one.
 */
#include "browser/BrowserHistory.h"

BrowserHistory::BrowserHistory(std::function<bool()> shown) : shown_(std::move(shown)) {}

void BrowserHistory::add(const BrowserControllerLoadingElementPtr &request)
{
    // Adding the current request again is ignored, and the forward entries stay.
    if (pointer_ > 0 && entries_.at(qsizetype(pointer_ - 1)) == request)
        return;
    // Forward entries are cut before the new request is appended.
    truncateForward();
    entries_.append(request);
    ++pointer_;
}

void BrowserHistory::truncateForward()
{
    while (quint64(entries_.size()) > pointer_)
        entries_.removeLast();
}

void BrowserHistory::clear()
{
    pointer_ = 0;
    entries_.clear();
}

QList<BrowserElementPtr> BrowserHistory::backElements() const
{
    QList<BrowserElementPtr> elements;
    const quint64 s = shown();
    // With entries [A, B, C] and pointer 3, an element on screen gives [B, A]; with none on
    // screen, [C, B, A].
    for (quint64 i = pointer_; i > s; --i)
        elements.append(entries_.at(qsizetype(i - s - 1))->element());
    return elements;
}

QList<BrowserElementPtr> BrowserHistory::forwardElements() const
{
    QList<BrowserElementPtr> elements;
    for (quint64 i = pointer_; i < quint64(entries_.size()); ++i)
        elements.append(entries_.at(qsizetype(i))->element());
    return elements;
}

bool BrowserHistory::canGoBack() const
{
    // With the element on screen, the pointer must be at least 2.
    return pointer_ > shown();
}

bool BrowserHistory::canGoForward() const
{
    return pointer_ < quint64(entries_.size());
}

BrowserControllerLoadingElementPtr BrowserHistory::goBack()
{
    const quint64 s = shown();
    if (pointer_ <= s)
        return nullptr;
    // With the element on screen, the pointer steps back one; otherwise it stays and the current
    // entry is loaded again.
    if (s == 1)
        --pointer_;
    return current();
}

BrowserControllerLoadingElementPtr BrowserHistory::goForward()
{
    if (pointer_ >= quint64(entries_.size()))
        return nullptr;
    ++pointer_;
    return current();
}

BrowserControllerLoadingElementPtr BrowserHistory::choose(quint64 index, bool back)
{
    // The menu may have been built before the history changed.
    if (back) {
        const quint64 length = quint64(backElements().size());
        if (index >= length)
            return nullptr;
        // Index 0 is the nearest entry: with [A, B, C], pointer 3 and the element on screen, index
        // 0 sets the pointer to 2 (B); with none on screen, index 0 sets it to 3 (C).
        pointer_ = length - index;
    } else {
        if (index >= quint64(forwardElements().size()))
            return nullptr;
        // Forward index 0 is the entry right after the current one.
        pointer_ += index + 1;
    }
    return current();
}

BrowserControllerLoadingElementPtr BrowserHistory::current() const
{
    // Null for an empty history.
    if (pointer_ == 0 || pointer_ > quint64(entries_.size()))
        return nullptr;
    return entries_.at(qsizetype(pointer_ - 1));
}
