// The grid's click rules, the mark of the row with unsent changes, the items of a cell editor's context
// menu and a column dragged out by its header, offscreen over a real SQLite table with a large-object
// column; sequences on the PostgreSQL and MariaDB test servers.
#include "ResultsetTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "kit/DragAndDropItemSource.h"
#include "kit/DragAndDroppableTableView.h"
#include "kit/DragAndDroppableTableViewOtherView.h"
#include "kit/DragAndDroppableTableViewSourceView.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetHeaderView.h"
#include "resultset/ResultsetRowNumberDelegate.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Holds a ResultsetFixture and the grid under test, and show() binds the two. Because grid is
// declared after fixture, the grid is destroyed first, so the fixture's controller outlives the
// view that points at it.
class GridFixture
{
public:
    explicit GridFixture(const DatabaseTarget &target)
        : fixture(std::make_unique<ResultsetFixture>(target, 2000))
    {
    }

    // Runs before either member is destroyed. It unbinds the controller and then clears the
    // document's pointer to the grid, the reverse of the order show() set them in, so neither
    // keeps a pointer into the other while they are torn down.
    ~GridFixture()
    {
        grid.setResultsetController(nullptr);
        fixture->document.grid = nullptr;
    }

    ::testing::AssertionResult show(const QString &table)
    {
        // Returns an AssertionResult so that a caller's ASSERT_TRUE reports which step failed. If
        // the table cannot be shown, the grid is neither shown nor bound.
        if (::testing::AssertionResult shown = fixture->showTable(table); !shown)
            return shown;
        // A fixed size gives the view room for the few rows and columns that the tests click by
        // position.
        grid.view()->resize(800, 400);
        grid.view()->show();
        // The tests send mouse events at computed positions, so the view has to be exposed before
        // they start.
        if (!QTest::qWaitForWindowExposed(grid.view()))
            return ::testing::AssertionFailure() << "the grid is not shown";
        // The document is told of the grid before the controller is bound, and the destructor
        // undoes these two steps in reverse.
        fixture->document.grid = &grid;
        grid.setResultsetController(fixture->controller.get());
        return ::testing::AssertionSuccess();
    }

    QTableView *table() const { return grid.tableView(); }
    QModelIndex index(int row, int column) const { return grid.tableModel()->index(row, column); }
    // Gives the display text of a cell. A NULL value comes back as an invalid QVariant, whose
    // toString() is empty.
    QString cell(int row, int column) const { return index(row, column).data().toString(); }
    // Finds the in-place editor through focus. It is null when focus is on the table, on a popup,
    // or on anything that is not a QLineEdit.
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }
    // visualRect is in viewport coordinates, which is what mouse events sent to viewport() expect.
    QPoint centre(int row, int column) const { return table()->visualRect(index(row, column)).center(); }
    void click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, centre(row, column));
    }
    void doubleClick(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The single click goes first so that the double click lands on a row that is already
        // selected and current.
        click(row, column, modifiers);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, modifiers, centre(row, column));
    }

    std::unique_ptr<ResultsetFixture> fixture;
    ResultsetViewController grid;
};

// Each test gets a SQLite table called item with five rows. In the grid, column 0 holds the row
// numbers, column 1 the id, column 2 the name and column 3 the BLOB column data, which stays NULL.
class ResultsetGridClicksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // folder_ is declared before grid_, so the temporary directory that holds the database
        // outlives the grid and its fixture.
        grid_ = std::make_unique<GridFixture>(sqliteTarget(folder_));
        ResultsetFixture &f = *grid_->fixture;
        ASSERT_TRUE(f.root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40), data BLOB)"));
        // Inserts ids 1 to 5 with names n1 to n5, so grid row r shows the name n(r+1): row 1 reads
        // n2 and row 3 reads n4.
        for (int id = 1; id <= 5; ++id)
            ASSERT_TRUE(f.root.run(QString("INSERT INTO item (id, name) VALUES (%1, 'n%1')").arg(id)));
        ASSERT_TRUE(grid_->show("item"));
    }

    QTemporaryDir folder_;
    std::unique_ptr<GridFixture> grid_;
};

// The context menu that is open; null when none is.
QMenu *shownMenu()
{
    // Popup menus are top-level widgets, so only this list needs scanning, and the first visible
    // one is returned.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Records what a drag would carry, and starts none.
class RefusingDragDelegate : public DragAndDroppableTableViewDelegate
{
public:
    // Counts the call and keeps the MIME formats offered, then returns null, so no item source is
    // made and nothing is dragged.
    DragAndDropItemSource *dragAndDroppableTableViewItemFromPasteboard(DragAndDroppableTableView *,
                                                                       const QMimeData *data) override
    {
        ++asked;
        formats = data->formats();
        return nullptr;
    }
    int asked = 0;
    QStringList formats;
};
} // namespace

TEST_F(ResultsetGridClicksTest, AltClickOnTheSelectedRowOpensThePopupButNotOnALargeObject)
{
    GridFixture &g = *grid_;
    // A plain click selects row 1, so the Alt+click that follows hits the selected row.
    g.click(1, 2);
    EXPECT_FALSE(g.grid.cellEditor() && g.grid.cellEditor()->active()) << "a plain click only selects";

    // Row 1, column 2 is the name cell holding n2, which the popup must show.
    g.click(1, 2, Qt::AltModifier);
    CellEditorControllerViewController *popup = g.grid.cellEditor();
    ASSERT_TRUE(popup && popup->active());
    EXPECT_EQ(popup->editingRow(), 1);
    EXPECT_EQ(popup->editingColumnName(), "name");
    EXPECT_EQ(popup->stringValue(), "n2");
    // Hiding ends the popup; the same controller object is checked again below.
    popup->hide();

    // Column 3 is the BLOB column.
    g.click(2, 3, Qt::AltModifier);
    EXPECT_FALSE(popup->active()) << "a large object is not typed into";
    EXPECT_EQ(g.editor(), nullptr);
}

TEST_F(ResultsetGridClicksTest, DoubleClickTypesInPlaceButNotWithAlt)
{
    GridFixture &g = *grid_;
    g.doubleClick(3, 2, Qt::AltModifier);
    // Lets an editor that would open on a later pass of the event loop appear before the check.
    QApplication::processEvents();
    EXPECT_EQ(g.editor(), nullptr);

    g.doubleClick(3, 2);
    // Waits because the editor opens after further events are processed; row 3's name is n4.
    ASSERT_WAIT_FOR(g.editor() != nullptr);
    EXPECT_EQ(g.editor()->text(), "n4");
    EXPECT_EQ(g.table()->currentIndex(), g.index(3, 2));
}

TEST_F(ResultsetGridClicksTest, TheRowWithUnsentChangesIsMarkedUntilItIsWritten)
{
    GridFixture &g = *grid_;
    // The delegate of column 0 draws the row numbers and tracks which rows carry edits.
    auto *rowNumbers = qobject_cast<ResultsetRowNumberDelegate *>(g.table()->itemDelegateForColumn(0));
    ASSERT_NE(rowNumbers, nullptr);
    g.doubleClick(2, 2);
    ASSERT_WAIT_FOR(g.editor() != nullptr);
    EXPECT_FALSE(rowNumbers->isEdited(2)) << "nothing typed yet";
    g.editor()->setText("changed");
    // Moving focus from the editor to the table puts the typed text into the model, and only after
    // that is row 2 marked.
    g.table()->setFocus();
    EXPECT_TRUE(rowNumbers->isEdited(2));
    EXPECT_FALSE(rowNumbers->isEdited(1));

    // cancel drops the row's edit.
    g.grid.cancel(nullptr);
    EXPECT_FALSE(rowNumbers->isEdited(2)) << "a dropped edit leaves no mark";

    g.doubleClick(2, 2);
    ASSERT_WAIT_FOR(g.editor() != nullptr);
    g.editor()->setText("written");
    g.table()->setFocus();
    ASSERT_TRUE(rowNumbers->isEdited(2));
    // Moving the selection off row 2 writes that row, and waitForIdle lets the write finish before
    // the mark is checked.
    g.table()->selectRow(4);
    ASSERT_TRUE(g.fixture->waitForIdle());
    EXPECT_FALSE(rowNumbers->isEdited(2)) << "the row was written when the selection left it";
    EXPECT_EQ(g.cell(2, 2), "written");
    EXPECT_FALSE(ResultsetRowNumberDelegate::editedToolTip().isEmpty());
}

TEST_F(ResultsetGridClicksTest, TheCellEditorsMenuInsertsDatesAndIgnoresMalformedSequenceItems)
{
    GridFixture &g = *grid_;
    g.doubleClick(0, 2);
    ASSERT_WAIT_FOR(g.editor() != nullptr);
    QLineEdit *editor = g.editor();
    // With a custom policy the editor emits customContextMenuRequested instead of showing Qt's own
    // menu, so emitting the signal here opens the grid's menu without a real right-click.
    ASSERT_EQ(editor->contextMenuPolicy(), Qt::CustomContextMenu);
    emit editor->customContextMenuRequested(QPoint(2, 2));
    QMenu *menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction *item : menu->actions())
        titles << item->text();
    EXPECT_TRUE(titles.contains("Insert Current Date"));
    EXPECT_EQ(titles.last(), "Insert Current Time and Date");
    EXPECT_FALSE(titles.join("|").contains("Use Sequence")) << "SQLite has no sequences";
    // The date items must come after at least three entries, the standard text commands.
    EXPECT_GT(titles.indexOf("Insert Current Date"), 2) << "after the standard text commands";
    // The expected text comes from the same editorValues() call, so the test does not depend on
    // how the date is formatted.
    menu->actions()[titles.indexOf("Insert Current Date")]->trigger();
    menu->close();
    EXPECT_EQ(editor->text(), g.fixture->controller->editorValues().dateValueForEditor());

    // Sequence items carry a two-item list of sequence name and column name, as the sequence test
    // checks. A one-item list, and then a null sender, must both leave the editor's text as it
    // was.
    QObject malformed;
    malformed.setProperty("representedObject", QStringList{"only one"});
    g.grid.selectSequence(&malformed);
    g.grid.selectSequence(nullptr);
    EXPECT_EQ(editor->text(), g.fixture->controller->editorValues().dateValueForEditor());
}

TEST_F(ResultsetGridClicksTest, AHeaderDraggedDownDragsItsWholeColumnButNotALargeObject)
{
    GridFixture &g = *grid_;
    auto *view = qobject_cast<DragAndDroppableTableView *>(g.table());
    ASSERT_NE(view, nullptr);
    RefusingDragDelegate drags;
    view->setDragDelegate(&drags);
    auto *header = qobject_cast<ResultsetHeaderView *>(g.table()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    const auto dragDown = [&](int column) {
        // The press is at the horizontal centre of the section, 8 pixels down inside the header.
        const QPoint start(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 8);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, start);
        // Built by hand so that the move carries the left button in buttons() as held, with no
        // button of its own changing; moving 4 pixels down is the drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start) + QPointF(0, 4),
                         header->viewport()->mapToGlobal(start), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, start + QPoint(0, 4));
    };
    dragDown(2);
    // One call means the name column's drag reached the delegate carrying some MIME data.
    EXPECT_EQ(drags.asked, 1) << "the name column goes out";
    EXPECT_FALSE(drags.formats.isEmpty());
    dragDown(3);
    dragDown(0);
    EXPECT_EQ(drags.asked, 1) << "neither the large object nor the row numbers";
    // drags is a local, so the view must not keep a pointer to it once this test ends.
    view->setDragDelegate(nullptr);
}

class ResultsetSequenceMenuTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        auto server = serverTarget(GetParam());
        VORN_REQUIRE_SERVER(server, GetParam().toStdString());
        grid_ = std::make_unique<GridFixture>(*server);
        ResultsetFixture &f = *grid_->fixture;
        // Dropping first lets a rerun on the same server start from the same state. The sequence
        // starts at 41, which is the value the menu item must type.
        for (const QString &sql :
             {QString("DROP TABLE IF EXISTS vgc_item"), QString("DROP SEQUENCE IF EXISTS vgc_seq"),
              QString("CREATE TABLE vgc_item (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40))"),
              QString("INSERT INTO vgc_item VALUES (1, 'one')"),
              QString("CREATE SEQUENCE vgc_seq START WITH 41")})
            ASSERT_TRUE(f.root.run(sql)) << sql.toStdString();
        ASSERT_TRUE(grid_->show("vgc_item"));
    }

    std::unique_ptr<GridFixture> grid_;
};

TEST_P(ResultsetSequenceMenuTest, ASequenceItemTypesTheNextValueAndIsOfferedFirstNextTime)
{
    GridFixture &g = *grid_;
    QString last;
    // Before any use, the id column is offered vgc_seq and the last-used sequence comes back
    // empty.
    EXPECT_TRUE(g.fixture->controller->editorValues().sequencesForColumn("id", &last).contains("vgc_seq"));
    EXPECT_TRUE(last.isEmpty());

    // Row 0, column 1 is the id cell.
    g.doubleClick(0, 1);
    ASSERT_WAIT_FOR(g.editor() != nullptr);
    emit g.editor()->customContextMenuRequested(QPoint(2, 2));
    QMenu *shown = shownMenu();
    ASSERT_NE(shown, nullptr);
    // The sequences sit in a submenu, found here by its object name.
    QMenu *sequences = shown->findChild<QMenu *>("sequenceMenu");
    ASSERT_NE(sequences, nullptr);
    QAction *item = nullptr;
    for (QAction *action : sequences->actions()) {
        if (action->text() == "vgc_seq")
            item = action;
    }
    ASSERT_NE(item, nullptr);
    // Has the same two-item shape, sequence then column, that the malformed item in the SQLite
    // test lacks.
    EXPECT_EQ(item->property("representedObject").toStringList(), (QStringList{"vgc_seq", "id"}));
    item->trigger();
    shown->close();
    EXPECT_EQ(g.editor()->text(), "41");

    // The sequence used last heads the next menu.
    emit g.editor()->customContextMenuRequested(QPoint(2, 2));
    shown = shownMenu();
    ASSERT_NE(shown, nullptr);
    QStringList titles;
    for (QAction *action : shown->actions())
        titles << action->text();
    shown->close();
    // After one use, the top level of the menu offers that sequence by name.
    EXPECT_TRUE(titles.contains("Use Sequence \"vgc_seq\"")) << titles.join(", ").toStdString();
}

// Creates one instance per named server, and each name is passed to serverTarget.
INSTANTIATE_TEST_SUITE_P(Servers, ResultsetSequenceMenuTest, ::testing::Values("PostgreSQL", "MySQL"));
