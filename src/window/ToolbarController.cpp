/*
 * Builds the items of a document window's toolbar and hands them to the toolbar on request. The
 * constructor makes thirteen shared buttons, eleven plain ones and two history buttons with menus,
 * keyed by identifier. toolbarWithFeatures creates the FeaturedToolbar once, with this controller
 * as its delegate, or updates its feature bits. The toolbar then takes its identifier order from
 * defaultItemIdentifiers and each item from itemForItemIdentifier. The trash, adjustable-right and
 * view-group items are built anew on each request, and only the latest is kept, so
 * setRecycleBinFull and the pane buttons act on the last ones made.
 */
#include "window/ToolbarController.h"

#include "kit/CommandRouter.h"
#include "window/FeaturedToolbar.h"
#include "window/ToolbarItemAdjustableLayout.h"
#include "window/ToolbarItemWithMenu.h"
#include "window/ToolbarItemWithMenu_button.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace
{

// A 16 x 16 window outline with the pane of one side filled: the pane buttons' pictures.
QIcon paneImage(Qt::Edge side)
{
    // Drawn at 32 x 32 and shown at 16 x 16, so every length here is twice its displayed size. The
    // frame spans x 3 to 29 and y 5 to 27, and each filled pane shares three of its edges: the
    // bottom pane starts at 19 and ends at 19 + 8 = 27, and the right pane starts at 20 and ends
    // at 20 + 9 = 29.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    const QRect frame(3, 5, 26, 22);
    p.drawRoundedRect(frame, 3, 3);
    QRect pane;
    switch (side) {
    case Qt::TopEdge:
        pane = QRect(3, 5, 26, 8);
        break;
    case Qt::LeftEdge:
        pane = QRect(3, 5, 9, 22);
        break;
    case Qt::BottomEdge:
        pane = QRect(3, 19, 26, 8);
        break;
    case Qt::RightEdge:
        pane = QRect(20, 5, 9, 22);
        break;
    }
    p.fillRect(pane, Qt::black);
    QIcon icon(pixmap);
    // Marking the icon as a mask lets the platform recolour the black shape, for example for a
    // dark appearance or a checked button.
    icon.setIsMask(true);
    return icon;
}

// A text glyph drawn 36 px bold on a 48 x 48 canvas, which itemButton shows at 24 x 24.
QIcon glyphImage(const QString &glyph)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QApplication::font();
    font.setPixelSize(36);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

QIcon standardImage(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

// The full bin is the style's trash icon with a red dot in the top-right corner, spanning x 20 to
// 30 and y 2 to 12 of the 32 px picture. The empty bin is the plain style icon.
QIcon binImage(bool full)
{
    QPixmap pixmap = standardImage(QStyle::SP_TrashIcon).pixmap(32, 32);
    if (full) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xd0, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(20, 2, 11, 11));
    }
    return QIcon(pixmap);
}

QToolButton *itemButton(const QString &label, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setText(label);
    // The toolbar is for the pointer and the menus' keys; Tab goes from pane to pane.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The thirteen items every toolbar of this controller shares; they are handed out as the same
// objects each time the toolbar asks for them.
struct ToolbarController::DefaultItems {
    QHash<QString, ToolbarItem *> byIdentifier;
};

ToolbarController::ToolbarController(QObject *parent)
    : QObject(parent), items_(std::make_unique<DefaultItems>())
{
    // Labels are marked with QT_TRANSLATE_NOOP in the "toolbar" context so translation tools
    // collect them, and they are translated at run time in that same context.
    struct ItemLook {
        const char *identifier;
        const char *label;
        const char *action;
        QIcon icon;
    };
    const ItemLook plain[] = {
        {"commitItem", QT_TRANSLATE_NOOP("toolbar", "Commit"),
         "commit:", standardImage(QStyle::SP_DialogApplyButton)},
        {"rollbackItem", QT_TRANSLATE_NOOP("toolbar", "Rollback"),
         "rollback:", standardImage(QStyle::SP_DialogResetButton)},
        {"compileItem", QT_TRANSLATE_NOOP("toolbar", "Compile"), "compile:", glyphImage("{ }")},
        {"analyseItem", QT_TRANSLATE_NOOP("toolbar", "Analyse"),
         "analyseSql:", standardImage(QStyle::SP_FileDialogContentsView)},
        {"executeItem", QT_TRANSLATE_NOOP("toolbar", "Execute"),
         "executeSql:", standardImage(QStyle::SP_MediaPlay)},
        {"cancelItem", QT_TRANSLATE_NOOP("toolbar", "Cancel"),
         "cancelExecution:", standardImage(QStyle::SP_MediaStop)},
        {"refreshItem", QT_TRANSLATE_NOOP("toolbar", "Refresh"),
         "refresh:", standardImage(QStyle::SP_BrowserReload)},
        {"addItem", QT_TRANSLATE_NOOP("toolbar", "Add"), "addRow:", glyphImage("+")},
        {"removeItem", QT_TRANSLATE_NOOP("toolbar", "Remove"), "deleteRow:", glyphImage("\u2212")},
        {"filterItem", QT_TRANSLATE_NOOP("toolbar", "Filter"), "filter:", glyphImage("\u2261")},
        {"sortItem", QT_TRANSLATE_NOOP("toolbar", "Sort"), "sort:", glyphImage("\u21c5")},
    };
    for (const ItemLook &look : plain) {
        const QString label = QApplication::translate("toolbar", look.label);
        // The item is parented to the controller, so these shared items live as long as the
        // controller and are not tied to one toolbar.
        auto *item = new ToolbarItem(look.identifier, itemButton(label, look.icon), this);
        item->setLabel(label);
        item->setItemAction(look.action);
        items_->byIdentifier.insert(look.identifier, item);
    }
    const ItemLook history[] = {
        {"previousItem", QT_TRANSLATE_NOOP("toolbar", "Back"),
         "navigateBack:", standardImage(QStyle::SP_ArrowBack)},
        {"nextItem", QT_TRANSLATE_NOOP("toolbar", "Forward"),
         "navigateForward:", standardImage(QStyle::SP_ArrowForward)},
    };
    for (const ItemLook &look : history) {
        // History buttons carry their action on the button as well as on the item, and they are
        // not built by itemButton, so they show no text label.
        auto *button = new ToolbarItemWithMenu_button;
        button->setIcon(look.icon);
        button->setIconSize(QSize(24, 24));
        button->setAction(look.action);
        auto *item = new ToolbarItemWithMenu(look.identifier, button, this);
        item->setLabel(QApplication::translate("toolbar", look.label));
        item->setItemAction(look.action);
        items_->byIdentifier.insert(look.identifier, item);
    }
}

ToolbarController::~ToolbarController()
{
    // The toolbar belongs to its window; it must not ask a dead delegate for items.
    if (toolbar_)
        toolbar_->setDelegate(nullptr);
}

FeaturedToolbar *ToolbarController::toolbarWithFeatures(qint64 features)
{
    // Only the first call creates the toolbar and loads its default items; later calls pass the
    // new feature bits to the existing toolbar.
    if (!toolbar_) {
        toolbar_ = new FeaturedToolbar(features);
        toolbar_->setDelegate(this);
        toolbar_->loadDefaultItems();
    } else {
        toolbar_->updateFeatures(features);
    }
    return toolbar_;
}

QStringList ToolbarController::allowedItemIdentifiers(FeaturedToolbar *toolbar)
{
    // The allowed set equals the default set, so customising can only rearrange or remove these
    // items.
    return defaultItemIdentifiers(toolbar);
}

// For example, features holding only Execute give previousItem, nextItem, the flexible space,
// executeItem, a space, adjustableRightItem and viewToolbarItem.
QStringList ToolbarController::defaultItemIdentifiers(FeaturedToolbar *toolbar)
{
    using namespace ToolbarFeature;
    const qint64 f = toolbar->features();
    const QString space = FeaturedToolbar::SpaceItemIdentifier;
    QStringList ids{"previousItem", "nextItem"};
    if (f & CommitRollback)
        ids << space << "commitItem"
            << "rollbackItem";
    if (f & RecycleBin)
        ids << space << "trashItem";
    ids << FeaturedToolbar::FlexibleSpaceItemIdentifier;
    if (f & Compile)
        ids << "compileItem";
    if (f & Analyse)
        ids << "analyseItem";
    if (f & Execute)
        ids << "executeItem";
    if (f & Cancel)
        ids << "cancelItem";
    if (f & Refresh)
        ids << "refreshItem";
    ids << space;
    if (f & EditRows)
        ids << "addItem"
            << "removeItem"
            << "filterItem"
            << "sortItem";
    ids << "adjustableRightItem"
        << "viewToolbarItem";
    return ids;
}

ToolbarItem *ToolbarController::itemForItemIdentifier(FeaturedToolbar *toolbar, const QString &identifier,
                                                      bool)
{
    // Shared items come back as the same objects each time. A missing key yields null from
    // value(), so the lookup falls through to the items built per request.
    if (ToolbarItem *item = items_->byIdentifier.value(identifier))
        return item;
    if (identifier == "trashItem")
        return makeTrashItem(toolbar);
    if (identifier == "adjustableRightItem") {
        // Parented to the asking toolbar; the member keeps only the most recently made one.
        adjustableRightItem_ = new ToolbarItemAdjustableLayout("toolbarflexright", toolbar);
        return adjustableRightItem_;
    }
    if (identifier == "viewToolbarItem")
        return makeViewGroup(toolbar);
    return nullptr;
}

ToolbarItem *ToolbarController::makeTrashItem(FeaturedToolbar *toolbar)
{
    const QString label = tr("Recycle bin");
    auto *button = itemButton(label, binImage(false));
    button->setToolTip(QApplication::translate("toolbar", "Open the recycle bin"));
    trashItem_ = new ToolbarItem("trashItem", button, toolbar);
    trashItem_->setLabel(label);
    trashItem_->setItemAction("openRecycleBin:");
    return trashItem_;
}

ToolbarItem *ToolbarController::makeViewGroup(FeaturedToolbar *toolbar)
{
    auto *group = new QWidget;
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // All four buttons send the same toggleSplitViews: action with themselves as sender. Each
    // carries its tag, 1 to 4, as a property, which is the only thing that tells them apart.
    auto paneButton = [layout](Qt::Edge side, int tag, const QString &toolTip) {
        auto *button = new QToolButton;
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(paneImage(side));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(24, 22);
        button->setToolTip(toolTip);
        button->setProperty("tag", tag);
        button->setProperty("vornAction", QString("toggleSplitViews:"));
        // Using the button as the context object ends the connection when the button is destroyed.
        QObject::connect(button, &QToolButton::clicked, button, [button] {
            CommandRouter::shared().sendAction("toggleSplitViews:", button, nullptr, button->window());
        });
        layout->addWidget(button);
        return button;
    };
    auto separator = [layout](bool line) {
        if (line) {
            auto *box = new QFrame;
            box->setFrameShape(QFrame::VLine);
            box->setFixedSize(1, 14);
            layout->addWidget(box);
        } else {
            layout->addSpacing(4);
        }
    };
    // The layout order is: top button, 4 px of spacing, a 1 px vertical line, 4 px of spacing,
    // then the left, bottom and right buttons. Only the top button gets a tooltip.
    topPaneButton_ = paneButton(Qt::TopEdge, 1, QApplication::translate("toolbar", "Show SQL Editor"));
    separator(false);
    separator(true);
    separator(false);
    leftPaneButton_ = paneButton(Qt::LeftEdge, 2, QString());
    bottomPaneButton_ = paneButton(Qt::BottomEdge, 3, QString());
    rightPaneButton_ = paneButton(Qt::RightEdge, 4, QString());
    // The contents need 4 × 24 + 4 + 1 + 4 = 105 px with zero margins and spacing, so the fixed
    // 140 px leaves slack after the last button.
    group->setFixedWidth(140);
    auto *item = new ToolbarItem("ViewGroup", group, toolbar);
    item->setLabel(QApplication::translate("toolbar", "Views"));
    item->setItemAction("toggleSplitViews:");
    return item;
}

void ToolbarController::setRecycleBinFull(bool full)
{
    // There is no trash item until the toolbar asks for one, which happens only when the features
    // include RecycleBin.
    if (!trashItem_)
        return;
    // The cast assumes the trash item's view is still the QToolButton made in makeTrashItem.
    auto *button = qobject_cast<QToolButton *>(trashItem_->view());
    button->setIcon(binImage(full));
    // The bin state is kept on the button as a property as well as in its picture.
    button->setProperty("binFull", full);
    button->update();
}

bool ToolbarController::validateToolbarItem(ToolbarItem *) const
{
    return false;
}
