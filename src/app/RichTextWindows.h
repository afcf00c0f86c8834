#pragma once

#include "kit/AdvancedWindow.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

// Windows that show one of the program's rich-text resources (release notes, acknowledgements),
// each titled in words. They are kept for the rest of the run. A question that takes the keyboard from
// one (a sheet on a document window, which the window manager raises together with that window) gives
// it back once it is answered: the window opened for the user to read comes to the front again. Main
// thread.
class RichTextWindows : public QObject
{
public:
    // The resource ":/app/<name>.html" in a new window, centred on the primary screen and in front.
    AdvancedWindow *open(const QString &name, const QString &title);
    // The latest one opened, while it lives.
    AdvancedWindow *latest() const { return latest_; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<AdvancedWindow> latest_;
    // The question that took the keyboard from one of the windows, and that window.
    QPointer<QWidget> question_;
    QPointer<AdvancedWindow> covered_;
    // Last: the windows go first, while what their events reach is still whole.
    std::vector<std::unique_ptr<AdvancedWindow>> windows_;
};
