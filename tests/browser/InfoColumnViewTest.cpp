// The info column's views offscreen: the button bar, the rows' layout, the column's sections and the
// floating panel's closing.
#include "browser/InfoColumnView.h"
#include "FakeVornInfoClient.h"
#include "FakeVornRootClient.h"
#include "RootLendingDocument.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "browser/BrowserSettingKey.h"
#include "browser/IndependentInfoColumnViewController.h"
#include "browser/InfoColumnButtonBar.h"
#include "browser/InfoColumnButtonBarButton.h"
#include "browser/InfoColumnDataView.h"
#include "browser/InfoColumnDataViewDelegate.h"
#include "browser/InfoColumnSectionHeader.h"
#include "browser/InfoColumnViewController.h"
#include "browser/InfoController.h"
#include "browser/InfoItemGroup.h"
#include "browser/InfoSectionNotLoadedView.h"
#include "connection/ConnectedController.h"
#include "kit/ShortcutVisualizer.h"
#include "platform/NotificationCenter.h"
#include "window/MainSplitView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
// Collects each button's shortcut as portable text, in the bar's button order, so that a case can
// compare every key assignment of a bar as one list.
QStringList keysOf(const InfoColumnButtonBar &bar)
{
    QStringList keys;
    for (const InfoColumnButtonBarButton *button : bar.buttons())
        keys << button->shortcut().toString(QKeySequence::PortableText);
    return keys;
}

// A delegate that only appends each call it gets to a list, so the tests can check which element,
// action or favourite state a row's buttons passed to their target, and in what order.
class RecordingTarget : public InfoColumnDataViewDelegate
{
public:
    void shouldReferTo(const BrowserElementPtr &element) override { referred << element; }
    void shouldReferToAction(const QVariant &action) override { actions << action; }
    void shouldChangeFavouriteStatusTo(bool favourite) override { favourites << favourite; }
    QList<BrowserElementPtr> referred;
    QVariantList actions;
    QList<bool> favourites;
};
} // namespace

TEST(InfoColumnButtonBarTest, GeometryAndKeysFollowTheButtonSet)
{
    // One bar to build: set is the mask of section flags it is given, width its expected width,
    // keys the expected shortcuts in button order, and active the expected lit button.
    struct Case {
        quint64 set;
        int width;
        QStringList keys;
        qint64 active;
    };
    const QString k = "Ctrl+Alt+";
    // Widths trace as 28 per section button plus 4, and 8 plus 28 more when the refresh flag is
    // set. Nine sections give 9*28 + 4 + 8 + 28 = 292, three give 124, refresh alone 40, and no
    // flags 4. Keys are numbered by position and not by flag: in the second case flag 32 is the
    // third button and gets Ctrl+Alt+3, and in the first case the digits stay consecutive although
    // flag 64 is absent.
    const QList<Case> cases{
        {1 | 2 | 4 | 8 | 16 | 32 | 128 | 256 | 512 | InfoColumnButtonBar::refreshFlag,
         292,
         {k + "1", k + "2", k + "3", k + "4", k + "5", k + "6", k + "7", k + "8", k + "9", k + "R"},
         1},
        {1 | 2 | 32 | InfoColumnButtonBar::refreshFlag,
         3 * 28 + 4 + 8 + 28,
         {k + "1", k + "2", k + "3", k + "R"},
         1},
        {InfoColumnButtonBar::refreshFlag, 40, {k + "R"}, 1},
        {0, 4, {}, 1},
    };
    // SCOPED_TRACE labels any failure with the set, and every case expects the same height of 22.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        InfoColumnButtonBar bar(c.set, 1);
        EXPECT_EQ(bar.width(), c.width);
        EXPECT_EQ(bar.height(), 22);
        EXPECT_EQ(keysOf(bar), c.keys);
        EXPECT_EQ(bar.activeButton(), c.active);
    }
    // Positions follow the same widths: button 2 at 28, button 32 at 56, and refresh after the
    // three 28-wide buttons plus the 8 gap, at 92; every button sits at y 1.
    InfoColumnButtonBar bar(1 | 2 | 32 | InfoColumnButtonBar::refreshFlag, 1);
    EXPECT_EQ(bar.button(2)->pos(), QPoint(28, 1));
    EXPECT_EQ(bar.button(32)->pos(), QPoint(56, 1));
    EXPECT_EQ(bar.refreshButton()->pos(), QPoint(3 * 28 + 8, 1));
}

TEST(InfoColumnButtonBarTest, PressingLightsOneButtonAndRefreshNeverStaysLit)
{
    // Counts the two delegate callbacks, so the test can tell a selection change from a refresh
    // request.
    class Delegate : public InfoColumnButtonBarDelegate
    {
    public:
        void infoColumnButtonBarSelectChanged(InfoColumnButtonBar *) override { ++selects; }
        void infoColumnButtonBarRefreshRequested(InfoColumnButtonBar *) override { ++refreshes; }
        int selects = 0;
        int refreshes = 0;
    } delegate;
    // Built with 32 as its initial selection, which is in the set, so it stays lit instead of
    // falling back to General.
    InfoColumnButtonBar bar(1 | 2 | 32 | InfoColumnButtonBar::refreshFlag, 32);
    bar.setDelegate(&delegate);
    EXPECT_EQ(bar.activeButton(), 32) << "a known initial selection is kept";
    // The lit button is disabled, so pressing it again cannot fire a second selection.
    EXPECT_FALSE(bar.button(32)->isEnabled());
    bar.button(2)->click();
    EXPECT_EQ(bar.activeButton(), 2);
    EXPECT_EQ(delegate.selects, 1);
    EXPECT_TRUE(bar.button(2)->isChecked());
    EXPECT_FALSE(bar.button(2)->isEnabled());
    EXPECT_TRUE(bar.button(32)->isEnabled());
    EXPECT_FALSE(bar.button(32)->isChecked());
    // Button 2 is now lit and disabled, so this click leaves the select count at 1.
    bar.button(2)->click();
    EXPECT_EQ(delegate.selects, 1) << "the lit button cannot be pressed";
    // Refresh reaches the delegate but is never left checked, unlike a section button.
    bar.refreshButton()->click();
    EXPECT_EQ(delegate.refreshes, 1);
    EXPECT_FALSE(bar.refreshButton()->isChecked());
    // Once refresh is disabled, a click on the disabled button does nothing, so the count stays at
    // 1.
    bar.setEnableRefresh(false);
    bar.refreshButton()->click();
    EXPECT_EQ(delegate.refreshes, 1);
    // 64 is not in the set 1|2, so the bar lights button 1.
    EXPECT_EQ(InfoColumnButtonBar(1 | 2, 64).activeButton(), 1)
        << "an unknown initial selection lights General";
    // The test pins these two results of opacity; only the second argument differs between them.
    EXPECT_DOUBLE_EQ(InfoColumnButtonBarButton::opacity(false, true), 0.5);
    EXPECT_DOUBLE_EQ(InfoColumnButtonBarButton::opacity(false, false), 0.25);
}

TEST(InfoColumnButtonBarTest, TheOverlayLabelsEveryButtonWithItsKeys)
{
    // The bar is parented to a shown window, so the overlay's collection walks a live widget tree,
    // as it would in the application.
    QWidget window;
    auto *bar = new InfoColumnButtonBar(1 | 2 | 32 | InfoColumnButtonBar::refreshFlag, 2, &window);
    window.show();
    QList<VisualShortcutAdopter *> adopters;
    // Gathers every widget under the window that offers visual shortcuts; the bar must be among
    // them for its labels to be drawn.
    ShortcutVisualizer::recursiveCollectVisualShortcut(adopters, &window);
    ASSERT_TRUE(adopters.contains(bar)) << "the window's overlay asks the bar";

    QStringList labels;
    QList<bool> enabled;
    QList<bool> bumped;
    QList<QWidget *> views;
    // One shortcut per button, in the bar's order, with refresh last.
    for (const VisualShortcut &shortcut : bar->visualShortcuts()) {
        labels << ShortcutVisualizer::stringForShortcut(shortcut);
        enabled << shortcut.enabled;
        bumped << shortcut.shouldBump;
        views << shortcut.view;
    }
    EXPECT_EQ(labels, (QStringList{"Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3", "Ctrl+Alt+R"}));
    // The bar was built with 2 as its initial selection, so button 2 is lit and its label is off
    // while the others stay on.
    EXPECT_EQ(enabled, (QList<bool>{true, false, true, true})) << "the lit button has no label";
    EXPECT_EQ(bumped, (QList<bool>{false, true, false, true})) << "neighbours stand apart";
    EXPECT_EQ(views,
              (QList<QWidget *>{bar->button(1), bar->button(2), bar->button(32), bar->refreshButton()}));

    // Disabling refresh turns off the label of the last shortcut, which belongs to refresh.
    bar->setEnableRefresh(false);
    EXPECT_FALSE(bar->visualShortcuts().last().enabled);
    // A bar without flags has no buttons, so it offers no shortcuts at all.
    EXPECT_TRUE(InfoColumnButtonBar(0, 1).visualShortcuts().isEmpty());
}

TEST(InfoColumnDataViewTest, RowsAreLaidOutByTheirContentAndArrangement)
{
    // A spacer of 4.9 is sized to height 4, so the fraction is dropped, and it takes the full
    // width it is fitted to.
    InfoColumnDataView *spacer = InfoColumnDataView::infoColumnDataViewSpacer(4.9);
    spacer->sizeToFitWidth(200);
    EXPECT_EQ(spacer->size(), QSize(200, 4));
    delete spacer;

    InfoColumnDataView valueOnly;
    valueOnly.setValue("A message");
    valueOnly.sizeToFitWidth(200);
    // With no name, the value starts at the left margin of 10 and the name cell is not shown.
    EXPECT_EQ(valueOnly.valueCell()->x(), 10);
    EXPECT_FALSE(valueOnly.nameCell()->isVisible() && valueOnly.nameCell()->isVisibleTo(&valueOnly));

    // A bold name with no value is a title row: the name sits at 10 and the value cell is hidden.
    InfoColumnDataView title;
    title.setName("Primary key");
    title.setBold(true);
    title.sizeToFitWidth(200);
    EXPECT_EQ(title.nameCell()->x(), 10);
    EXPECT_FALSE(title.valueCell()->isVisibleTo(&title));

    // With a shared name width of 80, the value starts at 80 + 12 = 92, whatever the name's own
    // width.
    InfoColumnDataView line;
    line.setName("Name:");
    line.setValue("EMP");
    line.setNameWidth(80);
    line.sizeToFitWidth(200);
    EXPECT_EQ(line.valueCell()->x(), 80 + 12) << "the shared name column, then gap and lead";

    // Arrangement 2 ignores the shared 80 and uses the row's own minimumNameWidth before the 12
    // gap, and it right-aligns the value.
    InfoColumnDataView fills;
    fills.setName("ID");
    fills.setValue("INTEGER");
    fills.setArrangement(2);
    fills.setNameWidth(80);
    fills.sizeToFitWidth(200);
    EXPECT_EQ(fills.valueCell()->x(), int(fills.minimumNameWidth()) + 12) << "its own name width";
    EXPECT_EQ(fills.valueCell()->alignment() & Qt::AlignRight, Qt::AlignRight);

    // A row with only a favourite status puts its check box at the top-left margin, (10, 0). The
    // row is at least 24 high, and the box starts checked to match the status.
    InfoColumnDataView favourite;
    favourite.setFavouriteStatus(true);
    favourite.sizeToFitWidth(200);
    EXPECT_EQ(favourite.favouriteButton()->pos(), QPoint(10, 0));
    EXPECT_GE(favourite.height(), 24);
    EXPECT_TRUE(favourite.favouriteButton()->isChecked());
}

TEST(InfoColumnDataViewTest, LongValuesWrapUnderTheNameOnlyWithTheWrapFlag)
{
    // Sixty words are far longer than one 200-wide line, so the value needs several lines when
    // wrapped.
    const QString longText = QString("word ").repeated(60).trimmed();
    InfoColumnDataView wrapped;
    wrapped.setName("Comment:");
    // Arrangement 8 is the wrap flag. The value moves under the name: x 10, y 5 plus one name
    // line, width 200 - 2*10 = 180. The row's height is that offset plus the value's height, and
    // no tooltip is set because the text is shown whole.
    wrapped.setArrangement(8);
    wrapped.setValue(longText);
    wrapped.sizeToFitWidth(200);
    const int lineHeight = wrapped.nameCell()->height();
    EXPECT_EQ(wrapped.valueCell()->x(), 10);
    EXPECT_EQ(wrapped.valueCell()->y(), 5 + lineHeight);
    EXPECT_EQ(wrapped.valueCell()->width(), 180);
    EXPECT_EQ(wrapped.height(), 5 + lineHeight + wrapped.valueCell()->height());
    EXPECT_GT(wrapped.valueCell()->height(), 3 * lineHeight);
    EXPECT_TRUE(wrapped.valueCell()->toolTip().isEmpty());

    // Without the wrap flag the same text stays on one line. Its shown text differs from the full
    // text, which moves to the tooltip.
    InfoColumnDataView single;
    single.setName("Comment:");
    single.setValue(longText);
    single.sizeToFitWidth(200);
    EXPECT_EQ(single.height(), single.nameCell()->height()) << "one line, cut in the middle";
    EXPECT_NE(single.valueCell()->text(), longText);
    EXPECT_EQ(single.valueCell()->toolTip(), longText);

    // Even with the wrap flag, a value that fits on one line keeps y 0 beside its name.
    InfoColumnDataView shortWrapped;
    shortWrapped.setName("Comment:");
    shortWrapped.setArrangement(8);
    shortWrapped.setValue("Short");
    shortWrapped.sizeToFitWidth(200);
    EXPECT_EQ(shortWrapped.valueCell()->y(), 0) << "a value of one line stays beside its name";
}

// At the info column's default width a long name leaves no room beside it: "Estimated number of
// records:" shows its number whole on the line under it. A value too long for any line stays beside its
// name, cut.
TEST(InfoColumnDataViewTest, AValueWithoutRoomBesideItsNameShowsWholeUnderIt)
{
    // The width is the split view's default width for its B side, less the platform's scroll bar
    // extent, matching the room a row gets in the real column.
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = MainSplitView().requirement(CommonSplitView::DefaultB) - scrollBar;
    InfoColumnDataView estimate;
    estimate.setName("Estimated number of records:");
    // OwnNameWidth sizes the name by its own text, and this long name leaves the number no room
    // beside it.
    estimate.setArrangement(InfoItemGroup::OwnNameWidth);
    estimate.setValue("12345678");
    estimate.sizeToFitWidth(width);
    // The number is shown whole and visible, at least as wide as its text, and starts below the
    // name's bottom. The row grows to hold it.
    EXPECT_EQ(estimate.valueCell()->text(), "12345678");
    EXPECT_TRUE(estimate.valueCell()->isVisibleTo(&estimate));
    EXPECT_GE(estimate.valueCell()->width(),
              estimate.valueCell()->fontMetrics().horizontalAdvance("12345678"));
    EXPECT_GE(estimate.valueCell()->y(), estimate.nameCell()->geometry().bottom()) << "under its name";
    EXPECT_GE(estimate.height(), estimate.valueCell()->geometry().bottom());

    // A short name leaves room, so the date keeps y 0 beside it.
    InfoColumnDataView date;
    date.setName("Date:");
    date.setArrangement(InfoItemGroup::OwnNameWidth);
    date.setValue("2024-05-01");
    date.sizeToFitWidth(width);
    EXPECT_EQ(date.valueCell()->y(), 0) << "a value with room beside its name stays there";
}

TEST(InfoColumnDataViewTest, TheReferButtonFollowsItsTextAndTellsTheTarget)
{
    RecordingTarget target;
    InfoColumnDataView row;
    row.setName("EMP_IX");
    // The test keeps this pointer to check that the click hands over the same element and not a
    // copy.
    auto element = std::make_shared<BrowserElement>("EMP_IX", "HR", "INDEX", BrowserElement::Index);
    row.setReferingObject(element);
    row.setReferTarget(&target);
    row.sizeToFitWidth(200);
    ASSERT_TRUE(row.referButton());
    // geometry().right() is the name's last pixel, so +1 reaches its edge, and the button starts 2
    // further on.
    EXPECT_EQ(row.referButton()->x(), row.nameCell()->geometry().right() + 1 + 2) << "behind the name";
    row.referButton()->click();
    ASSERT_EQ(target.referred.size(), 1);
    EXPECT_EQ(target.referred.first(), element);

    // The favourite box starts unchecked. A click flips it, and the target is told the new state,
    // true.
    InfoColumnDataView favourite;
    favourite.setFavouriteStatus(false);
    favourite.setReferTarget(&target);
    favourite.favouriteButton()->click();
    EXPECT_EQ(target.favourites, QList<bool>{true});
}

TEST(InfoSectionViewsTest, HeaderPlaceholdersAndNoticeSize)
{
    // An empty name and title are both shown as "___". The connection is kept as "Shop", and the
    // last argument, true, turns management mode on.
    InfoColumnSectionHeader *header =
        InfoColumnSectionHeader::sectionHeader(QString(), "Shop", QPixmap(), QString(), 2, true);
    EXPECT_EQ(header->name(), "___");
    EXPECT_EQ(header->title(), "___");
    EXPECT_EQ(header->connection(), "Shop");
    EXPECT_TRUE(header->managementMode());
    // The test deletes both views itself once it has read them.
    delete header;
    InfoSectionNotLoadedView *notice = InfoSectionNotLoadedView::instance();
    // The waiting notice has a fixed height of 35, a width equal to its suggested width, and the
    // title "Please wait".
    EXPECT_EQ(notice->height(), 35);
    EXPECT_EQ(notice->width(), notice->suggestedWidth());
    EXPECT_EQ(notice->title(), "Please wait");
    delete notice;
}

namespace
{
class InfoColumnViewControllerTest : public ::testing::Test
{
protected:
    // The describe hook returns the same fake info for any object. The view is sized and shown so
    // that layouts run on visible widgets as in the window.
    void SetUp() override
    {
        root->browserClient->describe = [this](const QString &, const QString &, const QString &) {
            return info;
        };
        info->generic = {{"name", "EMP"}, {"type", "TABLE"}, {"subtype", "table"}};
        info->filledGeneric = info->generic;
        info->indexInfo = true;
        info->ddlText = "CREATE TABLE EMP (ID INTEGER)";
        column.view()->resize(260, 500);
        column.view()->show();
    }

    // Points the controller at table EMP with one column, ID INTEGER, and then hands it to the
    // column. The column is built from the controller's sections, so the reset must come first.
    void showTable()
    {
        controller->resetInfoUsingBrowserElementColumns(
            std::make_shared<BrowserElement>("EMP", "HR", "TABLE", BrowserElement::Table),
            QList<QVariantMap>{{{"label", "ID"}, {"typeName", "INTEGER"}}});
        column.setInfoController(controller);
    }

    // Each non-spacer row as name|value, in display order, so a page can be compared as one list.
    QStringList rowTexts() const
    {
        QStringList texts;
        for (const InfoColumnDataView *row : column.dataViews()) {
            if (!row->spacer())
                texts << row->name() + "|" + row->value();
        }
        return texts;
    }

    // Members are built in declaration order, so root exists before controller is constructed from
    // it.
    std::shared_ptr<FakeVornRootClient> root = std::make_shared<FakeVornRootClient>();
    std::shared_ptr<FakeVornInfoClient> info = std::make_shared<FakeVornInfoClient>();
    std::shared_ptr<InfoController> controller = std::make_shared<InfoController>(root);
    InfoColumnViewController column;
};
} // namespace

TEST_F(InfoColumnViewControllerTest, TheBarOffersTheControllersSectionsAndShowsTheActiveOne)
{
    // Before any controller the bar holds General, flag 1, alone.
    EXPECT_EQ(column.infoColumnButtonBar()->infoColumnButtonSet(), 1u) << "General alone before a controller";
    showTable();
    // The table yields sections 1, 2, 4 and 32 plus refresh. Refresh stays disabled while the
    // notice shows the sections as still loading.
    EXPECT_EQ(column.infoColumnButtonBar()->infoColumnButtonSet(),
              quint64(1 | 2 | 4 | 32) | InfoColumnButtonBar::refreshFlag);
    EXPECT_EQ(rowTexts().first(), "Name:|EMP");
    EXPECT_EQ(column.header()->title(), "General");
    EXPECT_TRUE(column.notLoadedView()->isVisibleTo(column.view())) << "the skeleton is still loading";
    EXPECT_FALSE(column.infoColumnButtonBar()->refreshButton()->isEnabled());

    // Clicking flag 2 switches the header to "Columns" and the rows to the table's one column.
    column.infoColumnButtonBar()->button(2)->click();
    EXPECT_EQ(column.header()->title(), "Columns");
    EXPECT_EQ(rowTexts(), QStringList{"ID:|INTEGER"});

    // An update of another section leaves the rows; of this one redraws them.
    const QList<InfoColumnDataView *> before = column.dataViews();
    // Flag 32 is not the page shown, so the same row views remain. Flag 2 is, so its rows are
    // built again.
    column.infoUpdated(32);
    EXPECT_EQ(column.dataViews(), before);
    column.infoUpdated(2);
    EXPECT_NE(column.dataViews(), before);
}

TEST_F(InfoColumnViewControllerTest, TheSelectedSectionIsRestoredFromTheInterfaceState)
{
    showTable();
    // The state stores the lit flag under "SelectedInfo", here 32.
    column.infoColumnButtonBar()->button(32)->click();
    QVariantMap state;
    column.encodeInferfaceState(state);
    EXPECT_EQ(state.value("SelectedInfo").toLongLong(), 32);

    // General is lit before decoding, so the restore has to move the selection back to 32, titled
    // "Data definition".
    column.infoColumnButtonBar()->button(1)->click();
    column.decodeInferfaceState(state);
    EXPECT_EQ(column.infoColumnButtonBar()->activeButton(), 32);
    EXPECT_EQ(column.header()->title(), "Data definition");

    // 512 is not among the table's sections, so decoding falls back to General.
    column.decodeInferfaceState({{"SelectedInfo", 512}});
    EXPECT_EQ(column.infoColumnButtonBar()->activeButton(), 1) << "a page the object has not: General";
    EXPECT_EQ(column.header()->title(), "General");
}

TEST_F(InfoColumnViewControllerTest, ALoadedSectionDropsTheNoticeAndTheFavouriteSitsAtTheBottom)
{
    showTable();
    // Marking every section fully loaded and calling infoControllerUpdate hides the notice and
    // enables refresh.
    for (const InfoItemSectionPtr &section : controller->infoItemSections())
        section->fullyLoaded = true;
    column.infoControllerUpdate();
    EXPECT_FALSE(column.notLoadedView()->isVisibleTo(column.view()));
    EXPECT_TRUE(column.infoColumnButtonBar()->refreshButton()->isEnabled());
    // The short General page puts its favourite row at the bottom of the column.
    InfoColumnDataView *favourite = column.dataViews().last();
    ASSERT_TRUE(favourite->favouriteStatus());
    EXPECT_FALSE(*favourite->favouriteStatus());
    EXPECT_EQ(favourite->geometry().bottom() + 1, favourite->parentWidget()->height());
    EXPECT_GE(favourite->parentWidget()->height(), column.columnView()->scrollView()->viewport()->height());

    // processEvents delivers the resize, after which every row is exactly as wide as the narrower
    // viewport.
    column.view()->resize(180, 500);
    QCoreApplication::processEvents();
    for (const InfoColumnDataView *row : column.dataViews())
        EXPECT_EQ(row->width(), column.columnView()->scrollView()->viewport()->width());
}

TEST_F(InfoColumnViewControllerTest, TheFavouriteMarkFollowsTheBrowsersFavourites)
{
    // Controllers of one connection share its settings.
    RootLendingDocument connection("INFO_COLUMN_FAVOURITES_TEST", root);
    controller->setDelegate(&connection);
    ConnectedController browser(root);
    browser.setDelegate(&connection);
    browser.setConnectionSettingWithName("favourites", QStringList());
    showTable();
    for (const InfoItemSectionPtr &section : controller->infoItemSections())
        section->fullyLoaded = true;
    column.infoControllerUpdate();
    // QPointer reads as null if the row's box is deleted, so the waits below cannot touch a
    // dangling widget.
    QPointer<QCheckBox> mark = column.dataViews().last()->favouriteButton();
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->isChecked());

    // The mark is compared by the identifier of an equal element built here, not by the object
    // shown.
    const QString table =
        BrowserElement("EMP", "HR", "TABLE", BrowserElement::Table).serializableIdentifier();
    // For each state, the setting is written first and then the notification is posted; the box is
    // expected to follow, checked, then unchecked.
    for (const bool favourite : {true, false}) {
        SCOPED_TRACE(favourite);
        browser.setConnectionSettingWithName("favourites", favourite ? QStringList{table} : QStringList());
        NotificationCenter::defaultCenter().postNotification(browserFavouritesUpdatedNotification);
        ASSERT_WAIT_FOR(mark->isChecked() == favourite);
    }
    // The local connection goes out of scope before the fixture's controller, so the controller's
    // delegate is cleared first.
    controller->setDelegate(nullptr);
}

TEST_F(InfoColumnViewControllerTest, ValuesThatFitTheColumnAreShownWhole)
{
    showTable();
    // At 260 wide every value of the table's pages fits, so each shown text equals the row's full
    // value.
    for (const InfoColumnDataView *row : column.dataViews()) {
        if (!row->spacer()) {
            EXPECT_EQ(row->valueCell()->text(), row->value()) << row->name().toStdString();
        }
    }
}

TEST(IndependentInfoColumnViewControllerTest, ClosingWaitsForTheLoadersBeforeLettingGo)
{
    auto root = std::make_shared<FakeVornRootClient>();
    auto info = std::make_shared<FakeVornInfoClient>();
    info->generic = {{"name", "EMP"}, {"type", "TABLE"}, {"subtype", "table"}};
    root->browserClient->describe = [info](const QString &, const QString &, const QString &) {
        return info;
    };
    auto controller = std::make_shared<InfoController>(root);
    controller->resetInfoUsingBrowserElementColumns(
        std::make_shared<BrowserElement>("EMP", "HR", "TABLE", BrowserElement::Table), std::nullopt);
    // Only a weak pointer and the thread registry outlive the block below, so the panel's lifetime
    // is up to the panel itself.
    std::weak_ptr<IndependentInfoColumnViewController> weak;
    std::shared_ptr<ThreadController> threads;
    {
        auto panel = IndependentInfoColumnViewController::create(controller, nullptr);
        // Once a panel exists, the controller reports keepConnection as true.
        EXPECT_TRUE(controller->keepConnection());
        panel->showWithSuggestedOrigin(QPoint(40, 40));
        weak = panel;
        threads = panel->threadController();
        ASSERT_TRUE(panel->panel()->isVisible());
        EXPECT_EQ(panel->panel()->windowTitle(), "EMP");
        EXPECT_TRUE(panel->viewController()->poppedOut());
    }
    ASSERT_FALSE(weak.expired()) << "an open panel keeps itself";
    // A loader that has not finished yet: a worker registered with the panel's registry.
    std::mutex gate;
    gate.lock();
    std::atomic<bool> registered{false};
    std::thread loader([&] {
        threads->registerThread(InfoController::loadThreadName, true);
        registered = true;
        std::lock_guard wait(gate);
        threads->unRegisterThread();
    });
    // The close must start while a loader is registered, or it would not need to wait.
    ASSERT_WAIT_FOR(registered.load());
    weak.lock()->performCloseTab(nullptr);
    // The window goes first, either by the panel dropping it or by the panel itself ending.
    ASSERT_WAIT_FOR(!weak.lock() || !weak.lock()->panel());
    // Waits up to three of the panel's polling periods; the panel must still be alive, held back
    // by the registered loader.
    VORN_WAIT_UNTIL(weak.expired(), 3 * IndependentInfoColumnViewController::closingPollMs);
    EXPECT_FALSE(weak.expired()) << "still waiting for the loader";
    // Releasing the gate lets the loader unregister. After the join, the panel lets itself go and
    // resets the controller to "No selection".
    gate.unlock();
    loader.join();
    ASSERT_WAIT_FOR(weak.expired());
    EXPECT_EQ(controller->name(), "No selection") << "the panel's info was reset on close";
}

// A load that could not read the object replaces the "Please wait" notice with why the information is not
// in once it has ended (cut to the column, whole in its tip), and the refresh button offers another try.
TEST(IndependentInfoColumnViewControllerTest, ALoadThatEndsUnreadSaysWhyInsteadOfLoading)
{
    // Two causes with their expected messages: a reservation not granted gives a busy message, and
    // a refused generic read reports the database's own text.
    const QString denied = "ERROR: permission denied for table emp";
    const struct {
        const char *what;
        bool granted;
        QString genericFailure;
        QString message;
    } cases[] = {
        {"the connection was in use", false, QString(), "The connection was busy with other work."},
        {"the database refused a read", true, denied, denied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<FakeVornRootClient>();
        auto info = std::make_shared<FakeVornInfoClient>();
        info->generic = {{"name", "EMP"}, {"type", "TABLE"}, {"subtype", "table"}};
        info->filledGeneric = info->generic;
        info->indexInfo = true;
        info->grantReservation = c.granted;
        info->genericFailure = c.genericFailure;
        root->browserClient->describe = [info](const QString &, const QString &, const QString &) {
            return info;
        };
        auto controller = std::make_shared<InfoController>(root);
        controller->resetInfoUsingBrowserElementColumns(
            std::make_shared<BrowserElement>("EMP", "HR", "TABLE", BrowserElement::Table), std::nullopt);
        std::weak_ptr<IndependentInfoColumnViewController> weak;
        {
            auto panel = IndependentInfoColumnViewController::create(controller, nullptr);
            panel->showWithSuggestedOrigin(QPoint(40, 40));
            weak = panel;
        }
        InfoColumnViewController *column = weak.lock()->viewController();
        // Waits until at least one reservation has been asked for and loading has stopped, so the
        // outcome is final before it is checked.
        ASSERT_WAIT_FOR(info->reservations > 0 && !controller->loading());
        ASSERT_FALSE(controller->fullyLoaded()) << "a part that failed is not shown as read";
        EXPECT_FALSE(controller->findSection(InfoItemSection::General)->fullyLoaded);
        // The notice's title changes from "Please wait" to "Not read" once the load has ended
        // unread.
        ASSERT_WAIT_FOR(column->notLoadedView()->title() == "Not read");
        EXPECT_TRUE(column->notLoadedView()->isVisibleTo(column->view()));
        const QString shown = column->notLoadedView()->message();
        // Either the whole message, or a prefix of it ending in '…'. chopped(1) drops that mark,
        // and the rest must start the message.
        EXPECT_TRUE(shown == c.message || (shown.endsWith(u'…') && c.message.startsWith(shown.chopped(1))))
            << shown.toStdString();
        // The tooltip carries the full message and a line saying refresh tries again.
        EXPECT_EQ(column->notLoadedView()->toolTip(), c.message + "\nRefresh tries again.");
        EXPECT_GE(column->notLoadedView()->width(), column->notLoadedView()->suggestedWidth());
        EXPECT_LE(column->notLoadedView()->width(), column->view()->width());
        // A grab of the column is saved to the build directory, and the save itself must succeed.
        EXPECT_TRUE(
            column->view()->grab().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/info-not-read.png"));
        EXPECT_TRUE(column->infoColumnButtonBar()->refreshButton()->isEnabled());
        // Each case closes its panel and waits until it is gone before the next case builds new
        // fakes.
        weak.lock()->performCloseTab(nullptr);
        ASSERT_WAIT_FOR(weak.expired());
    }
}

TEST(IndependentInfoColumnViewControllerTest, CloseTabKeyClosesThePanel)
{
    // The controller is never reset, so the panel shows no object. The key handling is tested
    // alone.
    auto controller = std::make_shared<InfoController>(std::make_shared<FakeVornRootClient>());
    std::weak_ptr<IndependentInfoColumnViewController> weak;
    {
        auto panel = IndependentInfoColumnViewController::create(controller, nullptr);
        panel->showWithSuggestedOrigin(QPoint(40, 40));
        weak = panel;
    }
    QWidget *window = weak.lock()->panel();
    // The click is sent only once the panel is the active window, so Ctrl+W reaches it.
    ASSERT_WAIT_FOR(window->isActiveWindow());
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_WAIT_FOR(weak.expired());
}
