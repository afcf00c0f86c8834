/*
 * Switches the browser's drop-target store on and off while a grid column is dragged. The
 * constructor subscribes to the grid's began and ended drag notifications, and the destructor
 * removes both observers. begin records the dragged element and column, then switches the targets
 * on between the beginning and began steps; end switches them off once. browserChanged shows the
 * same targets in a newly taken browser during a drag.
 */
#include "browser/BrowserGridDragMode.h"

#include "browser/BrowserController.h"
#include "resultset/GridDrags.h"

#include <utility>

namespace
{
// The grid's notification carries the filter itself or its archive.
FilterPtr filterOf(const QVariant &value)
{
    // An archived filter arrives as a QByteArray.
    if (value.typeId() == QMetaType::QByteArray)
        return Filter::fromArchive(value.toByteArray());
    return qvariant_cast<FilterPtr>(value);
}
} // namespace

BrowserGridDragMode::BrowserGridDragMode(std::function<BrowserController *()> browser, Steps steps)
    : browser_(std::move(browser)), steps_(std::move(steps))
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    observers_ << center.addObserver(
        GridDrags::beganDragNotification, nullptr, [this](const Notification &notification) {
            // A notification without a usable filter does not start the mode.
            if (const FilterPtr filter = filterOf(notification.userInfo.value(QStringLiteral("filter"))))
                begin(filter);
        });
    observers_ << center.addObserver(GridDrags::endedDragNotification, nullptr,
                                     [this](const Notification &) { end(); });
}

BrowserGridDragMode::~BrowserGridDragMode()
{
    // Removing the observers keeps any later notification from calling into a destroyed object.
    for (NotificationCenter::ObserverId id : std::as_const(observers_))
        NotificationCenter::defaultCenter().removeObserver(id);
}

void BrowserGridDragMode::begin(const FilterPtr &filter)
{
    // The beginning step runs before the store changes and began after; a second begin replaces
    // the recorded element and column.
    steps_.beginning();
    element_ = filter->element();
    column_ = filter->columnName();
    active_ = true;
    if (BrowserController *browser = browser_())
        browser->setTemporaryStoreConstraintedElement(element_, column_);
    steps_.began();
}

void BrowserGridDragMode::end()
{
    // An end without an active drag does nothing and does not run the ended step.
    if (!active_)
        return;
    active_ = false;
    if (BrowserController *browser = browser_())
        browser->clearTemporaryStore();
    steps_.ended();
}

void BrowserGridDragMode::browserChanged()
{
    // Nothing happens when no drag is active or there is no browser.
    if (BrowserController *browser = browser_(); active_ && browser)
        browser->setTemporaryStoreConstraintedElement(element_, column_);
}
