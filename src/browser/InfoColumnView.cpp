/*
 * Frames the info column: a light top strip, a scroll area with no horizontal scrolling, and a
 * bottom strip that can be hidden. All three are placed by hand on each resize. A notice goes to
 * sizeChangedNotification only when the size really changes.
 */
#include "browser/InfoColumnView.h"

#include "platform/NotificationCenter.h"

#include <QResizeEvent>
#include <QScrollArea>

namespace
{
// A plain widget filled with the given colour through its auto-filled window palette.
QWidget *strip(QWidget *parent, const QString &name, const QColor &colour)
{
    auto *view = new QWidget(parent);
    view->setObjectName(name);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
    return view;
}
} // namespace

InfoColumnView::InfoColumnView(QWidget *parent)
    : QWidget(parent), topBar_(strip(this, QStringLiteral("topBar"), QColor::fromRgbF(0.95, 0.95, 0.95))),
      scrollView_(new QScrollArea(this)),
      bottomBar_(strip(this, QStringLiteral("bottomBar"), QColor::fromRgbF(0.93, 0.93, 0.93)))
{
    setObjectName(QStringLiteral("InfoColumnView"));
    scrollView_->setObjectName(QStringLiteral("infoScrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    // Tab reaches the column to scroll it with the keys; a click leaves the keyboard where it is.
    scrollView_->setFocusPolicy(Qt::TabFocus);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document keeps the size the controller gives it instead of following the viewport.
    scrollView_->setWidgetResizable(false);
    setMinimumWidth(120);
}

void InfoColumnView::setBottomBarShown(bool shown)
{
    bottomBar_->setVisible(shown);
    layOut();
}

void InfoColumnView::layOut()
{
    // A hidden bottom bar takes no height, and the scroll area fills the rest without going
    // negative.
    const int bottom = bottomBar_->isVisibleTo(this) ? bottomBarHeight : 0;
    topBar_->setGeometry(0, 0, width(), topBarHeight);
    scrollView_->setGeometry(0, topBarHeight, width(), std::max(0, height() - topBarHeight - bottom));
    bottomBar_->setGeometry(0, height() - bottom, width(), bottom);
}

void InfoColumnView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
    // size_ holds the last size that was posted; an unchanged size is laid out again but not
    // posted.
    if (event->size() == size_)
        return;
    size_ = event->size();
    NotificationCenter::defaultCenter().postNotification(sizeChangedNotification, this);
}
