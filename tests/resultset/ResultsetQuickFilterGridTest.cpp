// The quick-filter bar, the drags of values and the context menu of the grid over a real table, in
// SQLite and PostgreSQL: typed and dropped conditions filter the rows, dragged cells carry their values
// and the condition the database words for them, and the menu offers to filter by a cell's value.
#include "ResultsetTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "kit/DragAndDroppableTableView.h"
#include "platform/NotificationCenter.h"
#include "resultset/Filter.h"
#include "resultset/QuickFilterController.h"
#include "resultset/QuickFilterItem.h"
#include "resultset/QuickFilterView.h"
#include "resultset/ResultsetSplitView.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Builds a table of four members, shows it in a grid window and hands the grid the fixture's
// controller, so each test drives the real quick-filter bar, drags and menus against live rows.
class ResultsetQuickFilterGridTest : public ResultsetDatabaseTest
{
protected:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        // When the base setup skips the database no fixture is made, which is why TearDown checks
        // fixture_ before dropping the table.
        if (IsSkipped())
            return;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000);
        // PostgreSQL names its binary type BYTEA; the photo column is left empty and serves later
        // to show that cells of a large-object column give no drag data.
        const QString blob = GetParam() == "PostgreSQL" ? "BYTEA" : "BLOB";
        // The table is dropped first so that one left by an earlier run cannot fail the CREATE.
        // The fourth row, with a quote in its name and a NULL city, matches neither Oslo nor Rome
        // and is what "id > 2" adds beside Cas.
        for (const QString &sql :
             {QString("DROP TABLE IF EXISTS vqf_member"),
              QString("CREATE TABLE vqf_member (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), "
                      "city VARCHAR(40), photo %1)")
                  .arg(blob),
              QString(
                  "INSERT INTO vqf_member (id, name, city) VALUES (1, 'Ann', 'Oslo'), (2, 'Bob', 'Rome'), "
                  "(3, 'Cas', 'Oslo'), (4, 'O''Neil', NULL)")})
            ASSERT_TRUE(fixture_->root.run(sql)) << sql.toStdString();
        ASSERT_TRUE(fixture_->showTable("vqf_member"));
        // model_ points into the fixture's controller and stays valid only while fixture_ holds
        // it.
        model_ = fixture_->controller.get();
        // The grid is shown and waited on until exposed, so that later checks of laid-out pane
        // heights run against a window on screen.
        grid_.view()->resize(900, 500);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        // grid_ is declared before fixture_, so members are destroyed in the order that lets the
        // fixture's document, which points at the grid, go first.
        fixture_->document.grid = &grid_;
        // Set only after the table is shown, so the grid builds its columns and bar from the
        // loaded result.
        grid_.setResultsetController(model_);
    }

    void TearDown() override
    {
        // The grid lets go of the controller before fixture_, which owns it, is destroyed with the
        // test object.
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->root.run("DROP TABLE IF EXISTS vqf_member");
    }

    // Reads the name column row by row in the model's order; the tests compare this list to see
    // which rows a filter left.
    QStringList names() const
    {
        QStringList shown;
        const int column = grid_.tableModel()->columnForIdentifier("name");
        for (int row = 0; row < grid_.tableModel()->rowCount(); ++row)
            shown << grid_.tableModel()->index(row, column).data().toString();
        return shown;
    }

    // Gives one index in the named column for each given row; with city and rows {0, 1, 2} the
    // cells hold Oslo, Rome, Oslo.
    QModelIndexList cells(const QString &column, const QList<int> &rows) const
    {
        QModelIndexList indexes;
        for (int row : rows)
            indexes << grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier(column));
        return indexes;
    }

    QuickFilterController *bar() const { return grid_.quickFilterController(); }

    // Finds the entry by its data, not its title, and fails the calling test when absent.
    // setCurrentIndex alone emits no activated signal in Qt, so it is emitted by hand as a user's
    // choice would.
    void choose(QComboBox *menu, const QString &code)
    {
        const int index = menu->findData(code);
        ASSERT_GE(index, 0) << code.toStdString();
        menu->setCurrentIndex(index);
        emit menu->activated(index);
    }

    // Outlives the fixture, whose document lets go of it.
    ResultsetViewController grid_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetController *model_ = nullptr;
};

// Each test runs once per database, its name ending in the database's name.
INSTANTIATE_TEST_SUITE_P(Databases, ResultsetQuickFilterGridTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto &info) { return info.param.toStdString(); });

TEST_P(ResultsetQuickFilterGridTest, AConditionTypedIntoTheBarFiltersTheGrid)
{
    // One blank row at first, and the top pane is 30 high for that single row.
    ASSERT_EQ(bar()->rows().size(), 1);
    EXPECT_EQ(grid_.resultsetSplitView()->topPane()->height(), 30);
    const QList<VisualShortcut> shortcuts = grid_.visualShortcuts();
    // The second visual shortcut is the one that selects the bar, Ctrl+Alt+F.
    ASSERT_EQ(shortcuts.size(), 2);
    EXPECT_EQ(shortcuts[1].keyEquivalent, "f");
    EXPECT_EQ(shortcuts[1].modifierFlags, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(shortcuts[1].subTitle, "Select the QuickFilter");
    QuickFilterItem *row = bar()->rows().first();
    choose(row->columnsMenu(), "city");
    choose(row->operatorsMenu(), "=");
    QTest::keyClicks(row->searchField(), "Oslo");
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR_EQ(names(), (QStringList{"Ann", "Cas"}));
    // The condition's values hold "Oslo" itself, so the value reaches the database apart from the
    // SQL text.
    EXPECT_EQ(model_->filterAndSort().conditions().values(), QVariantList{"Oslo"});

    // A quote in the value is a value, not SQL.
    choose(row->columnsMenu(), "name");
    choose(row->operatorsMenu(), "=");
    // Selecting all makes the typed name replace "Oslo" instead of being appended to it.
    row->searchField()->selectAll();
    QTest::keyClicks(row->searchField(), "O'Neil");
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR_EQ(names(), QStringList{"O'Neil"});
}

TEST_P(ResultsetQuickFilterGridTest, ACustomConditionRefusedWhileTypingKeepsTheRowsFilterable)
{
    // The filter is set on the model directly; the reset passed to the grid afterwards makes the
    // bar show it.
    model_->filterAndSort().updateQuickFilterWithColumns({"city"}, {"="}, {"Oslo"});
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR_EQ(names(), (QStringList{"Ann", "Cas"}));
    grid_.resultsetReset();
    QuickFilterItem *row = bar()->rows().first();
    // Switches the bar's row to a custom condition typed as SQL.
    choose(row->columnsMenu(), "__CUSTOM_FILTER__");
    ASSERT_TRUE(fixture_->waitForIdle());
    // Halfway through typing the condition is no SQL the database takes.
    row->textField()->setPlainText("id >");
    ASSERT_TRUE(fixture_->waitForIdle());
    // The half-typed condition is marked invalid, yet refreshing stays possible and the quick
    // filter is not disabled.
    EXPECT_FALSE(model_->filterAndSort().quickFilterValid());
    EXPECT_TRUE(model_->canRefresh()) << "the rows shown are still the table's";
    EXPECT_FALSE(model_->disableQuickFilter());
    // A custom row is taller: 4 for the bar plus 72 for its text field.
    ASSERT_WAIT_FOR_EQ(grid_.resultsetSplitView()->topPane()->height(), 4 + 72);
    row->textField()->setPlainText("id > 2");
    ASSERT_TRUE(fixture_->waitForIdle());
    // "id > 2" keeps ids 3 and 4, Cas and O'Neil.
    ASSERT_WAIT_FOR_EQ(names(), (QStringList{"Cas", "O'Neil"}));
    EXPECT_TRUE(model_->filterAndSort().quickFilterValid());
}

TEST_P(ResultsetQuickFilterGridTest, DraggedCellsCarryTheirValuesAndTheirCondition)
{
    // Three cells of which two hold Oslo: the text carries each distinct value once, each followed
    // by a line feed, while the filter still keeps all three row indexes.
    std::unique_ptr<QMimeData> data(grid_.tableModel()->mimeData(cells("city", {0, 1, 2})));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Oslo\nRome\n");
    const FilterPtr filter = Filter::fromArchive(data->data(Filter::filterItemType));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->columnName(), "city");
    EXPECT_EQ(filter->values(), (QStringList{"Oslo", "Rome"}));
    EXPECT_EQ(filter->rowIndexes(), (QList<qint64>{0, 1, 2}));
    EXPECT_FALSE(filter->isNot());
    ASSERT_NE(filter->element(), nullptr);
    EXPECT_EQ(filter->element()->name(), "vqf_member");
    EXPECT_EQ(filter->element()->browserType(), BrowserElement::Table);
    const QString condition = QString::fromUtf8(data->data(Filter::sqlFilterItemType));
    // The SQL flavour words several values as an IN list with quoted literals.
    EXPECT_TRUE(condition.contains("IN")) << condition.toStdString();
    EXPECT_TRUE(condition.contains("'Oslo'")) << condition.toStdString();

    // Alt during the drag negates it, and back.
    grid_.dragAndDroppableTableViewNeedsUpdatedPasteboard(nullptr, data.get(), Qt::AltModifier);
    EXPECT_TRUE(Filter::fromArchive(data->data(Filter::filterItemType))->isNot());
    const QString negated = QString::fromUtf8(data->data(Filter::sqlFilterItemType));
    EXPECT_TRUE(negated.contains("NOT")) << negated.toStdString();
    grid_.dragAndDroppableTableViewNeedsUpdatedPasteboard(nullptr, data.get(), Qt::NoModifier);
    EXPECT_FALSE(Filter::fromArchive(data->data(Filter::filterItemType))->isNot());
    EXPECT_EQ(QString::fromUtf8(data->data(Filter::sqlFilterItemType)), condition);

    // Nothing to drag from the row numbers or a large object.
    EXPECT_EQ(std::unique_ptr<QMimeData>(grid_.tableModel()->mimeData({grid_.tableModel()->index(0, 0)})),
              nullptr);
    EXPECT_EQ(std::unique_ptr<QMimeData>(grid_.tableModel()->mimeData(cells("photo", {0, 1}))), nullptr);
}

TEST_P(ResultsetQuickFilterGridTest, AGridValueDroppedOnTheBarFiltersByIt)
{
    std::unique_ptr<QMimeData> data(grid_.tableModel()->mimeData(cells("name", {1})));
    ASSERT_NE(data, nullptr);
    QuickFilterView *view = bar()->view();
    // The bar must accept the drag's enter event before the drop is sent, as a real drag would.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR_EQ(names(), QStringList{"Bob"});
    // The dropped value fills the existing blank row instead of adding one.
    ASSERT_EQ(bar()->rows().size(), 1) << "the blank row took the value";
    EXPECT_EQ(bar()->request(), (QuickFilterRequest{{"name"}, {"="}, {"Bob"}}));

    // Two values become one custom condition worded by the database.
    Filter pair;
    pair.setColumnName("city");
    pair.setValues({"Oslo", "Rome"});
    bar()->quickFilterReceivedFilterItem(pair);
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_EQ(bar()->rows().size(), 2);
    EXPECT_TRUE(bar()->rows()[1]->isCustomFilter());
    // 4 for the bar, 26 for the plain row and 72 for the custom one: 102, which the top pane then
    // takes.
    EXPECT_EQ(bar()->requiredHeight(), 4 + 26 + 72);
    // Bob lives in Rome, which the Oslo-or-Rome condition keeps, so the rows do not change.
    ASSERT_WAIT_FOR_EQ(names(), QStringList{"Bob"});
    ASSERT_WAIT_FOR_EQ(grid_.resultsetSplitView()->topPane()->height(), 102);
}

TEST_P(ResultsetQuickFilterGridTest, DragsAreAnnouncedWithTheirFilter)
{
    QStringList seen;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    QList<QString> columns;
    // Each observer records its notification's name and the column of the filter it carries; the
    // lambda holds the lists by reference.
    auto observe = [&](const QString &name) {
        return center.addObserver(name, nullptr, [&seen, &columns, name](const Notification &notification) {
            seen << name;
            columns << qvariant_cast<FilterPtr>(notification.userInfo.value("filter"))->columnName();
        });
    };
    const auto began = observe(GridDrags::beganDragNotification);
    const auto updated = observe(GridDrags::updatedDragNotification);
    const auto ended = observe(GridDrags::endedDragNotification);
    std::unique_ptr<QMimeData> data(grid_.tableModel()->mimeData(cells("city", {0})));
    // Begin, move, Alt, move, end: the first move changes nothing, the second follows a change of
    // modifiers, so three notifications are expected.
    grid_.dragAndDroppableTableViewDragBegan(nullptr);
    grid_.dragAndDroppableTableViewDragMoved(nullptr);
    grid_.dragAndDroppableTableViewNeedsUpdatedPasteboard(nullptr, data.get(), Qt::AltModifier);
    grid_.dragAndDroppableTableViewDragMoved(nullptr);
    grid_.dragAndDroppableTableViewDragEnded(nullptr);
    // Observers are removed before the checks, so none is left holding references to this test's
    // locals.
    for (const auto &observer : {began, updated, ended})
        center.removeObserver(observer);
    EXPECT_EQ(seen, (QStringList{GridDrags::beganDragNotification, GridDrags::updatedDragNotification,
                                 GridDrags::endedDragNotification}))
        << "a move announces only a change of the modifiers";
    EXPECT_EQ(columns, (QList<QString>{"city", "city", "city"}));
}

TEST_P(ResultsetQuickFilterGridTest, TheContextMenuFiltersByTheClickedValue)
{
    const int nameColumn = grid_.tableModel()->columnForIdentifier("name");
    auto titles = [](QMenu *menu) {
        QStringList list;
        for (QAction *action : menu->actions())
            list << (action->isSeparator() ? QString("---") : action->text());
        return list;
    };
    std::unique_ptr<QMenu> menu(
        grid_.dragAndDroppableTableViewNeedsMenuForRow(nullptr, 0, nameColumn, false));
    ASSERT_NE(menu, nullptr);
    // With nothing filtering the menu offers to find the value in the table, but not to add it to
    // a filter.
    EXPECT_EQ(
        titles(menu.get()),
        (QStringList{"Refresh", "Add record", "Remove record", "Duplicate record", "Cancel Edit", "---",
                     "Copy", "---", "Find name: \"Ann\" in vqf_member", "---", "Edit Value", "Edit Record"}))
        << "no add item while nothing filters";
    // The table has rows 0 to 3, so row 4 lies below the last.
    EXPECT_EQ(grid_.dragAndDroppableTableViewNeedsMenuForRow(nullptr, 4, nameColumn, false), nullptr)
        << "below the last row";
    EXPECT_EQ(grid_.dragAndDroppableTableViewNeedsMenuForRow(nullptr, 0, nameColumn, true), nullptr)
        << "a cell being typed into has its own menu";

    model_->filterAndSort().updateQuickFilterWithColumns({"city"}, {"="}, {"Oslo"});
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR_EQ(names(), (QStringList{"Ann", "Cas"}));
    // Under city = Oslo the shown rows are Ann and Cas, so row 1 is Cas.
    menu.reset(grid_.dragAndDroppableTableViewNeedsMenuForRow(nullptr, 1, nameColumn, false));
    ASSERT_NE(menu, nullptr);
    const QStringList withFilter = titles(menu.get());
    ASSERT_TRUE(withFilter.contains("Add name: \"Cas\" to filter")) << withFilter.join("|").toStdString();
    for (QAction *action : menu->actions()) {
        if (action->text() == "Add name: \"Cas\" to filter")
            action->trigger();
    }
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR_EQ(names(), QStringList{"Cas"});
    // Adding appends a condition to the one already there instead of replacing it.
    EXPECT_EQ(bar()->request(), (QuickFilterRequest{{"city", "name"}, {"=", "="}, {"Oslo", "Cas"}}));

    // Under Oslo and Cas row 0 is Cas; its find item swaps the whole filter for name = Cas.
    menu.reset(grid_.dragAndDroppableTableViewNeedsMenuForRow(nullptr, 0, nameColumn, false));
    for (QAction *action : menu->actions()) {
        if (action->text() == "Find name: \"Cas\" in vqf_member")
            action->trigger();
    }
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(bar()->request(), (QuickFilterRequest{{"name"}, {"="}, {"Cas"}})) << "find replaces the filter";
}

TEST_P(ResultsetQuickFilterGridTest, TheOptionsMenuOffersStoredFiltersAndClearing)
{
    // Menu items are found by object name, not by title.
    auto find = [](QMenu *menu, const QString &name) { return menu->findChild<QAction *>(name); };
    // Both databases' tables share the test's connection identifier, and so their stored filters.
    for (const QString &name : model_->storedFilters().names())
        ASSERT_TRUE(model_->storedFilters().remove(name));
    std::unique_ptr<QMenu> menu(bar()->generateContextMenu());
    QMenu *stored = menu->findChild<QMenu *>("storedfiltermenu");
    ASSERT_NE(stored, nullptr);
    // With nothing stored the stored-filter submenu is disabled, no update item exists and stored
    // filters cannot be edited, while clearing is always offered.
    EXPECT_FALSE(stored->menuAction()->isEnabled()) << "nothing stored yet";
    EXPECT_EQ(find(menu.get(), "updateCurrentFilter"), nullptr);
    EXPECT_FALSE(find(menu.get(), "editStoredFilters")->isEnabled());
    EXPECT_TRUE(find(menu.get(), "clearFilterAndSort")->isEnabled());

    model_->filterAndSort().updateQuickFilterWithColumns({"city"}, {"="}, {"Oslo"});
    ASSERT_TRUE(fixture_->waitForIdle());
    // Stores the current Oslo filter under a name, which then titles both the submenu entry and
    // the update item.
    ASSERT_TRUE(model_->storedFilters().store("Oslo people"));
    menu.reset(bar()->generateContextMenu());
    stored = menu->findChild<QMenu *>("storedfiltermenu");
    ASSERT_EQ(stored->actions().size(), 1);
    EXPECT_EQ(stored->actions().first()->text(), "Oslo people");
    EXPECT_TRUE(stored->menuAction()->isEnabled());
    ASSERT_NE(find(menu.get(), "updateCurrentFilter"), nullptr);
    EXPECT_EQ(find(menu.get(), "updateCurrentFilter")->text(), "Update 'Oslo people' Filter");
    EXPECT_TRUE(find(menu.get(), "editStoredFilters")->isEnabled()) << "a stored filter can be edited";

    find(menu.get(), "clearFilterAndSort")->trigger();
    ASSERT_TRUE(fixture_->waitForIdle());
    grid_.resultsetReset(); // the document passes the model's reset on
    // Clearing brings back all four rows and leaves the bar a single blank row.
    ASSERT_WAIT_FOR_EQ(names().size(), 4);
    EXPECT_EQ(bar()->rows().size(), 1);
    EXPECT_EQ(bar()->rows().first()->value(), "");

    menu.reset(bar()->generateContextMenu());
    stored = menu->findChild<QMenu *>("storedfiltermenu");
    ASSERT_EQ(stored->actions().size(), 1);
    // Choosing the stored filter restores city = Oslo in both the bar and the rows.
    stored->actions().first()->trigger();
    ASSERT_TRUE(fixture_->waitForIdle());
    grid_.resultsetReset();
    ASSERT_WAIT_FOR_EQ(names(), (QStringList{"Ann", "Cas"}));
    EXPECT_EQ(bar()->request(), (QuickFilterRequest{{"city"}, {"="}, {"Oslo"}}));
}

// PostgreSQL would make the other connection wait for this one's lock on the table.
using ResultsetQuickFilterSqliteTest = ResultsetQuickFilterGridTest;
// Runs only on SQLite.
INSTANTIATE_TEST_SUITE_P(Databases, ResultsetQuickFilterSqliteTest, ::testing::Values("SQLite"),
                         [](const auto &info) { return info.param.toStdString(); });

TEST_P(ResultsetQuickFilterSqliteTest, AFailedClearLeavesTheBarShowingWhatStillFilters)
{
    model_->filterAndSort().updateQuickFilterWithColumns({"city"}, {"="}, {"Oslo"});
    ASSERT_TRUE(fixture_->waitForIdle());
    grid_.resultsetReset();
    ASSERT_EQ(bar()->request(), (QuickFilterRequest{{"city"}, {"="}, {"Oslo"}}));
    // Another connection takes the table away, so reading it again fails.
    ResultsetFixture other(target_, 2000);
    ASSERT_TRUE(other.root.run("DROP TABLE vqf_member"));
    std::unique_ptr<QMenu> menu(bar()->generateContextMenu());
    menu->findChild<QAction *>("clearFilterAndSort")->trigger();
    ASSERT_TRUE(fixture_->waitForIdle());
    // Lets queued events reach the bar and grid before they are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->request(), (QuickFilterRequest{{"city"}, {"="}, {"Oslo"}}));
    // The grid keeps the rows it had, matching the condition still shown in the bar, and the
    // failure is reported as an alert.
    EXPECT_EQ(names(), (QStringList{"Ann", "Cas"})) << "the rows the bar describes";
    EXPECT_TRUE(fixture_->alerts().join("\n").contains("reading from the resultset"));
}

TEST_P(ResultsetQuickFilterGridTest, AStatementsResultHasNoBarButItsValuesDrag)
{
    // A statement's result has no table to filter by, so the top pane gets no height.
    ASSERT_TRUE(fixture_->show("SELECT name FROM vqf_member"));
    grid_.resultsetReset();
    EXPECT_EQ(grid_.resultsetSplitView()->topPane()->height(), 0);
    std::unique_ptr<QMimeData> data(grid_.tableModel()->mimeData(cells("name", {0})));
    ASSERT_NE(data, nullptr);
    const FilterPtr filter = Filter::fromArchive(data->data(Filter::filterItemType));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->element(), nullptr);
    // Its dragged values still carry a filter, whose element is marked as a statement result
    // rather than a table.
    EXPECT_EQ(filter->element()->browserType(), BrowserElement::StatementResult);
}

TEST(ResultsetContextMenuTest, LongValuesLoseTheirMiddleInTitles)
{
    EXPECT_EQ(GridContextMenu::shownMenuValue("Ann"), "\"Ann\"");
    // 28 characters plus the two quotes make 30, and such a value is kept whole.
    const QString thirty(28, 'a');
    EXPECT_EQ(GridContextMenu::shownMenuValue(thirty), "\"" + thirty + "\"") << "30 characters quoted";
    // 19 + 2 + 17 = 38 characters: the title keeps the first 14 and the last 14 around an
    // ellipsis, dropping the two c's from the middle.
    const QString forty = QString(19, 'b') + "cc" + QString(17, 'd');
    EXPECT_EQ(GridContextMenu::shownMenuValue(forty),
              "\"" + QString(14, 'b') + "…" + QString(14, 'd') + "\"");
}

} // namespace
