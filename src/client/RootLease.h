#pragma once

#include <functional>

// The exclusive use of a connection's backend root for one action, held for as long as the lease
// lives. Whoever grants the root hands out a lease that knows how to give it back; the lease gives it
// back exactly once: when it is destroyed, when release() is called, or when another lease is
// assigned over it. A lease moves (into a background job, say) but is never copied; an empty lease
// (the root was refused) gives back nothing. A lease is given back on the thread that holds it last.
class [[nodiscard]] RootLease
{
public:
    RootLease() = default;
    explicit RootLease(std::function<void()> giveBack);
    RootLease(RootLease &&other) noexcept;
    RootLease &operator=(RootLease &&other) noexcept;
    RootLease(const RootLease &) = delete;
    RootLease &operator=(const RootLease &) = delete;
    ~RootLease();

    // True while the lease holds the root.
    explicit operator bool() const { return bool(giveBack_); }
    // Gives the root back now; does nothing the second time.
    void release();

private:
    std::function<void()> giveBack_;
};
