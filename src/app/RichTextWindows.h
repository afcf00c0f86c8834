#pragma once

#include "kit/AdvancedWindow.h"

#include <QPointer>

#include <memory>
#include <vector>

// Windows that show one of the program's rich-text resources (release notes, acknowledgements),
// each titled in words. They are kept for the rest of the run. Main thread.
class RichTextWindows
{
public:
    // The resource ":/app/<name>.html" in a new window, centred on the primary screen and in front.
    AdvancedWindow *open(const QString &name, const QString &title);
    // The latest one opened, while it lives.
    AdvancedWindow *latest() const { return latest_; }

private:
    std::vector<std::unique_ptr<AdvancedWindow>> windows_;
    QPointer<AdvancedWindow> latest_;
};
