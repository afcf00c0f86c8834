/*
 * Keeps one registry of makers for every window and, for each window, at most one owned object of
 * each sheet kind. Both create and shared build that object through the registered maker, passing
 * it the window.
 */
#include "window/WindowSheets.h"

namespace
{
std::array<WindowSheets::Maker, 4> &makers()
{
    static std::array<WindowSheets::Maker, 4> registered;
    return registered;
}

} // namespace

void WindowSheets::setMaker(Sheet sheet, Maker maker)
{
    makers()[size_t(sheet)] = std::move(maker);
}

QObject *WindowSheets::create(Sheet sheet)
{
    Q_ASSERT_X(!current(sheet), "WindowSheets::create",
               "An assistant must be destroyed before another is made");
    return shared(sheet);
}

void WindowSheets::destroy(Sheet sheet)
{
    Q_ASSERT_X(current(sheet), "WindowSheets::destroy", "An assistant must be made before it is destroyed");
    sheets_[size_t(sheet)].reset();
}

QObject *WindowSheets::shared(Sheet sheet)
{
    std::unique_ptr<QObject> &slot = sheets_[size_t(sheet)];
    // When no maker is registered, the slot stays empty and null is returned, so create returns
    // null as well.
    if (!slot && makers()[size_t(sheet)])
        slot = makers()[size_t(sheet)](&window_);
    return slot.get();
}
