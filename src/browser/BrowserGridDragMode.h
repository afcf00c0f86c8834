#pragma once

#include "platform/NotificationCenter.h"
#include "resultset/Filter.h"

#include <functional>

class BrowserController;

// While a grid column is dragged, the browser offers the objects it may be dropped on: the grid's drag
// notifications switch the browser's store of drop targets on and off, and a browser the pane takes
// on meanwhile offers them too. Main thread.
class BrowserGridDragMode
{
public:
    // What the pane does around the switch: before a drag mode begins, once it began, once it ended.
    struct Steps {
        std::function<void()> beginning;
        std::function<void()> began;
        std::function<void()> ended;
    };

    BrowserGridDragMode(std::function<BrowserController *()> browser, Steps steps);
    ~BrowserGridDragMode();
    BrowserGridDragMode(const BrowserGridDragMode &) = delete;
    BrowserGridDragMode &operator=(const BrowserGridDragMode &) = delete;

    bool active() const { return active_; }
    void begin(const FilterPtr &filter);
    void end();
    // The pane takes on another browser (null: none); during a drag it offers the drag's targets.
    void browserChanged();

private:
    std::function<BrowserController *()> browser_;
    Steps steps_;
    bool active_ = false;
    BrowserElementPtr element_;
    QString column_;
    QList<NotificationCenter::ObserverId> observers_;
};
