/*
 * Drives the browser pane (BrowserViewController) against the fixture's fake controller and checks
 * what it shows and does. SetUp fills the store with five HR tables, an index, a constraint and an
 * HR2 view, sets the browser preferences, and only then builds the pane, so the pane starts from
 * these values. The pane gets its timers from a factory that hands out ManualTimers, so the search
 * reload and the fold of favourites and recents happen only when a test calls fire(). PaneDocument
 * forwards the controller's update callbacks to the pane, and the row helpers find sections by
 * type and elements by text before clicking them.
 */
#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "browser/BrowserDefinitionActions.h"
#include "browser/BrowserMDUpdateView.h"
#include "browser/BrowserOutlineModel.h"
#include "browser/BrowserViewController.h"
#include "kit/DragAndDropItemSource.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// Fired by the test instead of the clock.
class ManualTimer : public BrowserFoldTimer
{
public:
    // Records the request instead of scheduling it. A second start replaces the callback, and
    // lastMs keeps the last delay so tests can check it, for example 3000 for the fold and 600 for
    // the search reload.
    void start(int ms, std::function<void()> fire) override
    {
        active = true;
        lastMs = ms;
        fire_ = std::move(fire);
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void fire()
    {
        // Cleared before the callback runs, so a callback that calls start again leaves the timer
        // active.
        active = false;
        // Copied first because the callback may call start, which reassigns fire_ and would
        // destroy the function object that is still running.
        const std::function<void()> fire = fire_;
        fire();
    }

    bool active = false;
    int lastMs = 0;

private:
    std::function<void()> fire_;
};

// The definitions controller's rules: only tables truncate, constraints never drop, tables and
// indexes can be created.
class FakeDefinitions : public BrowserDefinitionActions
{
public:
    // A null element is refused. Only TABLE elements pass, so the menu test expects Truncate
    // enabled for Orders and disabled for EMP_PK and EMP_FK.
    bool canTruncate(const BrowserElementPtr &element) const override
    {
        return element && element->type() == "TABLE";
    }
    // Every type but CONSTRAINT may be dropped, so the index EMP_PK is droppable and EMP_FK is
    // not.
    bool canDrop(const BrowserElementPtr &element) const override
    {
        return element && element->type() != "CONSTRAINT";
    }
    // Records names instead of changing the database, so tests can read which element the pane
    // acted on.
    void truncate(const BrowserElementPtr &element, QWidget *) override { truncated << element->name(); }
    void drop(const BrowserElementPtr &element, QWidget *) override { dropped << element->name(); }
    // INDEX is supported but never creatable, so the New menu lists Index and leaves it disabled,
    // while Table is listed and enabled.
    bool supportCreateNew(const QString &type) const override { return type == "TABLE" || type == "INDEX"; }
    bool canCreateNew(const QString &type) const override { return type == "TABLE"; }
    void createNew(const QString &type, QWidget *) override { created << type; }

    QStringList truncated;
    QStringList dropped;
    QStringList created;
};

// The document's part: tells the pane what the controller reports.
class PaneDocument : public FakeBrowserDocument
{
public:
    using FakeBrowserDocument::FakeBrowserDocument;
    // Calls the base class first, so its records are up to date when the pane reacts. pane stays
    // null until SetUp assigns it, which is why the pointer is checked.
    void browserHasBeenUpdated() override
    {
        FakeBrowserDocument::browserHasBeenUpdated();
        if (pane)
            pane->browserUpdated();
    }
    // The optional update is passed through unchanged, so the pane gets the same section change
    // that the fake document recorded.
    void browserDidUpdate(const std::optional<BrowserElementSectionUpdate> &update) override
    {
        FakeBrowserDocument::browserDidUpdate(update);
        if (pane)
            pane->browserDidUpdate(update);
    }
    // Alt-click and the Info command end up here, and the test reads infoOf instead of opening
    // anything.
    void browserWantsInfoOfElement(const BrowserElementPtr &element) override { infoOf << element->name(); }

    BrowserViewController *pane = nullptr;
    QStringList infoOf;
};

// Reads column 0 of the direct children of parent only. The default invalid parent gives the
// top-level section titles.
QStringList rowTexts(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

// Separators become "-", so an expected list shows the menu's layout as well as its texts.
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *item : menu.actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

// Returns the first action whose text matches exactly, or null. Callers that dereference the
// result rely on the item being present.
QAction *itemTitled(const QMenu &menu, const QString &title)
{
    for (QAction *item : menu.actions()) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

class BrowserViewControllerTest : public ::testing::Test
{
protected:
    // The preferences are written before the pane exists: at most 5 recents, recents and
    // favourites on, and keyboard navigation skipping favourites.
    void SetUp() override
    {
        UserDefaults::standard().setObject(5, PreferenceKey::browser_recent_count);
        UserDefaults::standard().setObject(true, PreferenceKey::browser_recent_enabled);
        UserDefaults::standard().setObject(true, PreferenceKey::browser_favourite_enabled);
        UserDefaults::standard().setObject(true, PreferenceKey::browser_skip_favourite_keyboard_navigation);
        f.browser->addObjects("HR", "TABLE", {"Customers", "EMP", "Items", "Orders", "Stock"});
        f.browser->addObjects("HR", "INDEX", {"EMP_PK"});
        f.browser->addObjects("HR", "CONSTRAINT", {"EMP_FK"});
        f.browser->addObjects("HR2", "VIEW", {"V1"});
        // Only HR is marked fully loaded. HR2 gets its view through the schema switch in
        // ARefusedSchemaChangeSnapsBack.
        f.root->setFullyLoaded("HR");
        f.controller->setResourceFolder(resources.path());
        // The test's document replaces the fixture's delegates, so loads, new tabs and info
        // requests are recorded where the tests read them.
        f.controller->setDelegate(&document);
        f.controller->setBrowserDelegate(&document);
        document.controller = f.controller.get();
        // The controller is reset after the delegates are set, so the first update already reaches
        // the test's document.
        f.controller->resetBrowserFromRoot();

        // The factory keeps a raw pointer to each timer it creates while the pane owns it. The
        // pointers stay valid only as long as the pane lives.
        pane = std::make_unique<BrowserViewController>([this] {
            auto timer = std::make_unique<ManualTimer>();
            timers.push_back(timer.get());
            return timer;
        });
        pane->setDefinitionActions(&definitions);
        document.pane = pane.get();
        pane->setBrowserController(f.controller.get());
        // The view gets a real, active window because the tests click by pixel position and check
        // which widget has the focus. Without an active window, focus changes would not happen.
        window.resize(320, 700);
        pane->view()->setParent(&window);
        pane->view()->resize(window.size());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The pane is detached first. Then the fixture's own document becomes the delegate again,
    // because `document` is declared after `f` and is destroyed before it.
    void TearDown() override
    {
        pane->setBrowserController(nullptr);
        f.controller->setDelegate(&f.document);
        f.controller->setBrowserDelegate(&f.document);
    }

    // Looks only in schema HR of the data store, so V1 in HR2 cannot be found with this helper.
    BrowserElementPtr element(const QString &name) const
    {
        return f.controller->dataBrowserElementStore()->findElementInStoreWithName(name, "HR");
    }

    // Matches on SectionTypeRole rather than the title. Returns an invalid index when no such
    // section is shown.
    QModelIndex sectionRow(qint64 type) const
    {
        BrowserOutlineModel *model = pane->outlineModel();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data(BrowserOutlineModel::SectionTypeRole).toLongLong() == type)
                return model->index(i, 0);
        }
        return {};
    }

    // If the section is missing, the invalid parent makes the loop scan the top-level rows
    // instead.
    QModelIndex row(qint64 sectionType, const QString &name) const
    {
        const QModelIndex section = sectionRow(sectionType);
        BrowserOutlineModel *model = pane->outlineModel();
        for (int i = 0; i < model->rowCount(section); ++i) {
            if (model->index(i, 0, section).data().toString() == name)
                return model->index(i, 0, section);
        }
        return {};
    }

    // Loads the element as a click does and waits for the load.
    void selectByClick(const QModelIndex &index)
    {
        // An ASSERT inside a void helper returns only from the helper. The calling test keeps
        // running after the failure is recorded.
        ASSERT_TRUE(index.isValid());
        QTest::mouseClick(pane->outlineView()->viewport(), Qt::LeftButton, {},
                          pane->outlineView()->visualRect(index).center());
        ASSERT_TRUE(f.waitForIdle());
    }

    // A favourite EMP and a recent Orders, with Customers selected last.
    void favouriteAndRecent()
    {
        // EMP becomes a favourite without being clicked. Orders and then Customers are clicked, so
        // Recent lists Customers before Orders and Customers ends up selected.
        f.controller->updateFavouriteStatus(true, *element("EMP"));
        selectByClick(row(BrowserElementSection::TablesAndViews, "Orders"));
        selectByClick(row(BrowserElementSection::TablesAndViews, "Customers"));
    }

    // Uses the first selected index and returns an empty string when nothing is selected.
    QString selectedName() const
    {
        const QModelIndexList selected = pane->outlineView()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.first().data().toString();
    }

    // The parent's text is the section title. This tells apart the same element shown under Recent
    // or Favourites and under Tables and Views.
    QString selectedSection() const
    {
        const QModelIndexList selected = pane->outlineView()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.first().parent().data().toString();
    }

    QTemporaryDir resources;
    BrowserFixture f;
    // Shares the fixture's root and takes a connection identifier from the fixture's document.
    PaneDocument document{f.root, f.document.connectedControllerWantsUniqueConnectionIdentifier(nullptr)};
    FakeDefinitions definitions;
    std::vector<ManualTimer *> timers; // the fold timer, then the search reload's
    std::unique_ptr<BrowserViewController> pane;
    QWidget window;
};

TEST_F(BrowserViewControllerTest, TheOutlineMirrorsTheActiveStore)
{
    BrowserOutlineModel &model = *pane->outlineModel();
    // HR2 counts too, so the schema box holds two entries while the outline shows HR.
    EXPECT_EQ(pane->schemaSelection()->currentText(), "HR");
    EXPECT_EQ(pane->schemaSelection()->count(), 2);
    EXPECT_TRUE(pane->searchField()->isEnabled());
    // Favourites and Recent appear even while empty, ahead of the object sections.
    EXPECT_EQ(rowTexts(model),
              (QStringList{"Favourites", "Recent", "Tables and Views", "Indices", "Constraints"}));
    EXPECT_EQ(rowTexts(model, sectionRow(BrowserElementSection::TablesAndViews)),
              (QStringList{"Customers", "EMP", "Items", "Orders", "Stock"}));
    // Section headers cannot be selected; only element rows can.
    EXPECT_FALSE(model.flags(sectionRow(BrowserElementSection::Indices)) & Qt::ItemIsSelectable);

    // The search text filters the object sections.
    f.controller->activeElementStore()->setFilter("emp");
    // The filter is set on the store directly, so the outline is reloaded by hand. "emp" also
    // matched EMP, so the match ignores case. The filter is cleared again before the drag step.
    pane->reloadOutlineView();
    EXPECT_EQ(rowTexts(model, sectionRow(BrowserElementSection::TablesAndViews)), QStringList{"EMP"});
    EXPECT_EQ(rowTexts(model, sectionRow(BrowserElementSection::Indices)), QStringList{"EMP_PK"});
    f.controller->activeElementStore()->setFilter("");

    // A grid drag shows the drop targets; its end the data store again.
    auto dragged = std::make_shared<Filter>();
    dragged->setElement(element("Orders"));
    dragged->setColumnName("CUSTOMER_ID");
    f.browser->setSimilarTables({{"HR", "Customers"}});
    // The notification carries the archived filter. The pane switches the model to the temporary
    // store with the similar tables and switches back to the data store when the drag ends.
    NotificationCenter::defaultCenter().postNotification(BrowserViewController::beganDragNotification, this,
                                                         {{"filter", dragged->archive()}});
    EXPECT_TRUE(pane->browserInDragMode());
    EXPECT_EQ(model.store(), f.controller->temporaryBrowserElementStore());
    EXPECT_TRUE(rowTexts(model).contains("Similar Tables and Views"));
    NotificationCenter::defaultCenter().postNotification(BrowserViewController::endedDragNotification, this);
    EXPECT_FALSE(pane->browserInDragMode());
    EXPECT_EQ(model.store(), f.controller->dataBrowserElementStore());

    // Without a controller everything is empty and the search field is off.
    pane->setBrowserController(nullptr);
    // With no controller the outline, the schema box and the search field are emptied and
    // disabled, rather than keeping stale rows.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(pane->schemaSelection()->count(), 0);
    EXPECT_FALSE(pane->searchField()->isEnabled());
}

TEST_F(BrowserViewControllerTest, ARecentUpdateMovesTheRowAndKeepsTheSelection)
{
    favouriteAndRecent();
    const QModelIndex recent = sectionRow(BrowserElementSection::Recent);
    EXPECT_EQ(rowTexts(*pane->outlineModel(), recent), (QStringList{"Customers", "Orders"}));
    // Orders is clicked in Tables and Views. Recent then puts it first, and the selection stays on
    // the row that was clicked rather than moving to the Recent copy.
    selectByClick(row(BrowserElementSection::TablesAndViews, "Orders"));
    EXPECT_EQ(rowTexts(*pane->outlineModel(), recent), (QStringList{"Orders", "Customers"}));
    EXPECT_EQ(selectedName(), "Orders");
    EXPECT_EQ(selectedSection(), "Tables and Views");
}

TEST_F(BrowserViewControllerTest, ArrowKeysSkipRecentsAndWithThePreferenceFavourites)
{
    favouriteAndRecent();
    struct Case {
        bool skipFavourites;
        QString expectedAfterUp;
        bool searchFieldAfterUp;
    };
    // Up from Customers, the first table. With skipping on, there is no row above, so the keyboard
    // goes to the search field and the selection stays on Customers. With skipping off, Up lands
    // on EMP in Favourites, passing over Recent.
    for (const Case &c : {Case{true, "Customers", true}, Case{false, "EMP", false}}) {
        SCOPED_TRACE(c.skipFavourites);
        // This overrides the value SetUp wrote, one case at a time.
        UserDefaults::standard().setObject(c.skipFavourites,
                                           PreferenceKey::browser_skip_favourite_keyboard_navigation);
        // Customers is selected again so that each case starts from the same row.
        selectByClick(row(BrowserElementSection::TablesAndViews, "Customers"));
        pane->outlineView()->setFocus();
        QTest::keyClick(pane->outlineView(), Qt::Key_Up);
        ASSERT_TRUE(f.waitForIdle());
        EXPECT_EQ(selectedName(), c.expectedAfterUp);
        EXPECT_EQ(QApplication::focusWidget() == pane->searchField(), c.searchFieldAfterUp);
        // When the focus already moved to the search field, the favourite-specific checks do not
        // apply.
        if (c.searchFieldAfterUp)
            continue;
        EXPECT_EQ(selectedSection(), "Favourites");
        // Up on the favourites' header hands the keyboard to the search field.
        QTest::keyClick(pane->outlineView(), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), pane->searchField());
        // Down passes over the recent items.
        pane->outlineView()->setFocus();
        QTest::keyClick(pane->outlineView(), Qt::Key_Down);
        ASSERT_TRUE(f.waitForIdle());
        EXPECT_EQ(selectedName(), "Customers");
        EXPECT_EQ(selectedSection(), "Tables and Views");
    }
}

TEST_F(BrowserViewControllerTest, DownArrowInTheSearchFieldSelectsTheFirstObject)
{
    // No favourites or recents exist here, so the first object is Customers, and selecting it also
    // loads it.
    pane->searchField()->setFocus();
    QTest::keyClick(pane->searchField(), Qt::Key_Down);
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(selectedName(), "Customers");
    EXPECT_EQ(QApplication::focusWidget(), pane->outlineView());
    EXPECT_EQ(document.loadedElements, QStringList{"Customers"});
}

TEST_F(BrowserViewControllerTest, ModifiedClicksOpenElsewhereWithoutSelecting)
{
    selectByClick(row(BrowserElementSection::TablesAndViews, "Customers"));
    const QModelIndex orders = row(BrowserElementSection::TablesAndViews, "Orders");
    const QPoint at = pane->outlineView()->visualRect(orders).center();
    QWidget *viewport = pane->outlineView()->viewport();

    // Ctrl opens Orders in a new tab, Ctrl+Alt in a new window, and Alt asks for its info. None of
    // these moves the selection or the store's selected element away from Customers.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(document.newDocumentElement, element("Orders"));
    EXPECT_FALSE(document.newDocumentWindow);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, at);
    EXPECT_TRUE(document.newDocumentWindow);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier, at);
    EXPECT_EQ(document.infoOf, QStringList{"Orders"});
    EXPECT_EQ(selectedName(), "Customers");
    EXPECT_EQ(f.controller->dataBrowserElementStore()->selectedElement()->name(), "Customers");
}

TEST_F(BrowserViewControllerTest, ClickingTheSelectedElementAgainLoadsNothing)
{
    selectByClick(row(BrowserElementSection::TablesAndViews, "Items"));
    // The load count is taken after the first click, so any reload caused by the second click
    // would show up as a difference.
    const int loads = int(f.browser->loads().size());
    selectByClick(row(BrowserElementSection::TablesAndViews, "Items"));
    EXPECT_EQ(f.browser->loads().size(), loads);
}

// A right-click gives its row only the keyboard's focus: the selection, and what it loaded, stay,
// whether the menu is chosen from or closed with Escape; a later click or Return loads that row.
TEST_F(BrowserViewControllerTest, ARightClickLeavesTheSelectionAndALaterClickOrReturnLoadsTheRow)
{
    struct Case {
        const char *what;
        std::function<void(const QModelIndex &)> load;
    };
    BrowserOutlineView *outline = pane->outlineView();
    // Click goes through selectByClick, while Return acts on the row that the right-click made
    // current.
    const Case cases[] = {
        {"click", [this](const QModelIndex &index) { selectByClick(index); }},
        {"Return",
         [this, outline](const QModelIndex &) {
             outline->setFocus();
             QTest::keyClick(outline, Qt::Key_Return);
             ASSERT_TRUE(f.waitForIdle());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        selectByClick(row(BrowserElementSection::TablesAndViews, "Customers"));
        // Taken after Customers loaded, so only loads caused by the right-click and the menu are
        // counted.
        const int loads = int(document.loadedElements.size());
        const QModelIndex orders = row(BrowserElementSection::TablesAndViews, "Orders");
        // The click only moves the keyboard's focus to Orders. The menu is opened by sending the
        // context menu event to the viewport directly.
        QTest::mouseClick(outline->viewport(), Qt::RightButton, {}, outline->visualRect(orders).center());
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, outline->visualRect(orders).center(),
                                    outline->viewport()->mapToGlobal(outline->visualRect(orders).center()));
        QCoreApplication::sendEvent(outline->viewport(), &menuEvent);
        // The menu is still the active popup after sendEvent returns, so it is opened without
        // blocking the test.
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->actions().first()->text(), "Open Info on Orders");
        QTest::keyClick(menu, Qt::Key_Escape);
        // Waits because the popup may close after the key event has been handled rather than
        // during it.
        ASSERT_WAIT_FOR(!QApplication::activePopupWidget());

        EXPECT_EQ(selectedName(), "Customers");
        EXPECT_EQ(f.controller->dataBrowserElementStore()->selectedElement()->name(), "Customers");
        EXPECT_EQ(document.loadedElements.size(), loads);

        c.load(row(BrowserElementSection::TablesAndViews, "Orders"));
        EXPECT_EQ(selectedName(), "Orders");
        EXPECT_EQ(f.controller->dataBrowserElementStore()->selectedElement()->name(), "Orders");
        ASSERT_FALSE(document.loadedElements.isEmpty());
        EXPECT_EQ(document.loadedElements.last(), "Orders");
    }
}

// The space bar selects the focused row as a click would: it loads, or the selection stays.
TEST_F(BrowserViewControllerTest, ASelectionByTheSpaceBarLoadsTheRow)
{
    selectByClick(row(BrowserElementSection::TablesAndViews, "Customers"));
    BrowserOutlineView *outline = pane->outlineView();
    // NoUpdate moves the current row to Stock without selecting it, so Space is what selects and
    // loads it.
    outline->selectionModel()->setCurrentIndex(row(BrowserElementSection::TablesAndViews, "Stock"),
                                               QItemSelectionModel::NoUpdate);
    outline->setFocus();
    QTest::keyClick(outline, Qt::Key_Space);
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(selectedName(), "Stock");
    EXPECT_EQ(document.loadedElements.last(), "Stock");
}

// Shift+F10 opens the menu of the focused row from the keyboard alone, and Escape closes it.
TEST_F(BrowserViewControllerTest, ShiftF10OpensTheContextMenuOfTheFocusedRow)
{
    selectByClick(row(BrowserElementSection::TablesAndViews, "Items"));
    BrowserOutlineView *outline = pane->outlineView();
    outline->setFocus();
    // The menu belongs to the current row, Items, and closing it leaves the selection on Items.
    QTest::keyClick(outline, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().first()->text(), "Open Info on Items");
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_WAIT_FOR(!QApplication::activePopupWidget());
    EXPECT_EQ(selectedName(), "Items");
}

// F5 reloads the connection's information while the browser has the keyboard, as its menus do.
TEST_F(BrowserViewControllerTest, F5AndTheMenusReloadTheConnectionInfo)
{
    struct Case {
        const char *what;
        std::function<void()> reload;
    };
    const Case cases[] = {
        {"F5 in the outline",
         [this] {
             pane->outlineView()->setFocus();
             QTest::keyClick(pane->outlineView(), Qt::Key_F5);
         }},
        {"F5 in the search field",
         [this] {
             pane->searchField()->setFocus();
             QTest::keyClick(pane->searchField(), Qt::Key_F5);
         }},
        {"context menu",
         [this] {
             // The context menu shows F5 as the item's shortcut. The action menu without an
             // element offers the same command.
             const std::unique_ptr<QMenu> menu(pane->generateContextMenu(element("Orders")));
             QAction *item = itemTitled(*menu, "Reload Connection Info");
             ASSERT_TRUE(item && item->isEnabled());
             EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F5));
             item->trigger();
         }},
        {"action menu",
         [this] {
             const std::unique_ptr<QMenu> menu(pane->generateContextMenu());
             QAction *item = itemTitled(*menu, "Reload Connection Info");
             ASSERT_TRUE(item && item->isEnabled());
             item->trigger();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The reload count is read again in each case, so each path must cause exactly one reload.
        const int reloads = f.root->metadataReloads;
        c.reload();
        ASSERT_TRUE(f.waitForIdle());
        // The data store is waited for again so the next case starts from a loaded browser.
        ASSERT_WAIT_FOR(f.controller->dataBrowserElementStore());
        EXPECT_EQ(f.root->metadataReloads, reloads + 1);
    }
    // While another action holds the connection nothing is offered.
    f.root->reservedByOther = true;
    // All three routes refuse while the connection is held: the validated action, the disabled
    // menu item and the key. The metadata reload count stays the same.
    EXPECT_FALSE(pane->validateAction("reloadConnectionInfo:"));
    const std::unique_ptr<QMenu> menu(pane->generateContextMenu(nullptr));
    EXPECT_FALSE(itemTitled(*menu, "Reload Connection Info")->isEnabled());
    const int reloads = f.root->metadataReloads;
    QTest::keyClick(pane->outlineView(), Qt::Key_F5);
    EXPECT_EQ(f.root->metadataReloads, reloads);
    f.root->reservedByOther = false;
}

// The folding of a search lasts until its end, also for the section that holds the selection.
TEST_F(BrowserViewControllerTest, SearchKeepsTheSectionOfTheSelectionFolded)
{
    favouriteAndRecent();
    // The factory made the fold timer first and the search reload timer second, following the
    // declaration note on timers.
    ManualTimer &fold = *timers[0];
    ManualTimer &reload = *timers[1];
    BrowserOutlineView *outline = pane->outlineView();
    struct Case {
        qint64 section;
        QString name;
    };
    for (const Case &c :
         {Case{BrowserElementSection::Recent, "Orders"}, Case{BrowserElementSection::Favourites, "EMP"}}) {
        SCOPED_TRACE(c.name.toStdString());
        selectByClick(row(c.section, c.name));
        ASSERT_EQ(selectedSection(), pane->outlineModel()->titleForSectionType(c.section));
        pane->searchField()->setFocus();
        // After firing the reload, a second key gives "ck", which only Stock contains. The fold
        // timer is never fired while typing, so both sections stay folded even though one of them
        // holds the selection.
        QTest::keyClicks(pane->searchField(), "c");
        QCoreApplication::processEvents();
        reload.fire();
        QTest::keyClicks(pane->searchField(), "k");
        QCoreApplication::processEvents();
        EXPECT_FALSE(outline->isExpanded(sectionRow(BrowserElementSection::Favourites)));
        EXPECT_FALSE(outline->isExpanded(sectionRow(BrowserElementSection::Recent)));
        EXPECT_EQ(rowTexts(*pane->outlineModel(), sectionRow(BrowserElementSection::TablesAndViews)),
                  QStringList{"Stock"});

        // Only the fold timer's firing expands them again, whichever section was selected.
        fold.fire();
        EXPECT_TRUE(outline->isExpanded(sectionRow(BrowserElementSection::Favourites)));
        EXPECT_TRUE(outline->isExpanded(sectionRow(BrowserElementSection::Recent)));
        // The search is cleared so the next case starts with all rows shown.
        pane->searchField()->clear();
        pane->searchFieldUpdate();
    }
}

TEST_F(BrowserViewControllerTest, SearchFoldsFavouritesAndRecentsUntilThreeSecondsAfterTheLastKey)
{
    favouriteAndRecent();
    ASSERT_EQ(timers.size(), 2u);
    ManualTimer &fold = *timers[0];
    ManualTimer &reload = *timers[1];
    BrowserOutlineView *outline = pane->outlineView();
    const QModelIndex favourites = sectionRow(BrowserElementSection::Favourites);
    ASSERT_TRUE(outline->isExpanded(favourites));

    // "it" matches only Items. The rows are already filtered before the reload timer fires, while
    // the fold waits 3000 ms and the reload 600 ms.
    QTest::keyClicks(pane->searchField(), "it");
    QCoreApplication::processEvents();
    EXPECT_TRUE(fold.active);
    EXPECT_EQ(fold.lastMs, 3000);
    EXPECT_TRUE(reload.active);
    EXPECT_EQ(reload.lastMs, 600);
    EXPECT_FALSE(outline->isExpanded(sectionRow(BrowserElementSection::Favourites)));
    EXPECT_FALSE(outline->isExpanded(sectionRow(BrowserElementSection::Recent)));
    EXPECT_EQ(rowTexts(*pane->outlineModel(), sectionRow(BrowserElementSection::TablesAndViews)),
              QStringList{"Items"});
    // The reload firing does not unfold the sections; only the fold timer does.
    reload.fire();
    EXPECT_FALSE(outline->isExpanded(sectionRow(BrowserElementSection::Favourites)));

    // Clearing the text reloads at once and leaves the fold pending.
    pane->searchField()->clear();
    // An empty search reloads at once, back to all five tables, while the fold stays scheduled.
    pane->searchFieldUpdate();
    EXPECT_EQ(rowTexts(*pane->outlineModel(), sectionRow(BrowserElementSection::TablesAndViews)).size(), 5);
    EXPECT_TRUE(fold.active);

    fold.fire();
    EXPECT_TRUE(outline->isExpanded(sectionRow(BrowserElementSection::Favourites)));
    EXPECT_TRUE(outline->isExpanded(sectionRow(BrowserElementSection::Recent)));
    // foldPending reports false once the fold has run.
    EXPECT_FALSE(pane->foldPending());

    // Saving the interface state ends a pending fold at once.
    QTest::keyClicks(pane->searchField(), "x");
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane->foldPending());
    QVariantMap state;
    // Encoding the state runs the pending fold at once, so the saved state has the sections
    // expanded.
    pane->encodeInferfaceState(state);
    EXPECT_FALSE(pane->foldPending());
    EXPECT_TRUE(outline->isExpanded(sectionRow(BrowserElementSection::Favourites)));
}

TEST_F(BrowserViewControllerTest, DragContentsFollowTheModifiers)
{
    struct Case {
        QString name;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // No modifier or Ctrl gives the name, Alt or Shift gives a SELECT, and Ctrl+Alt gives an
    // UPDATE. The index EMP_PK gives its name in every case, so the statements apply to table rows
    // only.
    const QList<Case> cases = {
        {"Orders", {}, "Orders"},
        {"Orders", Qt::ControlModifier, "Orders"},
        {"Orders", Qt::AltModifier, "SELECT\n\t*\nFROM\n\tOrders"},
        {"Orders", Qt::ShiftModifier, "SELECT\n\t*\nFROM\n\tOrders"},
        {"Orders", Qt::ControlModifier | Qt::AltModifier, "UPDATE\n\tOrders\nSET\n\t"},
        {"EMP_PK", Qt::AltModifier, "EMP_PK"},
        {"EMP_PK", Qt::ControlModifier | Qt::AltModifier, "EMP_PK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.name + " " + QString::number(c.modifiers.toInt())).toStdString());
        const BrowserElementPtr dragged = element(c.name);
        ASSERT_TRUE(dragged);
        const std::unique_ptr<QMimeData> data(pane->pasteboardForElement(dragged, c.modifiers));
        EXPECT_EQ(data->text(), c.text);
        const FilterPtr filter = Filter::fromArchive(data->data(Filter::filterItemType));
        ASSERT_TRUE(filter);
        EXPECT_TRUE(filter->element()->isSameDatabaseElement(*dragged));
        EXPECT_TRUE(filter->columnName().isEmpty());
        // textDrop stays empty when the dropped text is just the name, and otherwise holds the
        // statement.
        EXPECT_EQ(filter->textDrop(), c.text == c.name ? QString() : c.text);
    }

    // A change of modifiers during the drag rewrites the text; the variants travel along.
    const std::unique_ptr<QMimeData> data(pane->pasteboardForElement(element("Orders"), {}));
    // The UPDATE variant is stored even for a drag started with no modifier, so a later change of
    // modifiers can take it from the data.
    EXPECT_EQ(QString::fromUtf8(data->data(BrowserViewController::updateTextType)),
              "UPDATE\n\tOrders\nSET\n\t");
    // The same QMimeData is rewritten in place: Alt switches it to the SELECT, and no modifier
    // switches it back to the name.
    pane->dragAndDroppableOutlineViewNeedsUpdatedPasteboard(pane->outlineView(), data.get(), Qt::AltModifier);
    EXPECT_EQ(data->text(), "SELECT\n\t*\nFROM\n\tOrders");
    pane->dragAndDroppableOutlineViewNeedsUpdatedPasteboard(pane->outlineView(), data.get(), {});
    EXPECT_EQ(data->text(), "Orders");

    // Only one element row drags.
    BrowserOutlineModel &model = *pane->outlineModel();
    const QModelIndex orders = row(BrowserElementSection::TablesAndViews, "Orders");
    // Two rows or a section header give no data, so only a single element row starts a drag.
    EXPECT_EQ(model.mimeData({orders, row(BrowserElementSection::TablesAndViews, "EMP")}), nullptr);
    EXPECT_EQ(model.mimeData({sectionRow(BrowserElementSection::TablesAndViews)}), nullptr);
    const std::unique_ptr<QMimeData> one(model.mimeData({orders}));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->hasFormat(Filter::filterItemType));
}

// The drag's token is the dragged filter's, a negated grid filter drawn as such; other data has none.
TEST_F(BrowserViewControllerTest, TheDragTokenShowsTheDraggedFilter)
{
    const std::unique_ptr<QMimeData> data(pane->pasteboardForElement(element("Orders"), {}));
    const std::unique_ptr<DragAndDropItemSource> token(
        pane->dragAndDroppableOutlineViewItemFromPasteboard(pane->outlineView(), data.get()));
    ASSERT_TRUE(token);
    EXPECT_TRUE(QTextDocumentFragment::fromHtml(token->stringForImage()).toPlainText().contains("Orders"));
    // A plain element drag is drawn normally, while a negated grid filter comes back as the
    // alternate token.
    EXPECT_FALSE(token->isAlternate());

    auto negated = std::make_shared<Filter>();
    negated->setElement(element("Orders"));
    negated->setColumnName("CUSTOMER_ID");
    negated->setValues({"7"});
    negated->setNot(true);
    QMimeData grid;
    grid.setData(Filter::filterItemType, negated->archive());
    const std::unique_ptr<DragAndDropItemSource> gridToken(
        pane->dragAndDroppableOutlineViewItemFromPasteboard(pane->outlineView(), &grid));
    ASSERT_TRUE(gridToken);
    EXPECT_TRUE(gridToken->isAlternate());

    QMimeData text;
    text.setText("Orders");
    // Text without the filter format gives no token.
    EXPECT_EQ(pane->dragAndDroppableOutlineViewItemFromPasteboard(pane->outlineView(), &text), nullptr);
}

TEST_F(BrowserViewControllerTest, DropsTakeOnlyColumnFiltersOnElementRows)
{
    f.browser->setColumns("HR", "Customers", {"ID", "NAME", "CUSTOMER_ID"});
    auto gridFilter = std::make_shared<Filter>();
    gridFilter->setElement(element("Orders"));
    gridFilter->setColumnName("CUSTOMER_ID");
    gridFilter->setValues({"7"});
    QMimeData grid;
    grid.setData(Filter::filterItemType, gridFilter->archive());
    const std::unique_ptr<QMimeData> browserDrag(pane->pasteboardForElement(element("Orders"), {}));
    QMimeData text;
    text.setText("Orders");

    const QModelIndex customers = row(BrowserElementSection::TablesAndViews, "Customers");
    const QModelIndex header = sectionRow(BrowserElementSection::TablesAndViews);
    struct Case {
        const QMimeData *data;
        QModelIndex target;
        bool accepted;
    };
    // Only a grid filter that names a column and lands on an element row is accepted. A header, an
    // empty target, a browser drag without a column, and plain text are refused.
    for (const Case &c : {Case{&grid, customers, true}, Case{&grid, header, false}, Case{&grid, {}, false},
                          Case{browserDrag.get(), customers, false}, Case{&text, customers, false}})
        EXPECT_EQ(pane->outlineValidateDrop(c.data, c.target), c.accepted);

    // The column menu: a disabled header, the suggested column first in bold, separators.
    QStringList shown;
    bool firstBold = false;
    int choice = -1;
    // Replaces the real popup. The lambda records the menu's texts and whether the first column is
    // bold, and returns the choice. The test uses -1 to make nothing happen.
    pane->setColumnChooser([&](QMenu &menu, QAction *first, const QPoint &) {
        shown = menuTexts(menu);
        firstBold = first && first->font().bold();
        EXPECT_FALSE(menu.actions().first()->isEnabled());
        return choice;
    });
    EXPECT_FALSE(pane->outlineAcceptDrop(&grid, customers, {10, 10}, {}));
    // The suggested CUSTOMER_ID comes first, then all of Customers' columns, including CUSTOMER_ID
    // again.
    EXPECT_EQ(shown, (QStringList{"Select a column to drop 'CUSTOMER_ID' on", "-", "CUSTOMER_ID", "-", "ID",
                                  "NAME", "CUSTOMER_ID"}));
    EXPECT_TRUE(firstBold);
    EXPECT_FALSE(document.newDocumentElement);

    // Ctrl held at the drop opens the table filtered in a new tab.
    choice = 1;
    EXPECT_FALSE(pane->outlineAcceptDrop(&grid, customers, {10, 10}, Qt::ControlModifier));
    EXPECT_EQ(document.newDocumentElement, element("Customers"));
    ASSERT_TRUE(document.newDocumentFilter);
    EXPECT_EQ(document.newDocumentFilter->columnName(), "ID");
}

TEST_F(BrowserViewControllerTest, MenusFollowTheSelectionTheModeAndTheDefinitions)
{
    // Each call builds a fresh menu and frees it, so every check sees the state at that moment.
    const auto texts = [this](const BrowserElementPtr &element) {
        const std::unique_ptr<QMenu> menu(pane->generateContextMenu(element));
        return menuTexts(*menu);
    };
    const auto enabled = [this](const BrowserElementPtr &element, const QString &title) {
        const std::unique_ptr<QMenu> menu(pane->generateContextMenu(element));
        QAction *item = itemTitled(*menu, title);
        return item && item->isEnabled();
    };
    EXPECT_EQ(texts(element("Orders")),
              (QStringList{"Open Info on Orders", "Favourite", "-", "Open in New Tab", "Open in New Window",
                           "-", "Import Data", "Export Data", "-", "Create New", "-", "Truncate…", "Drop…",
                           "-", "Reload Connection Info", "Show Browser Panel"}));
    // Without an element, only the commands that need none remain.
    EXPECT_EQ(texts(nullptr),
              (QStringList{"Create New", "-", "Reload Connection Info", "Show Browser Panel"}));
    const BrowserElementPtr constraint =
        f.controller->dataBrowserElementStore()->findElementInStoreWithName("EMP_FK", "HR");
    const BrowserElementPtr index = element("EMP_PK");
    struct Case {
        BrowserElementPtr element;
        bool truncate;
        bool drop;
    };
    // The cases follow FakeDefinitions. The table may be truncated and dropped, the index only
    // dropped, the constraint neither.
    for (const Case &c :
         {Case{element("Orders"), true, true}, Case{index, false, true}, Case{constraint, false, false}}) {
        SCOPED_TRACE(c.element->name().toStdString());
        EXPECT_EQ(enabled(c.element, "Truncate…"), c.truncate);
        EXPECT_EQ(enabled(c.element, "Drop…"), c.drop);
        // Import Data may appear only for TABLE elements.
        EXPECT_FALSE(texts(c.element).contains("Import Data") && c.element->type() != "TABLE");
    }

    // The "New" menu lists what the database can create, enabled where it can now.
    const std::unique_ptr<QMenu> create(pane->generateNewMenu());
    EXPECT_EQ(menuTexts(*create), (QStringList{"Table", "Index"}));
    EXPECT_TRUE(create->actions().at(0)->isEnabled());
    EXPECT_FALSE(create->actions().at(1)->isEnabled());
    create->actions().at(0)->trigger();
    EXPECT_EQ(definitions.created, QStringList{"TABLE"});

    // The menu-bar commands act on the selection.
    EXPECT_FALSE(pane->validateAction("menuInfo:"));
    QAction info;
    // The command is identified by the vornAction property, as a menu-bar item would be.
    info.setProperty("vornAction", "menuInfo:");
    pane->validateMenuItem(&info);
    EXPECT_EQ(info.text(), "&Open Info on Object");
    selectByClick(row(BrowserElementSection::TablesAndViews, "Orders"));
    for (const char *action : {"menuInfo:", "menuFavourite:", "menuTruncate:", "menuDrop:"})
        EXPECT_TRUE(pane->validateAction(action)) << action;
    pane->validateMenuItem(&info);
    EXPECT_EQ(info.text(), "&Open Info on Orders");
    QAction favourite;
    favourite.setProperty("vornAction", "menuFavourite:");
    // Called twice: the first call adds Orders to the favourites and the second removes it, as
    // validateMenuItem reports through the check mark.
    pane->menuFavourite(&favourite);
    pane->validateMenuItem(&favourite);
    EXPECT_TRUE(favourite.isChecked());
    pane->menuFavourite(&favourite);
    pane->validateMenuItem(&favourite);
    EXPECT_FALSE(favourite.isChecked());

    // Management mode: no element commands at all.
    f.controller->toggleManagementMode();
    EXPECT_EQ(texts(element("Orders")), QStringList{"Show Browser Panel"});
    for (const char *action : {"menuInfo:", "menuFavourite:", "menuTruncate:", "menuDrop:"})
        EXPECT_FALSE(pane->validateAction(action)) << action;
    f.controller->toggleManagementMode();
}

TEST_F(BrowserViewControllerTest, HistoryMenusListTheEntriesAndNavigate)
{
    // With no history yet, the back menu is empty but still carries its title.
    std::unique_ptr<QMenu> back(pane->historyMenu(true));
    EXPECT_TRUE(back->actions().isEmpty());
    EXPECT_EQ(back->title(), "Navigation Menu");
    for (const QString &name : QStringList{"Customers", "Items", "Stock"})
        selectByClick(row(BrowserElementSection::TablesAndViews, name));
    EXPECT_TRUE(pane->validateAction("navigateBack:"));
    EXPECT_FALSE(pane->validateAction("navigateForward:"));
    back.reset(pane->historyMenu(true));
    // After Customers, Items and Stock, the back menu lists Items then Customers, newest first.
    // Entry 1 goes back to Customers, which leaves Items and Stock forward.
    EXPECT_EQ(menuTexts(*back), (QStringList{"Items", "Customers"}));
    back->actions().at(1)->trigger();
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(document.loadedElements.last(), "Customers");
    const std::unique_ptr<QMenu> forward(pane->historyMenu(false));
    EXPECT_EQ(menuTexts(*forward), (QStringList{"Items", "Stock"}));
    EXPECT_EQ(selectedName(), "Customers");
}

TEST_F(BrowserViewControllerTest, ARefusedSchemaChangeSnapsBack)
{
    QComboBox *schemas = pane->schemaSelection();
    // While another action holds the connection, the switch is refused: the box returns to HR and
    // the store keeps HR selected.
    f.root->reservedByOther = true;
    schemas->setCurrentIndex(schemas->findText("HR2"));
    pane->schemaSelectionUpdated(nullptr);
    EXPECT_EQ(schemas->currentText(), "HR");
    EXPECT_EQ(f.controller->dataBrowserElementStore()->selectedSchema(), "HR");

    f.root->reservedByOther = false;
    // Once the connection is free, the same switch shows HR2's only object, V1.
    schemas->setCurrentIndex(schemas->findText("HR2"));
    pane->schemaSelectionUpdated(nullptr);
    EXPECT_EQ(schemas->currentText(), "HR2");
    EXPECT_EQ(rowTexts(*pane->outlineModel(), sectionRow(BrowserElementSection::TablesAndViews)),
              QStringList{"V1"});
}

TEST_F(BrowserViewControllerTest, TheBadgeFadesWithTheBackgroundUpdate)
{
    BrowserMDUpdateView *badge = pane->browserMDUpdateView();
    // The badge starts hidden at a fixed height of 35, as wide as it suggests, and its shape is
    // offset to (-6, 6).
    EXPECT_EQ(badge->alpha(), 0.0);
    EXPECT_EQ(badge->height(), 35);
    EXPECT_EQ(badge->width(), badge->suggestedWidth());
    EXPECT_EQ(badge->shape().boundingRect().topLeft(), QPointF(-6, 6));
    f.controller->setUpdatingMetaDataInBackground(true);
    pane->browserMetaDataCheckUpdated();
    // The fade is animated, so the alpha is waited for rather than read at once.
    WAIT_FOR(badge->alpha() == 1.0);
    f.controller->setUpdatingMetaDataInBackground(false);
    pane->browserMetaDataCheckUpdated();
    WAIT_FOR(badge->alpha() == 0.0);
    // The badge is a child of the pane's view.
    EXPECT_EQ(badge->parent(), pane->view());
}

TEST_F(BrowserViewControllerTest, AVisibleRectangleOfAnotherSizeLeavesTheScrollPosition)
{
    QVariantMap state;
    pane->encodeInferfaceState(state);
    ASSERT_TRUE(state.contains(BrowserViewController::visibleRectKey));
    QRect other = state.value(BrowserViewController::visibleRectKey).toRect();
    // The saved rectangle is made 40 taller and moved to y 30. Because its size no longer matches
    // the view, restoring it must leave the scroll position at 0.
    other.setHeight(other.height() + 40);
    other.moveTop(30);
    pane->decodeInferfaceState({{BrowserViewController::visibleRectKey, other}});
    EXPECT_EQ(pane->outlineView()->verticalScrollBar()->value(), 0);
}

} // namespace
