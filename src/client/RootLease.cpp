#include "client/RootLease.h"

#include <utility>

RootLease::RootLease(std::function<void()> giveBack) : giveBack_(std::move(giveBack)) {}

RootLease::RootLease(RootLease &&other) noexcept : giveBack_(std::exchange(other.giveBack_, nullptr)) {}

RootLease &RootLease::operator=(RootLease &&other) noexcept
{
    if (this != &other) {
        release();
        giveBack_ = std::exchange(other.giveBack_, nullptr);
    }
    return *this;
}

RootLease::~RootLease()
{
    release();
}

void RootLease::release()
{
    // Emptied before the call: a give-back that ends up here again finds nothing to give.
    if (std::function<void()> giveBack = std::exchange(giveBack_, nullptr))
        giveBack();
}
