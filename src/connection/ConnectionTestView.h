#pragma once

#include "connection/ConnectionTest.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The connection chooser's test view: runs one connection test at a time and shows it going on and
// then its outcome, with a button that cancels it or, once it is done, goes on. A test replaced by a
// newer one, or cancelled, keeps its own root and its result no longer reaches the view. Main thread
// only.
class ConnectionTestView : public QObject
{
public:
    // onContinue: the button (Cancel while testing, Continue after).
    explicit ConnectionTestView(std::function<void()> onContinue, QObject *parent = nullptr);

    // Unparented: its owner puts it in its layout.
    QWidget *view() const { return view_; }
    // Gives up the test still running, if any, and starts one against the target.
    void start(const ConnectionTest::Target &target);
    // Gives up the test if it is still running.
    void stop();

    QLabel *title() const { return title_; }
    QLabel *resultView() const { return resultView_; }
    QProgressBar *progress() const { return progress_; }
    QPushButton *continueButton() const { return continueButton_; }

private:
    void completed(const QString &resultText);
    void abandon();

    QPointer<ConnectionTest> test_;
    QWidget *view_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *resultView_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QPushButton *continueButton_ = nullptr;
};
