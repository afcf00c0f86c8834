/*
 * Lays out, paints and drives a strip of Tab widgets for the documents that a TabbarDelegate
 * lists, and turns clicks, menu picks and tab requests into delegate calls. reEvaluateTabs resizes
 * the Tab list to the delegate's count and places each tab using the static width arithmetic,
 * which hit testing reuses. A drag of the active tab runs beginTabDrag, then runTabDrag (a
 * blocking QDrag while a timer moves a floating TabDragWindow), then endTabDrag, which asks the
 * delegate to reorder the tab, hand it to another bar or give it its own window. Bars share a
 * process-wide pointer to the bar whose tab is dragging; a receiving bar keeps it in dragSource_
 * and writes its hover slot back into the source's foreignTabHoverLocation_. Items of one
 * registered external type can also be dropped, and the tab under the pointer decides whether it
 * takes them.
 */
#include "tabs/Tabbar.h"

#include "kit/AdvancedWindow.h"
#include "kit/ColorBox.h"
#include "kit/CommandRouter.h"
#include "kit/LabelImages.h"
#include "kit/TabDragWindow.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "tabs/MenuTitle.h"
#include "tabs/Tab.h"
#include "tabs/TabbarDelegate.h"
#include "tabs/TabsLog.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <cmath>

const QString Tabbar::tabDragType = QStringLiteral("com.ostrel.apps.vorn.tab");

namespace
{

// The bar of this process whose tab is being dragged: only its tabs are taken as tab drops.
QPointer<Tabbar> &draggingTabbar()
{
    // A QPointer, so a destroyed bar reads as null; the destructor and endTabDrag also clear it.
    static QPointer<Tabbar> bar;
    return bar;
}

} // namespace

Tabbar::Tabbar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    setAcceptDrops(true);
    allTabs_.reserve(10);
    // The add button starts with no parent and is adopted by the first layout pass. Its width is
    // the reserve that the width arithmetic keeps free at the bar's right.
    addTabTab_ = new Tab(QRect(0, 0, addButtonReserve, barHeight));
    addTabTab_->setTitle(QString());
    addTabTab_->setDelegate(this);
    addTabTab_->setAddTabTab(true);
}

Tabbar::~Tabbar()
{
    // Before any layout pass has run, no widget owns the add button, so it is deleted here; once
    // it has a parent, QWidget deletes it with the bar.
    if (!addTabTab_->parent())
        delete addTabTab_;
    if (draggingTabbar() == this)
        draggingTabbar() = nullptr;
}

// --- Layout arithmetic ----------------------------------------------------------------------------

int Tabbar::tabWidthFor(int index, int tabViews, bool foreignSlot, int barWidth, bool collapseSingle)
{
    // n counts the hovering foreign tab's slot, so the gap it opens squeezes the other tabs.
    const int n = tabViews + (foreignSlot ? 1 : 0);
    const int available = barWidth - addButtonReserve;
    if (n <= 0)
        return fullTabWidth;
    int width = fullTabWidth;
    // Example: a bar 1000 wide leaves 968 available. Three tabs need 1152 > 968, so each gets
    // 968/3 = 322, and index 2 gets 968 - 644 = 324, which takes the remainder.
    if (fullTabWidth * n > available) {
        width = available / n;
        if (index == tabViews - 1)
            width = available - width * (n - 1);
    }
    // Below 128 per tab the bar overflows. Example: 968 available and 10 tabs give 96.8, so shown
    // = 952/128 = 7 and width = 952/7 = 136; index 6 gets 968 - 816 = 152, which includes the
    // overflow reserve, and indexes 7 to 9 get 0.
    if (double(available) / n < minimumTabWidth) {
        const int shown = (available - overflowReserve) / minimumTabWidth;
        // Too narrow for a single tab: every tab gets no width and is hidden.
        if (shown <= 0 || shown <= index)
            return 0;
        width = (available - overflowReserve) / shown;
        if (index == shown - 1)
            width = available - width * index;
    }
    if (collapseSingle && n == 1)
        width = std::min(width, int(minimumTabWidth));
    // The max clamps the negative widths that a bar narrower than the add button's reserve would
    // produce.
    return std::max(width, 0);
}

int Tabbar::visibleTabCountFor(int tabViews, int barWidth)
{
    if (tabViews <= 0)
        return 0;
    const int available = barWidth - addButtonReserve;
    // Uses the same overflow test as tabWidthFor, so the count matches the tabs that get a nonzero
    // width. The clamp caps it at the tab count: 3 tabs in 968 give 968/128 = 7, clamped to 3.
    const int room = double(available) / tabViews < minimumTabWidth ? available - overflowReserve : available;
    return std::clamp(room / minimumTabWidth, 0, tabViews);
}

int Tabbar::addTabOriginFor(int tabViews, int barWidth, bool collapseSingle)
{
    const int available = barWidth - addButtonReserve;
    // The button follows full-width tabs, or else sits at the start of the reserved strip: 3 tabs
    // in 968 need 1152, so it goes at 968. The max keeps it on the bar when the bar is narrower
    // than the reserve.
    const int origin =
        tabViews * fullTabWidth <= available ? tabViews * fullTabWidth : std::max(available, 0);
    // Matches tabWidthFor's cap for a lone collapsed tab, so the button touches that tab.
    return collapseSingle && tabViews == 1 ? std::min(origin, int(minimumTabWidth)) : origin;
}

int Tabbar::tabWidth(int index) const
{
    // The foreign slot and the collapse setting come from the bar's current state, so callers
    // measure what was last laid out.
    return tabWidthFor(index, int(allTabs_.size()), receivingForeignDrag_, width(), collapseSingleTab_);
}

int Tabbar::visibleTabCount() const
{
    return visibleTabCountFor(int(allTabs_.size()), width());
}

int Tabbar::addTabOrigin() const
{
    return addTabOriginFor(int(allTabs_.size()), width(), collapseSingleTab_);
}

int Tabbar::moreTabsOrigin() const
{
    return width() - 48;
}

// --- Layout pass ----------------------------------------------------------------------------------

void Tabbar::reEvaluateTabs()
{
    if (!delegate_)
        return;
    // Counted for the tabs the bar is about to show, not the views it still has: a tab inserted before
    // the active one must not make it look hidden.
    const int visible = visibleTabCountFor(delegate_->numberOfTabs(), width());
    const int active = delegate_->activeTab();
    // Only moves when at least two tabs fit; with one, the active tab may stay among the hidden
    // ones.
    if (visible >= 2 && active >= visible)
        delegate_->moveTabFrom(active, visible - 1); // the active tab is always shown
    reEvaluateTabs(false);
}

void Tabbar::reEvaluateTabs(bool animate)
{
    collapseSingleTab_ = UserDefaults::standard().boolForKey(PreferenceKey::collapseSingleTab);
    // Each tab's animate flag is cleared for the whole pass and set again at its end.
    for (Tab *tab : std::as_const(allTabs_))
        tab->setAnimate(false);
    const int wanted = delegate_ ? delegate_->numberOfTabs() : 0;
    const bool countChanged = wanted != allTabs_.size();
    // Views are removed from the front. Every remaining view gets its content again by index
    // below, so which view object goes does not matter.
    while (allTabs_.size() > wanted)
        delete allTabs_.takeFirst();
    while (allTabs_.size() < wanted) {
        // This frame is only initial; the loop below sets every tab's frame.
        auto *tab = new Tab(QRect(0, 1, tabWidth(), 22), this);
        tab->setDelegate(this);
        tab->setClosable(true);
        tab->registerForExternalDragType(externalDragType_);
        tab->show();
        allTabs_.append(tab);
    }
    // No tab is marked active while a foreign tab hovers here. The loop calls delegate_ without a
    // check, which holds because with no delegate wanted is 0 and allTabs_ is empty.
    const int active = receivingForeignDrag_ || !delegate_ ? -1 : delegate_->activeTab();
    const bool dragging = currentDragWindow_ != nullptr;
    // Frames jump into place, without a slide, on an unanimated pass or when tabs were added or
    // removed.
    const bool direct = !animate || countChanged;
    // Every tab is placed at a multiple of this stride, which is tab 0's width; only the last
    // one's width differs.
    const int common = tabWidth();
    for (int i = 0; i < allTabs_.size(); ++i) {
        Tab *tab = allTabs_.at(i);
        tab->setHideLeftBorder(i == 0);
        tab->setTitle(delegate_->titleForTab(i));
        tab->setToolTip(delegate_->toolTipForTab(i));
        tab->setLabel(delegate_->labelForTab(i));
        tab->setHasAlert(delegate_->isAlertForTab(i));
        tab->setHasSuccess(delegate_->isSuccessForTab(i));
        tab->setIsBusy(delegate_->isBusyForTab(i));
        int slot = i;
        if (dragging || receivingForeignDrag_) {
            const int taken = dragging && i >= currentDragDraggingTabNo_ ? 1 : 0;
            // The dragged tab's own slot is removed and a gap opens at hoveringPosition_. Example:
            // dragging tab 1 with the hover at 3, tab 2 goes to slot 1, tab 3 to slot 2 and tab 4
            // to slot 4, so slot 3 stays empty.
            slot = i - taken + (hoveringPosition_ != noHover && hoveringPosition_ <= i - taken ? 1 : 0);
        }
        const int width = tabWidth(i);
        const bool beingDragged = dragging && i == currentDragDraggingTabNo_;
        if (!beingDragged) {
            // Each frame is one pixel wider than its share, so it overlaps the next tab's left
            // edge.
            const QRect frame(int(std::floor(double(common) * slot)), 0, width + 1, barHeight);
            if (direct) {
                tab->setFrame(frame);
            } else {
                // The animation is a child of the tab and deletes itself when stopped. The dragged
                // tab gets no frame here, so the position that endTabDrag gives it stays until the
                // next pass.
                auto *slide = new QPropertyAnimation(tab, "geometry", tab);
                slide->setDuration(150);
                slide->setEndValue(frame);
                slide->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
        tab->setActiveTab(i == active);
        tab->setCurrentlyBeingDragged(beingDragged);
        tab->setExtensionTab(false);
        // Tabs with no width (the overflowed ones) are hidden.
        tab->setVisible(width != 0);
        tab->update();
    }
    const int visible = visibleTabCount();
    // When some tabs are hidden, the last shown tab becomes the extension tab; beginTabDrag
    // refuses to drag it.
    if (allTabs_.size() != visible && visible >= 1)
        allTabs_.at(visible - 1)->setExtensionTab(true);
    addTabTab_->move(addTabOrigin(), 0);
    if (!addTabTab_->parent()) {
        // The first pass adopts the add button, and from then on the widget tree owns it (see the
        // destructor).
        addTabTab_->setParent(this);
        addTabTab_->registerForExternalDragType(externalDragType_);
    }
    addTabTab_->setVisible(!receivingForeignDrag_);
    addTabTab_->lower(); // tabs overlap it
    for (int i = 0; i < allTabs_.size(); ++i)
        allTabs_.at(i)->setActivationKey(i + 1);
    addTabTab_->setActivationKey(-2);
    // The right border is dropped only when the button sits flush with the bar's right edge.
    addTabTab_->setHideRightBorder(addTabTab_->x() + addTabTab_->width() == width());
    for (Tab *tab : std::as_const(allTabs_))
        tab->setAnimate(true);
    update();
}

void Tabbar::reEvaluateTab(int index)
{
    // Refreshes one tab's content only, leaving its frame alone; an index out of range is ignored.
    if (!delegate_ || index < 0 || index >= allTabs_.size())
        return;
    Tab *tab = allTabs_.at(index);
    tab->setTitle(delegate_->titleForTab(index));
    tab->setToolTip(delegate_->toolTipForTab(index));
    tab->setLabel(delegate_->labelForTab(index));
    tab->setHasAlert(delegate_->isAlertForTab(index));
    tab->setHasSuccess(delegate_->isSuccessForTab(index));
    tab->setIsBusy(delegate_->isBusyForTab(index));
}

void Tabbar::fullScreenStateUpdate()
{
    // The bar stays in the window's own layout in full screen: only its look may change.
    AdvancedWindow::redrawViewsRecursively(this, true);
}

void Tabbar::registerForExternalDragType(const QString &type)
{
    // Stored so that tabs created by later layout passes register for the same type.
    externalDragType_ = type;
    addTabTab_->registerForExternalDragType(type);
    for (Tab *tab : std::as_const(allTabs_))
        tab->registerForExternalDragType(type);
}

void Tabbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize lays the tabs out again without animation.
    reEvaluateTabs(false);
}

void Tabbar::windowKeyChanged(bool)
{
    update();
}

void Tabbar::paintEvent(QPaintEvent *event)
{
    const Colors &colors = ColorBox::colors().forView(this);
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.fillRect(rect(), colors.tabBarColor());
    painter.setPen(QPen(colors.tabBorder, 1));
    // The top and bottom 1-pixel lines sit at half-pixel coordinates so they fall on whole pixel
    // rows.
    painter.drawLine(QPointF(0.5, 0.5), QPointF(width() - 0.5, 0.5));
    painter.drawLine(QPointF(0.5, height() - 0.5), QPointF(width() - 0.5, height() - 0.5));
}

QPixmap Tabbar::imageForLabel(unsigned label)
{
    return LabelImages::swatchForLabel(label);
}

// --- Clicks and menus -----------------------------------------------------------------------------

int Tabbar::indexAt(int x) const
{
    const int common = tabWidth();
    // Hit testing assumes the common stride. Example: a stride of 322 at x = 700 gives index 2. It
    // returns -1 when tabs have no width.
    return common > 0 ? x / common : -1;
}

int Tabbar::tabIndex(Tab *tab) const
{
    return int(allTabs_.indexOf(tab));
}

void Tabbar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !delegate_) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = event->position().toPoint().x();
    const int index = indexAt(x);
    // Only a shown tab that the delegate still lists is activated; the press is recorded
    // regardless, for a drag.
    if (x >= 0 && index >= 0 && index < visibleTabCount() && index < delegate_->numberOfTabs())
        delegate_->activateTab(index);
    pressPosition_ = event->position().toPoint();
    pressed_ = true;
}

void Tabbar::mouseMoveEvent(QMouseEvent *event)
{
    // A drag begins only once the pointer has moved startDragDistance from the press, with the
    // button still held and no drag running.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || currentDragWindow_ ||
        (event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Clearing the flag first means one press makes at most one drag attempt.
    pressed_ = false;
    // runTabDrag blocks until the drag ends.
    if (beginTabDrag(pressPosition_, event->position().toPoint()))
        runTabDrag();
}

QMenu *Tabbar::extendedTabsMenu()
{
    // The menu has no parent, so whoever receives it must delete it; it lists the hidden indexes
    // from visibleTabCount() to the end.
    auto *menu = new QMenu(QStringLiteral("TabMenu"));
    if (!delegate_)
        return menu;
    const int active = delegate_->activeTab();
    for (int index = visibleTabCount(); index < allTabs_.size(); ++index) {
        QAction *item = menu->addAction(menuTitleForName(delegate_->titleForTab(index)));
        if (const unsigned label = delegate_->labelForTab(index))
            item->setIcon(imageForLabel(label));
        item->setCheckable(true);
        item->setChecked(index == active);
        connect(item, &QAction::triggered, this, [this, index] {
            if (delegate_) {
                delegate_->activateTab(index);
                // After activation, the layout pass moves the chosen tab into the shown range (see
                // reEvaluateTabs()).
                reEvaluateTabs();
            }
        });
    }
    return menu;
}

void Tabbar::tabWantsToShowExtendedTabsWithEvent(const QPoint &globalPosition)
{
    QMenu *menu = extendedTabsMenu();
    // popup() does not block, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void Tabbar::tabWantsToClose(Tab *tab)
{
    // The add button, and any tab not in the list, give index -1 and are ignored.
    if (delegate_ && tabIndex(tab) >= 0)
        delegate_->closeTab(tabIndex(tab));
}

void Tabbar::tabWantsToActivate(Tab *tab)
{
    if (delegate_ && tabIndex(tab) >= 0)
        delegate_->activateTab(tabIndex(tab));
}

void Tabbar::tabWantsToAddTab()
{
    CommandRouter::shared().sendAction("newTabFromBar:", this, nullptr, window());
}

void Tabbar::tabMightReceiveDrop(Tab *)
{
    if (delegate_)
        delegate_->tabBarMightReceiveDrop(this);
}

void Tabbar::tabReceivedExternalDrop(const QString &type, const QByteArray &data)
{
    if (delegate_)
        delegate_->tabBarReceivedExternalDrop(type, data);
}

QMenu *Tabbar::tabWantsContextMenu(Tab *tab)
{
    // The add button gets no context menu.
    return delegate_ && tabIndex(tab) >= 0 ? delegate_->tabWantsContextMenu(tabIndex(tab)) : nullptr;
}

// --- Tab dragging -----------------------------------------------------------------------------------

bool Tabbar::beginTabDrag(const QPoint &pressPosition, const QPoint &pointerPosition)
{
    if (currentDragWindow_ || !delegate_)
        return false;
    const int common = tabWidth();
    const int index = indexAt(pressPosition.x());
    const int visible = visibleTabCount();
    const bool overflowing = visible != allTabs_.size();
    // Only the active tab moves, and never the one holding the overflow button.
    if (index < 0 || index != delegate_->activeTab() || index >= visible ||
        (overflowing && index >= visible - 1) || index >= delegate_->numberOfTabs())
        return false;
    Tab *tab = allTabs_.at(index);
    // Grabbed from the bar, so the picture includes the bar behind the tab.
    const QPixmap tabPicture = grab(tab->geometry()); // the tab with the bar behind it
    tab->setHideLeftBorder(false);
    tab->setHideRightBorder(false);
    tab->setCurrentlyBeingDragged(true);
    reEvaluateTabs(false);

    // The floating window starts exactly over the tab, in global coordinates.
    currentDragWindow_ = std::make_unique<TabDragWindow>(QRect(mapToGlobal(tab->pos()), tab->size()));
    currentDragWindow_->setTabImage(tabPicture, tabPicture.size(), 1.0);
    const QPixmap windowPicture = window()->grab();
    // The window's picture is scaled to the stride, keeping its aspect: a 1200×800 window with
    // stride 322 gives 322×214.
    const int pictureHeight =
        windowPicture.width() > 0 ? common * windowPicture.height() / windowPicture.width() : common;
    currentDragWindow_->setImage(windowPicture, QSize(common, pictureHeight), 0.5);
    currentDragWindow_->setSnappingTabBar(this);
    // A drag that left the bar before it started gets no exit from the bar: it starts free, and the
    // bar takes the tab again when the pointer comes back over it.
    if (!rect().contains(pointerPosition))
        currentDragWindow_->setSnappingTabBar(nullptr);
    currentDragWindow_->orderFront();

    currentDragDraggingTabNo_ = index;
    hoveringPosition_ = index;
    // Where inside the tab the press landed: x = 700 with stride 322 gives 56, so the pointer
    // keeps holding the same spot.
    currentDraggingTabXDelta_ = std::fmod(float(pressPosition.x()), float(common));
    // From here on, dragEnterEvent in any bar of the process accepts this drag.
    draggingTabbar() = this;
    // Now that a drag window exists, this pass opens the gap at the tab's own slot.
    reEvaluateTabs(true);
    return true;
}

void Tabbar::followPointer()
{
    if (currentDragWindow_)
        currentDragWindow_->setOrigin(QCursor::pos() - QPoint(int(currentDraggingTabXDelta_), barHeight / 2));
}

void Tabbar::runTabDrag()
{
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(tabDragType, QByteArrayLiteral("Tab"));
    drag->setMimeData(data);
    if (QGuiApplication::platformName().startsWith("wayland")) {
        // Floating windows cannot be placed there: the picture travels as the drag's own.
        drag->setPixmap(grab(allTabs_.at(currentDragDraggingTabNo_)->geometry()));
        drag->setHotSpot(QPoint(int(currentDraggingTabXDelta_), barHeight / 2));
    }
    // A timer on the stack works because exec() runs a nested event loop until the drag finishes.
    QTimer follow;
    connect(&follow, &QTimer::timeout, this, &Tabbar::followPointer);
    follow.start(16);
    followPointer();
    // The drop result is not used: endTabDrag decides from the floating window's snapping bar.
    drag->exec(Qt::MoveAction);
    follow.stop();
    endTabDrag();
}

void Tabbar::updateHoveringTabNo(int position)
{
    // Avoids a layout pass while the slot under the pointer stays the same.
    if (position == hoveringPosition_)
        return;
    hoveringPosition_ = position;
    reEvaluateTabs(true);
}

void Tabbar::endTabDrag()
{
    qCDebug(lcTabs, "tab drag ended");
    if (currentDragWindow_) {
        const int dragged = currentDragDraggingTabNo_;
        // The delegate's tabs may have changed during the drag, so the index is checked before
        // use.
        if (dragged < allTabs_.size()) {
            Tab *tab = allTabs_.at(dragged);
            // The tab is placed where it was let go, so the animated pass at the end slides it
            // from there.
            tab->move(mapFromGlobal(currentDragWindow_->pos())); // slides from where it was let go
        }
        // The snapping bar is set by dragEnterEvent of the bar under the pointer and cleared by
        // its dragLeaveEvent.
        auto *target = qobject_cast<Tabbar *>(currentDragWindow_->snappingTabBar());
        if (target && target != this) {
            delegate_->tabShouldBeDroppedToForeignTabBar(target, foreignTabHoverLocation_, dragged, this);
        } else if (target == this) {
            const int count = delegate_->numberOfTabs();
            // A missing or too large hover means the end: 4 tabs and hover 6 give 3.
            int hover =
                hoveringPosition_ >= count || hoveringPosition_ == noHover ? count - 1 : hoveringPosition_;
            if (hover != dragged && hover >= 0) {
                delegate_->moveTabFrom(dragged, hover);
                // The views are reordered like the delegate's tabs, so the dragged view slides to
                // its new place.
                allTabs_.move(dragged, hover);
                // Raised so that it is drawn above the tabs it slides over.
                allTabs_.at(hover)->raise();
            }
        } else if (delegate_) {
            // Released over no bar.
            delegate_->tabShouldBeMovedToOwnWindow(dragged);
        }
        currentDragWindow_.reset();
        if (dragged < allTabs_.size())
            allTabs_.at(dragged)->setCurrentlyBeingDragged(false);
    }
    if (draggingTabbar() == this)
        draggingTabbar() = nullptr;
    hoveringPosition_ = noHover;
    reEvaluateTabs(true);
}

void Tabbar::dragEnterEvent(QDragEnterEvent *event)
{
    // The delegate hears of every drag entering the bar, whatever its type.
    if (delegate_)
        delegate_->tabBarMightReceiveDrop(this);
    Tabbar *source = draggingTabbar();
    if (event->mimeData()->hasFormat(tabDragType)) {
        // Only a tab of this process's own bars: the drag names no tab, its source does.
        if (!source || !source->currentDragWindow_) {
            event->ignore();
            return;
        }
        dragSource_ = source;
        // This bar becomes the drag's target for endTabDrag.
        source->currentDragWindow_->setSnappingTabBar(this);
        if (source != this) {
            receivingForeignDrag_ = true;
            addTabTab_->hide();
            // The width is measured after the foreign slot has been opened, so the floating tab
            // shrinks to the stride it will have here.
            source->currentDragWindow_->setSuggestedWidth(float(tabWidth()));
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (!externalDragType_.isEmpty() && event->mimeData()->hasFormat(externalDragType_)) {
        externalDragTab_ = nullptr;
        externalDragMoved(event);
        // Taken, or no moves would follow: each move tells whether the item may be dropped there.
        event->accept();
        return;
    }
    event->ignore();
}

Tab *Tabbar::tabAt(const QPoint &position) const
{
    // Walks up from the deepest child under the point to its Tab, stopping at the bar.
    for (QWidget *widget = childAt(position); widget && widget != this; widget = widget->parentWidget()) {
        if (auto *tab = qobject_cast<Tab *>(widget))
            return tab;
    }
    return nullptr;
}

void Tabbar::externalDragMoved(QDragMoveEvent *event)
{
    Tab *tab = tabAt(event->position().toPoint());
    // The tab is asked once on entering it, and its answer is cached until the pointer reaches
    // another tab.
    if (tab != externalDragTab_) {
        externalDragTab_ = tab;
        externalDragTabTakes_ = tab && tab->externalDragEntered(event->mimeData());
    }
    // Over a tab that refuses, the drop is refused; over bare bar space it is accepted, and
    // dropEvent hands the item to the delegate.
    if (tab && !externalDragTabTakes_) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void Tabbar::dragMoveEvent(QDragMoveEvent *event)
{
    Tabbar *source = dragSource_;
    if (!event->mimeData()->hasFormat(tabDragType)) {
        if (!externalDragType_.isEmpty() && event->mimeData()->hasFormat(externalDragType_))
            externalDragMoved(event);
        else
            event->ignore();
        return;
    }
    if (!source) {
        event->ignore();
        return;
    }
    const int common = tabWidth();
    const double x = event->position().x();
    // Rounds the dragged tab's left edge to the nearest slot. Example: stride 322, offset 56, x =
    // 600 gives (161 + 600 - 56)/322 = 2.
    int position = common > 0 ? int((common / 2 + x - source->currentDraggingTabXDelta_) / common) : 0;
    position = std::max(position, 0);
    if (source != this) {
        // A foreign bar clamps the position to one past its last tab and reports it to the source.
        // On its own bar, endTabDrag clamps it.
        position = std::min(position, int(allTabs_.size()));
        source->foreignTabHoverLocation_ = position;
    }
    updateHoveringTabNo(position);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void Tabbar::dragLeaveEvent(QDragLeaveEvent *)
{
    externalDragTab_ = nullptr;
    Tabbar *source = dragSource_;
    // External drags only reset the tab under them.
    if (!source)
        return;
    receivingForeignDrag_ = false;
    if (source->currentDragWindow_)
        source->currentDragWindow_->setSnappingTabBar(nullptr);
    dragSource_ = nullptr;
    addTabTab_->show();
    updateHoveringTabNo(noHover);
    // A pass runs even if the hover was already cleared, so the dropped foreign slot and the add
    // button are laid out again.
    reEvaluateTabs(true);
}

void Tabbar::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasFormat(tabDragType)) {
        Tabbar *source = dragSource_;
        if (!source) {
            event->ignore();
            return;
        }
        if (source != this) {
            receivingForeignDrag_ = false;
            addTabTab_->show();
        }
        dragSource_ = nullptr;
        event->setDropAction(Qt::MoveAction);
        event->accept(); // the source moves the tab when its drag ends
        return;
    }
    externalDragTab_ = nullptr;
    if (externalDragType_.isEmpty() || !event->mimeData()->hasFormat(externalDragType_)) {
        event->ignore();
        return;
    }
    // Over a tab, that tab takes the drop or refuses it.
    if (Tab *tab = tabAt(event->position().toPoint())) {
        event->setAccepted(tab->externalDrop(event->mimeData()));
        return;
    }
    if (delegate_) {
        // Elsewhere on the bar, the raw bytes go to the delegate.
        delegate_->tabBarReceivedExternalDrop(externalDragType_, event->mimeData()->data(externalDragType_));
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}
