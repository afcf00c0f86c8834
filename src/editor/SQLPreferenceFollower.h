#pragma once

#include "platform/NotificationCenter.h"

#include <functional>

// Reads preferences at once and again whenever the preferences panel announces changed SQL
// preferences, for as long as it lives: what is read at each key is kept, not looked up each time.
class SQLPreferenceFollower
{
public:
    explicit SQLPreferenceFollower(std::function<void()> read);
    ~SQLPreferenceFollower();
    SQLPreferenceFollower(const SQLPreferenceFollower &) = delete;
    SQLPreferenceFollower &operator=(const SQLPreferenceFollower &) = delete;

private:
    NotificationCenter::ObserverId observer_;
};
