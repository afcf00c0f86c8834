/*
 * Shows one section of the current InfoController at a time, chosen on the button bar. The section
 * becomes a scroll document made of a header, then spacers, titles and data-view rows. The build
 * goes infoControllerUpdate → generateInfoViewForItem → generateInfoViewForSection →
 * generateGroupView and combineHeaderContent → setDocumentView. header_ and dataViews_ keep the
 * shown widgets, so viewResized can fit them to a new width in place, on column resize notices and
 * scroll-range changes. Row clicks, bar choices and refresh requests go back to the controller.
 * bar_ is created in the constructor because infoControllerUpdate, infoUpdated and
 * decodeInferfaceState all use it.
 */
#include "browser/InfoColumnViewController.h"

#include "browser/BrowserSettingKey.h"
#include "browser/InfoColumnDataView.h"
#include "browser/InfoColumnSectionHeader.h"
#include "browser/InfoColumnView.h"
#include "browser/InfoController.h"
#include "browser/InfoSectionNotLoadedView.h"
#include "browser/InfoText.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

namespace
{
// Height of the spacers before and after each group and at the top of a section.
constexpr int SpacerHeight = 4;
// The notice's padding and a little room beside it.
constexpr int NotLoadedMargin = 40;
// The action name that validateAction recognises.
const char *const openInfoAction = "openInfoInOwnWindow:";
} // namespace

InfoColumnViewController::InfoColumnViewController(QObject *parent) : PaneViewController(parent)
{
    auto *root = new InfoColumnView;
    setView(root);
    // A single notice widget, hidden until a section is not fully loaded.
    notLoadedView_ = InfoSectionNotLoadedView::instance(root);
    notLoadedView_->hide();
    // A bar with set 1 exists before any controller arrives.
    resetBar(1);
    // Only notices from this column's view trigger the lambda: it re-centres the bar and fits the
    // rows.
    resizeObserver_ = NotificationCenter::defaultCenter().addObserver(InfoColumnView::sizeChangedNotification,
                                                                      root, [this](const Notification &) {
                                                                          placeBar();
                                                                          viewResized();
                                                                      });
    // A scroll bar that appears or disappears changes contentWidth, so the rows are fitted again.
    QObject::connect(root->scrollView()->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                     [this] { viewResized(); });
    // The browser's favourites change the shown object's mark as well.
    favouritesObserver_ = NotificationCenter::defaultCenter().addObserver(
        browserFavouritesUpdatedNotification, nullptr,
        [this](const Notification &) { showFavouriteStatus(); });
}

InfoColumnViewController::~InfoColumnViewController()
{
    // Both observers capture this, so they are removed here before the object goes away.
    NotificationCenter::defaultCenter().removeObserver(resizeObserver_);
    NotificationCenter::defaultCenter().removeObserver(favouritesObserver_);
}

void InfoColumnViewController::showFavouriteStatus()
{
    // Leaves the box alone unless the last row is a live favourite row and the controller knows a
    // status.
    if (!infoController_ || dataViews_.isEmpty() || !dataViews_.last() ||
        !dataViews_.last()->favouriteStatus())
        return;
    QCheckBox *box = dataViews_.last()->favouriteButton();
    if (const std::optional<bool> favourite = infoController_->favouriteStatus(); favourite && box)
        box->setChecked(*favourite);
}

InfoColumnView *InfoColumnViewController::columnView() const
{
    // The view is always the InfoColumnView created in the constructor.
    return static_cast<InfoColumnView *>(view());
}

QWidget *InfoColumnViewController::documentView() const
{
    // Null until the first setDocumentView.
    return columnView() ? columnView()->scrollView()->widget() : nullptr;
}

QList<InfoColumnDataView *> InfoColumnViewController::dataViews() const
{
    // Rows that were already deleted come back as null from their QPointer and are left out.
    QList<InfoColumnDataView *> rows;
    for (const QPointer<InfoColumnDataView> &row : dataViews_) {
        if (row)
            rows << row;
    }
    return rows;
}

// From the scroll view's own geometry: its viewport takes its size only when the scroll view lays
// itself out, which may come after a section was built.
int InfoColumnViewController::contentWidth() const
{
    // Subtracts the vertical bar's hinted width when it shows. For example, a 300-wide scroll area
    // with a 15-wide bar leaves 285.
    const QScrollArea *scroll = columnView()->scrollView();
    const QScrollBar *bar = scroll->verticalScrollBar();
    return scroll->width() - (bar->isVisibleTo(scroll) ? bar->sizeHint().width() : 0);
}

int InfoColumnViewController::contentHeight() const
{
    return columnView()->scrollView()->height();
}

void InfoColumnViewController::setInfoController(std::shared_ptr<InfoController> controller)
{
    // A null controller is allowed; detachModel passes one, and the bar is then rebuilt with set
    // 0.
    infoController_ = std::move(controller);
    infoControllerReset();
}

void InfoColumnViewController::detachModel()
{
    setInfoController(nullptr);
}

void InfoColumnViewController::infoControllerReset()
{
    resetBar(infoColumnButtonSetFromController());
    infoControllerUpdate();
}

quint64 InfoColumnViewController::infoColumnButtonSetFromController() const
{
    if (!infoController_)
        return 0;
    // Combines the types of the sections that have buttons, plus the refresh flag. For example,
    // sections of types 1, 2 and 64 give 3, because 64 is not in sectionButtonTypes.
    quint64 set = 0;
    for (const InfoItemSectionPtr &section : infoController_->infoItemSections()) {
        if (quint64(section->type) & sectionButtonTypes)
            set |= quint64(section->type);
    }
    if (infoController_->canEventuallyRefresh())
        set |= InfoColumnButtonBar::refreshFlag;
    return set;
}

void InfoColumnViewController::resetBar(quint64 buttonSet, qint64 initialSelection)
{
    // With the same set, the bar and its selection stay, and initialSelection is ignored.
    if (bar_ && bar_->infoColumnButtonSet() == buttonSet)
        return;
    // delete on a null QPointer does nothing.
    delete bar_;
    bar_ = new InfoColumnButtonBar(buttonSet, initialSelection, columnView());
    bar_->setDelegate(this);
    placeBar();
    bar_->show();
}

void InfoColumnViewController::placeBar()
{
    // Centred at the top. For example, a 300 column with a 180 bar puts the bar at x 60.
    if (bar_)
        bar_->move((columnView()->width() - bar_->width()) / 2, 0);
}

void InfoColumnViewController::infoControllerUpdate()
{
    // The old choice is handed to a rebuilt bar so the same section stays selected when it still
    // has a button.
    const qint64 previous = bar_->activeButton();
    const quint64 set = infoColumnButtonSetFromController();
    resetBar(set, previous);
    generateInfoViewForItem(bar_->activeButton());
    // When the old choice is not in the new set, section 1 is shown instead, which builds a second
    // document.
    if (!(quint64(previous) & set)) {
        bar_->setActiveButton(1);
        generateInfoViewForItem(1);
    }
    // Refresh is enabled only with a controller that can refresh.
    bar_->setEnableRefresh(infoController_ && infoController_->canRefresh());
}

void InfoColumnViewController::generateInfoViewForItem(qint64 type)
{
    if (!infoController_)
        return;
    // With no section of the type, the current document stays as it is.
    if (InfoItemSectionPtr section = infoController_->findSection(type))
        generateInfoViewForSection(section);
}

void InfoColumnViewController::infoUpdated(qint64 type)
{
    // A negative type stands for every section and always rebuilds.
    if (type < 0 || type == bar_->activeButton()) {
        infoControllerUpdate();
        return;
    }
    bar_->setEnableRefresh(infoController_ && infoController_->canRefresh());
}

void InfoColumnViewController::generateInfoViewForSection(const InfoItemSectionPtr &section)
{
    // Read once, so every row of the new section is sized to the same width.
    const int width = contentWidth();
    auto *container = new QWidget;
    container->setObjectName(QStringLiteral("TransparentView"));
    InfoColumnSectionHeader *header = InfoColumnSectionHeader::sectionHeader(
        infoController_->name(), infoController_->connectionName(), infoController_->image(), section->title,
        infoController_->connectionLabel(), infoController_->managementMode(), container);
    header->resize(width, InfoColumnSectionHeader::headerHeight);

    QList<InfoColumnDataView *> rows{InfoColumnDataView::infoColumnDataViewSpacer(SpacerHeight, container)};
    for (const InfoItemGroup &group : section->groups)
        generateGroupView(group, rows, container, width);
    const std::optional<bool> favourite = infoController_->favouriteStatus();
    // The favourite row appears only on a fully loaded General section whose controller knows a
    // status. Its empty value lets the checkbox layout apply.
    if (section->type == InfoItemSection::General && favourite && section->fullyLoaded) {
        InfoColumnDataView *row = InfoColumnDataView::infoColumnDataView(container);
        row->setFavouriteStatus(*favourite);
        row->setReferTarget(this);
        row->setValue(QString());
        row->sizeToFitWidth(width);
        rows << row;
    }
    // The previous rows are forgotten here; they are deleted along with their document when
    // setDocumentView sets the new one.
    dataViews_.clear();
    for (InfoColumnDataView *row : rows)
        dataViews_ << row;
    header_ = header;
    // The notice says the information is loading while a load still brings it, else why it is not in
    // (cut to the column's width, whole in its tip).
    if (!section->fullyLoaded) {
        if (infoController_->awaitsLoad()) {
            notLoadedView_->setText(infoText("Please wait"), infoText("The information is loading."));
            notLoadedView_->setToolTip(QString());
        } else {
            const QString again = infoText("Refresh tries again.");
            const QString reason = infoController_->notReadReason().simplified();
            // The reason is elided to the column width minus NotLoadedMargin; the tooltip gets the
            // full reason plus the refresh hint.
            notLoadedView_->setText(infoText("Not read"),
                                    reason.isEmpty() ? again
                                                     : notLoadedView_->fontMetrics().elidedText(
                                                           reason, Qt::ElideRight, width - NotLoadedMargin));
            notLoadedView_->setToolTip(reason.isEmpty() ? QString() : reason + '\n' + again);
        }
    }
    setDocumentView(combineHeaderContent(header, rows, container), section->fullyLoaded);
}

void InfoColumnViewController::generateGroupView(const InfoItemGroup &group,
                                                 QList<InfoColumnDataView *> &rows, QWidget *container,
                                                 int width)
{
    // Each group is framed by spacers. A title becomes a bold name-only row followed by a 1-pixel
    // spacer.
    rows << InfoColumnDataView::infoColumnDataViewSpacer(SpacerHeight, container);
    if (!group.title.isEmpty()) {
        InfoColumnDataView *title = InfoColumnDataView::infoColumnDataView(container);
        title->setName(group.title);
        title->setBold(true);
        title->sizeToFitWidth(width);
        rows << title << InfoColumnDataView::infoColumnDataViewSpacer(1, container);
    }
    QList<InfoColumnDataView *> items;
    qint64 nameColumn = 0;
    // Without OwnNameWidth, the rows share the widest name. For example, "Name:" at 40 and
    // "Tablespace:" at 75 both get 75, so the values line up.
    const bool ownNameWidth = group.infoItemGroupArrangement & InfoItemGroup::OwnNameWidth;
    for (const InfoItem &item : group.items) {
        InfoColumnDataView *row = InfoColumnDataView::infoColumnDataView(container);
        // A colon is added only when both name and value are non-null, so "Name" becomes "Name:"
        // while headings keep their bare name.
        row->setName(!item.name.isNull() && !item.value.isNull() ? QStringLiteral("%1:").arg(item.name)
                                                                 : item.name);
        // The arrangement goes before the value because setValue reads it for the tooltip rule.
        row->setArrangement(group.infoItemGroupArrangement);
        row->setValue(item.value);
        // A row with an element or an action gets a follow button and this controller as its
        // target.
        if (item.element) {
            row->setReferingObject(item.element);
            row->setReferTarget(this);
        }
        if (item.actionRefer.isValid()) {
            row->setReferingAction(item.actionRefer);
            row->setReferTarget(this);
        }
        rows << row;
        items << row;
        if (!ownNameWidth)
            nameColumn = std::max(nameColumn, row->minimumNameWidth());
    }
    // The sizing loop runs after the shared name width is known from all the rows.
    rows << InfoColumnDataView::infoColumnDataViewSpacer(SpacerHeight, container);
    for (InfoColumnDataView *row : items) {
        row->setNameWidth(ownNameWidth ? 0 : nameColumn);
        row->sizeToFitWidth(width);
    }
}

// The header on top, the rows under it; a favourite row sits at the bottom of the column when the
// content is shorter than the column.
QWidget *InfoColumnViewController::combineHeaderContent(InfoColumnSectionHeader *header,
                                                        const QList<InfoColumnDataView *> &rows,
                                                        QWidget *container)
{
    // The container is at least as tall as the scroll area. For example, a 60 header and 200 of
    // rows in a 400 column give 400, and a favourite row then moves to 400 minus its height.
    int total = header->height();
    for (InfoColumnDataView *row : rows)
        total += row->height();
    total = std::max(total, contentHeight());
    container->resize(contentWidth(), total);
    header->move(0, 0);
    int y = header->height();
    for (InfoColumnDataView *row : rows) {
        row->move(0, y);
        y += row->height();
    }
    // When the content is taller than the column, the total equals the sum of the heights, so this
    // move leaves the favourite row where it is.
    if (!rows.isEmpty() && rows.last()->favouriteStatus())
        rows.last()->move(0, total - rows.last()->height());
    return container;
}

void InfoColumnViewController::setDocumentView(QWidget *container, bool sectionComplete)
{
    QScrollArea *scroll = columnView()->scrollView();
    // The notice outlives the document views it is shown on.
    notLoadedView_->setParent(columnView());
    // Hidden here and shown again below only for an incomplete section.
    notLoadedView_->hide();
    auto *document = new QWidget;
    document->setObjectName(QStringLiteral("InfoColumnDocumentView"));
    // At least as tall as the visible area.
    document->resize(contentWidth(), std::max(container->height(), contentHeight()));
    container->setParent(document);
    container->move(0, 0);
    container->show();
    if (!sectionComplete) {
        // Pinned to the bottom-right of the visible area and raised above the rows.
        notLoadedView_->setParent(document);
        notLoadedView_->move(contentWidth() - notLoadedView_->width(),
                             contentHeight() - notLoadedView_->height());
        notLoadedView_->show();
        notLoadedView_->raise();
    }
    // QScrollArea deletes the previous widget when a new one is set, together with its old header
    // and rows.
    scroll->setWidget(document);
    // Every new section starts scrolled to the top.
    scroll->verticalScrollBar()->setValue(0);
}

void InfoColumnViewController::viewResized()
{
    QWidget *document = documentView();
    // Nothing to fit before the first section is shown.
    if (!document || !header_)
        return;
    // The header's parent is the container that holds all the rows.
    QWidget *container = header_->parentWidget();
    const int width = contentWidth();
    header_->resize(width, header_->height());
    int total = header_->height();
    // Repeats the layout of combineHeaderContent on the kept rows at the new width, without
    // building new ones.
    const QList<InfoColumnDataView *> rows = dataViews();
    for (InfoColumnDataView *row : rows) {
        row->sizeToFitWidth(width);
        total += row->height();
    }
    total = std::max(total, contentHeight());
    container->resize(width, total);
    int y = header_->height();
    for (InfoColumnDataView *row : rows) {
        row->move(0, y);
        y += row->height();
    }
    if (!rows.isEmpty() && rows.last()->favouriteStatus())
        rows.last()->move(0, total - rows.last()->height());
    document->resize(width, std::max(total, contentHeight()));
    // The notice follows the bottom-right corner only while it belongs to this document.
    if (notLoadedView_->parentWidget() == document)
        notLoadedView_->move(width - notLoadedView_->width(), contentHeight() - notLoadedView_->height());
}

void InfoColumnViewController::setPoppedOut(bool poppedOut)
{
    // Only true is accepted; false fails the assertion in debug builds.
    Q_ASSERT_X(poppedOut, "InfoColumnViewController", "Cannot un Popout");
    poppedOut_ = poppedOut;
    columnView()->setBottomBarShown(false);
}

// --- Delegates ----------------------------------------------------------------------------------------

void InfoColumnViewController::infoColumnButtonBarSelectChanged(InfoColumnButtonBar *)
{
    // A new choice on the bar rebuilds the shown section.
    infoControllerUpdate();
}

void InfoColumnViewController::infoColumnButtonBarRefreshRequested(InfoColumnButtonBar *)
{
    if (infoController_)
        infoController_->refresh();
}

void InfoColumnViewController::shouldReferTo(const BrowserElementPtr &element)
{
    if (infoController_)
        infoController_->referToBrowserElement(element);
}

void InfoColumnViewController::shouldReferToAction(const QVariant &action)
{
    // The action is passed on as a map, together with the column's window.
    if (infoController_)
        infoController_->referToAction(action.toMap(), view()->window());
}

void InfoColumnViewController::shouldChangeFavouriteStatusTo(bool favourite)
{
    if (infoController_)
        infoController_->updateFavouriteStatus(favourite);
}

QList<VisualShortcut> InfoColumnViewController::visualShortcuts()
{
    // A popped-out column offers no shortcut.
    if (poppedOut_)
        return {};
    VisualShortcut shortcut = VisualShortcut::visualShortCutWithView(
        columnView()->scrollView(), QStringLiteral("0"), Qt::ControlModifier | Qt::AltModifier, true);
    shortcut.subTitle = infoText("Show/hide Inspector Panel");
    return {shortcut};
}

void InfoColumnViewController::openInfoInOwnWindow(QObject *)
{
    if (infoController_)
        infoController_->referToCurrentBrowserElementInSeparateWindow();
}

bool InfoColumnViewController::validateAction(const QString &action) const
{
    // Disabled in management mode; every other action is reported enabled.
    if (action == QLatin1String(openInfoAction))
        return !(infoController_ && infoController_->managementMode());
    return true;
}

void InfoColumnViewController::encodeInferfaceState(QVariantMap &archive) const
{
    // Saves the chosen section, or 1 when there is no bar.
    archive.insert(selectedInfoKey, bar_ ? bar_->activeButton() : 1);
}

void InfoColumnViewController::decodeInferfaceState(const QVariantMap &archive)
{
    // A missing key restores section 1; the bar must exist.
    bar_->setActiveButton(archive.value(selectedInfoKey, 1).toLongLong());
    infoControllerUpdate();
}

void InfoColumnViewController::paneBecameVisible()
{
    // Loading starts as soon as the pane becomes visible.
    if (infoController_)
        infoController_->startLoadingImmediately();
}
