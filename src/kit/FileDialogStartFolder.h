#pragma once

#include <QObject>

// Where the program's file dialogs start: the folder the user last chose in one, else the home
// folder, never the folder the program happened to be started from. Qt's dialogs remember the last
// folder themselves once one was accepted; until then a dialog about to open in the process's working
// folder opens in the home folder instead. Main thread.
class FileDialogStartFolder : public QObject
{
public:
    // Watches every file dialog of the application from now on.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool chosen_ = false;
};
