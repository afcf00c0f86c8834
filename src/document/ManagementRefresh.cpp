/*
 * Drives the auto-refresh of management views with a single-shot timer: it is re-armed after each
 * load, and on timeout the result set is refreshed. Because the timer fires once, the next refresh
 * waits for the next call to checkManagementTimer.
 */
#include "document/ManagementRefresh.h"

#include "browser/BrowserController.h"
#include "document/BrowserRouting.h"
#include "resultset/ResultsetController.h"

ManagementRefresh::ManagementRefresh(BrowserRouting &browser, ResultsetController &resultset)
    : browser_(browser), resultset_(resultset)
{
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { managementAutoUpdate(); });
}

void ManagementRefresh::checkManagementTimer()
{
    if (!browser_.browserController()->managementMode())
        return;
    const BrowserElementPtr element = browser_.selectedElement();
    const bool autorefresh = element && element->options().value(QStringLiteral("autorefresh")).toBool();
    // Stopping first makes a restart wait the full interval again.
    timer_.stop();
    if (autorefresh)
        timer_.start();
}

void ManagementRefresh::managementAutoUpdate()
{
    // A refresh that is not possible at the moment is skipped, not retried.
    if (browser_.browserController()->managementMode() && resultset_.canRefresh())
        resultset_.refresh();
}
