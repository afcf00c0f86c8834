#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A listener's place on an announcement's list, given up when the subscription is dropped (also
// after the announcement has gone). Move-only.
class [[nodiscard]] Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

private:
    void cancel()
    {
        if (std::function<void()> cancel = std::exchange(cancel_, nullptr))
            cancel();
    }

    std::function<void()> cancel_;
};

// One piece of news a document's session gives, and those who listen: each is told, in the order
// they subscribed. A listener dropped while the news is told (by another listener) is not told.
// Main thread.
template <class... Args> class SessionAnnouncement
{
public:
    using Listener = std::function<void(Args...)>;

    Subscription subscribe(Listener listener)
    {
        const quint64 id = ++lastId_;
        listeners_->push_back({id, std::make_shared<Listener>(std::move(listener))});
        return Subscription([id, weak = std::weak_ptr<List>(listeners_)] {
            if (const std::shared_ptr<List> listeners = weak.lock())
                std::erase_if(*listeners, [id](const Entry &entry) { return entry.id == id; });
        });
    }

    void announce(Args... args) const
    {
        // Told by id, from a copy: the list may change under a listener.
        const List told = *listeners_;
        for (const Entry &entry : told) {
            const bool stillListening = std::any_of(listeners_->cbegin(), listeners_->cend(),
                                                    [&](const Entry &e) { return e.id == entry.id; });
            if (stillListening)
                (*entry.listener)(args...);
        }
    }

    bool hasListeners() const { return !listeners_->empty(); }

private:
    struct Entry {
        quint64 id;
        std::shared_ptr<Listener> listener;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<List> listeners_ = std::make_shared<List>();
    quint64 lastId_ = 0;
};
