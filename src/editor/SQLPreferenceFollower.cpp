/*
 * Runs the given reader once at construction and again on each SQL preference notification, until
 * destruction removes the observer.
 */
#include "editor/SQLPreferenceFollower.h"

#include "platform/Preferences.h"

SQLPreferenceFollower::SQLPreferenceFollower(std::function<void()> read)
{
    // Reading before subscribing sets the state even if no notification ever arrives.
    read();
    observer_ = NotificationCenter::defaultCenter().addObserver(
        Preferences::sqlPreferenceUpdateNotification, nullptr,
        [read = std::move(read)](const Notification &) { read(); });
}

SQLPreferenceFollower::~SQLPreferenceFollower()
{
    NotificationCenter::defaultCenter().removeObserver(observer_);
}
