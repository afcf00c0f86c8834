/*
 * A main window that turns Close, Close Tab and Escape either into a call on its delegate or into
 * its own close with a short opacity fade, and passes activation and full-screen changes on to the
 * delegate. closeEvent refuses every close that does not come from the fade and sends it through
 * performClose. closeWindow fades the window out, then sets fadeFinished_ around the one real
 * QMainWindow::close so that closeEvent lets that close through. Showing the window while it fades
 * calls the close off.
 */
#include "kit/AdvancedWindow.h"

#include "kit/AdvancedWindowKeyAwareView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QTimer>

AdvancedWindow::AdvancedWindow(QWidget *parent) : QMainWindow(parent) {}

AdvancedWindow::~AdvancedWindow() = default;

void AdvancedWindow::toggleFullScreen()
{
    if (!enableFullScreen_)
        return;
    if (isFullScreen(this))
        showNormal();
    else
        showFullScreen();
}

// With the override set, the window closes itself; otherwise the delegate handles the whole
// window's close, and with neither set nothing happens.
void AdvancedWindow::performClose()
{
    if (enableCloseTabOverride_)
        closeWindow();
    else if (delegate_)
        delegate_->closeAllTabs();
}

void AdvancedWindow::performCloseTab()
{
    if (enableCloseTabOverride_)
        performClose();
    else if (delegate_)
        delegate_->performCloseTab();
}

void AdvancedWindow::cancelOperation()
{
    if (enableCloseByCancel_)
        performClose();
}

void AdvancedWindow::callClosingDelegate()
{
    if (closingDelegate_)
        closingDelegate_->advancedWindowDidClose(this);
}

void AdvancedWindow::redrawKeyViews()
{
    redrawViewsRecursively(this, true);
}

// Children are told before their parent; redrawKeyViews passes true on activation and deactivation
// alike.
void AdvancedWindow::redrawViewsRecursively(QWidget *view, bool newState)
{
    if (qobject_cast<QAbstractItemView *>(view))
        return;
    for (QObject *child : view->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
            redrawViewsRecursively(widget, newState);
    }
    if (auto *aware = dynamic_cast<AdvancedWindowKeyAwareView *>(view))
        aware->windowKeyChanged(newState);
}

bool AdvancedWindow::isFullScreen(const QWidget *window)
{
    return window && window->window()->windowState().testFlag(Qt::WindowFullScreen);
}

// Three cases draw active: the top-level window is the active window of an active application; a
// window-modal window whose parent lies in it holds the focus, checked without the application
// state; or it is a tool window, in any state.
bool AdvancedWindow::windowShouldDrawAsActive(const QWidget *window)
{
    if (!window)
        return false;
    const QWidget *top = window->window();
    const bool applicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (applicationActive && top == QApplication::activeWindow())
        return true;
    // A sheet (window-modal dialog) that has the focus keeps its parent window in the active look.
    const QWidget *key = QApplication::activeWindow();
    if (key && key != top && key->parentWidget() && key->parentWidget()->window() == top &&
        key->windowModality() == Qt::WindowModal)
        return true;
    return top->windowType() == Qt::Tool;
}

bool AdvancedWindow::viewShouldDrawAsActive(const QWidget *view)
{
    return view && windowShouldDrawAsActive(view->window());
}

void AdvancedWindow::closeEvent(QCloseEvent *event)
{
    // fadeFinished_ is true only during the close call made when the fade ends, so only that close
    // is accepted.
    if (fadeFinished_) {
        fadeFinished_ = false;
        if (delegate_)
            delegate_->windowWillClose();
        event->accept();
        return;
    }
    // Any other close (the title bar's button, the window system) is Close: a tabbed window asks each
    // tab first and closes when all agreed.
    event->ignore();
    performClose();
}

void AdvancedWindow::closeWindow()
{
    // A second call while fading, or before the finished animation has been deleted, does nothing,
    // because fade_ is still set.
    if (fade_)
        return;
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    fade_->setDuration(100);
    fade_->setEndValue(0.0);
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        fade_->deleteLater();
        // The flag is set just for the real close so that closeEvent accepts it, and cleared
        // afterwards so that a later close goes through performClose again. Opacity comes back so
        // that a window shown again is opaque, and the closing delegate runs from the event loop
        // after close has returned.
        fadeFinished_ = true;
        QMainWindow::close();
        fadeFinished_ = false;
        setWindowOpacity(1.0);
        if (closingDelegate_)
            QTimer::singleShot(0, this, &AdvancedWindow::callClosingDelegate);
    });
    fade_->start();
}

// A window asked to show (a menu command bringing it back) during its fade wants to be seen: the close
// it was fading into is called off.
void AdvancedWindow::setVisible(bool visible)
{
    // A fade stopped partway may leave the window partly transparent, so opacity is reset;
    // clearing fade_ lets a later closeWindow fade again.
    if (visible && fade_) {
        fade_->stop();
        fade_->deleteLater();
        fade_.clear();
        setWindowOpacity(1.0);
    }
    QMainWindow::setVisible(visible);
}

void AdvancedWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        redrawKeyViews();
        if (delegate_) {
            if (isActiveWindow())
                delegate_->windowDidBecomeMain();
            else
                delegate_->windowDidResignMain();
        }
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const bool was = change->oldState().testFlag(Qt::WindowFullScreen);
        // Only a flip of the full-screen flag is reported, with the new state: going from normal
        // to full screen gives true, while maximizing gives no call.
        if (was != isFullScreen(this) && delegate_)
            delegate_->windowDidChangeFullScreen(!was);
    }
}

void AdvancedWindow::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape closes the window; with a modifier, or with cancel-closing off, the key
    // goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && enableCloseByCancel_) {
        cancelOperation();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
