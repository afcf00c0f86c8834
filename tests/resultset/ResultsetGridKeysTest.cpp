// The result grid from the keyboard, offscreen over a real SQLite table of mixed values: the current cell
// that Left, Right, Tab and Shift+Tab move over the data columns, Ctrl+Home and Ctrl+End, Return and F2 to
// type into it, Ctrl+E and Ctrl+I for the popup and record editors, Delete asking before removing, Shift+F10
// opening the selected row's menu, and Copy taking the selected rows as tab-separated text. NULL against
// empty text in every kind of column on every database.
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/InputPanelControllerField.h"
#include "resultset/RecordEditController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// The grid of a table, shown and bound to a model over the target.
class GridOverTable
{
public:
    GridOverTable(const DatabaseTarget &target, const QString &table, const QStringList &statements)
        : fixture(std::make_unique<ResultsetFixture>(target, 2000))
    {
        fixture->root.execute("DROP TABLE " + table);
        for (const QString &statement : statements)
            EXPECT_TRUE(fixture->root.run(statement)) << statement.toStdString();
        EXPECT_TRUE(fixture->showTable(table));
        grid.view()->resize(900, 400);
        grid.view()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.view()));
        fixture->document.grid = &grid;
        grid.setResultsetController(fixture->controller.get());
    }

    ~GridOverTable()
    {
        grid.setResultsetController(nullptr);
        fixture->document.grid = nullptr;
    }

    QTableView *table() const { return grid.tableView(); }
    int column(const QString &name) const { return grid.tableModel()->columnForIdentifier(name); }
    QModelIndex index(int row, const QString &name) const
    {
        return grid.tableModel()->index(row, column(name));
    }
    QString current() const
    {
        const QModelIndex at = table()->currentIndex();
        return QString("%1:%2").arg(at.row()).arg(grid.tableModel()->identifier(at.column()));
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &selected : table()->selectionModel()->selectedRows())
            rows << selected.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }
    void selectOnly(int row) const
    {
        const QModelIndex first = grid.tableModel()->index(row, 1);
        table()->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : table(), Qt::Key(key), modifiers);
    }

    std::unique_ptr<ResultsetFixture> fixture;
    ResultsetViewController grid;
};

const QString members = QStringLiteral("member");

QStringList memberRows()
{
    return {"CREATE TABLE member (id INTEGER PRIMARY KEY, name TEXT, city TEXT, note TEXT)",
            "INSERT INTO member VALUES (1, 'Ann', 'Oslo', 'x')",
            "INSERT INTO member VALUES (2, 'Bob', NULL, '')",
            "INSERT INTO member VALUES (3, 'Cas', 'Rome', 'a' || char(9) || 'b')",
            "INSERT INTO member VALUES (4, 'Dee 😀', 'Line' || char(10) || 'break', 'say \"hi\"')",
            "INSERT INTO member VALUES (5, 'Eve', 'CR' || char(13), NULL)"};
}

class ResultsetGridKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid_ = std::make_unique<GridOverTable>(sqliteTarget(folder_), members, memberRows());
        ASSERT_EQ(grid_->table()->model()->rowCount(), 5);
        grid_->table()->setFocus();
        grid_->grid.selectResultset(nullptr);
    }

    // The visible message box, once there is one; null when none came.
    static QMessageBox *question()
    {
        QMessageBox *found = nullptr;
        const auto visibleBox = [&found] {
            for (QWidget *widget : QApplication::topLevelWidgets() + QApplication::allWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                    found = box;
            }
            return found != nullptr;
        };
        VORN_WAIT_UNTIL(visibleBox(), 5000);
        return found;
    }
    static void press(QMessageBox *box, const QString &title)
    {
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == title) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    QTemporaryDir folder_;
    std::unique_ptr<GridOverTable> grid_;
};

} // namespace

TEST_F(ResultsetGridKeysTest, TheCurrentCellMovesOverTheDataColumnsOnly)
{
    GridOverTable &g = *grid_;
    EXPECT_EQ(g.current(), "0:id") << "the grid selected starts in its first data column";
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString current;
        QList<int> selected;
    };
    const Step steps[] = {
        {Qt::Key_Left, Qt::NoModifier, "0:id", {0}},
        {Qt::Key_Right, Qt::NoModifier, "0:name", {0}},
        {Qt::Key_Tab, Qt::NoModifier, "0:city", {0}},
        {Qt::Key_Tab, Qt::NoModifier, "0:note", {0}},
        {Qt::Key_Tab, Qt::NoModifier, "1:id", {1}},
        {Qt::Key_Backtab, Qt::ShiftModifier, "0:note", {0}},
        {Qt::Key_Down, Qt::NoModifier, "1:note", {1}},
        {Qt::Key_Home, Qt::NoModifier, "1:id", {1}},
        {Qt::Key_Left, Qt::NoModifier, "1:id", {1}},
        // Ctrl+End and Ctrl+Home select the last and the first row, not only move the current cell there.
        {Qt::Key_End, Qt::ControlModifier, "4:id", {4}},
        {Qt::Key_Home, Qt::ControlModifier, "0:id", {0}},
    };
    for (const Step &step : steps) {
        g.key(step.key, step.modifiers);
        EXPECT_EQ(g.current(), step.current) << QKeySequence(step.key).toString().toStdString();
        EXPECT_EQ(g.selectedRows(), step.selected) << step.current.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), g.table());
    }
    // The last cell of the grid hands the keyboard on.
    g.table()->selectionModel()->setCurrentIndex(g.index(4, "note"), QItemSelectionModel::ClearAndSelect |
                                                                         QItemSelectionModel::Rows);
    g.key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), g.table());
}

TEST_F(ResultsetGridKeysTest, ReturnAndF2TypeIntoTheCurrentCell)
{
    GridOverTable &g = *grid_;
    g.key(Qt::Key_Right);
    g.key(Qt::Key_Return);
    ASSERT_NE(g.editor(), nullptr) << "Return opens the current cell";
    g.editor()->selectAll();
    QTest::keyClicks(g.editor(), "Anna");
    g.key(Qt::Key_Return);
    ASSERT_WAIT_FOR(g.index(0, "name").data().toString() == "Anna" &&
                    g.fixture->controller->editingRowNumber() == -1);
    EXPECT_EQ(g.current(), "1:name") << "written, and on to the next row in the same column";

    // Tab in the editor hands the text over and opens the next cell.
    g.key(Qt::Key_F2);
    ASSERT_NE(g.editor(), nullptr);
    g.editor()->selectAll();
    QTest::keyClicks(g.editor(), "Bobby");
    g.key(Qt::Key_Tab);
    ASSERT_NE(g.editor(), nullptr);
    EXPECT_EQ(g.current(), "1:city");
    EXPECT_EQ(g.index(1, "name").data().toString(), "Bobby");
    // Escape drops what the editor holds, a second Escape the row's edit.
    QTest::keyClicks(g.editor(), "Paris");
    g.key(Qt::Key_Escape);
    EXPECT_EQ(g.editor(), nullptr);
    EXPECT_FALSE(g.index(1, "city").data().isValid());
    EXPECT_EQ(g.fixture->controller->editingRowNumber(), 2);
    g.key(Qt::Key_Escape);
    EXPECT_EQ(g.fixture->controller->editingRowNumber(), -1);
    EXPECT_EQ(g.index(1, "name").data().toString(), "Bob");
    EXPECT_EQ(g.current(), "1:city");
}

TEST_F(ResultsetGridKeysTest, CtrlEAndCtrlIOpenTheEditorsOfTheCurrentRow)
{
    GridOverTable &g = *grid_;
    g.key(Qt::Key_Down);
    g.key(Qt::Key_Right);
    g.key(Qt::Key_E, Qt::ControlModifier);
    CellEditorControllerViewController *popup = g.grid.cellEditor();
    ASSERT_TRUE(popup && popup->active()) << "Ctrl+E opens the popup editor";
    EXPECT_EQ(popup->editingRow(), 1);
    EXPECT_EQ(popup->editingColumnName(), "name");
    EXPECT_EQ(popup->stringValue(), "Bob");
    popup->hide();

    g.table()->setFocus();
    g.key(Qt::Key_Down);
    g.key(Qt::Key_I, Qt::ControlModifier);
    RecordEditController *record = g.grid.recordEditController();
    ASSERT_NE(record, nullptr) << "Ctrl+I opens the record editor";
    InputPanelController *panel = record->inputPanelController();
    ASSERT_TRUE(panel->window() && panel->window()->isVisible());
    QString name;
    for (const InputPanelControllerFieldPtr &field : panel->getFields()) {
        if (field->name() == "name")
            name = field->value().toString();
    }
    EXPECT_EQ(name, "Cas") << "the record of the current row";
    panel->endSheet(0);
}

TEST_F(ResultsetGridKeysTest, DeleteAsksNamingTheCountBeforeARemovalThatIsFinal)
{
    GridOverTable &g = *grid_;
    g.key(Qt::Key_Down);
    g.key(Qt::Key_Delete);
    QMessageBox *box = question();
    ASSERT_NE(box, nullptr) << "Delete asks first";
    EXPECT_EQ(box->text(), "Remove 1 record from member?");
    EXPECT_EQ(box->informativeText(), "This cannot be undone.");
    // Escape keeps the record.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_WAIT_FOR(!box->isVisible());
    ASSERT_TRUE(g.fixture->waitForIdle());
    EXPECT_EQ(g.grid.tableModel()->rowCount(), 5);

    g.table()->selectionModel()->select(g.index(2, "id"),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g.grid.deleteRowFromContext(2);
    box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Remove 2 records from member?");
    press(box, "Remove");
    ASSERT_TRUE(g.fixture->waitForIdle());
    ASSERT_WAIT_FOR(g.grid.tableModel()->rowCount() == 3);
    EXPECT_EQ(g.index(1, "name").data().toString(), "Dee 😀");
}

// Shift+F10 opens the grid's menu for the current cell of the selected row, in the middle and on the first
// row, and leaves the selection there: what the menu does (Remove record among it) is done to that row.
TEST_F(ResultsetGridKeysTest, ShiftF10OpensTheMenuOfTheSelectedRow)
{
    GridOverTable &g = *grid_;
    for (const int row : {2, 0}) {
        SCOPED_TRACE(row);
        g.selectOnly(row);
        g.key(Qt::Key_F10, Qt::ShiftModifier);
        QMenu *menu = nullptr;
        VORN_WAIT_UNTIL((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr, 5000);
        ASSERT_NE(menu, nullptr) << "no menu";
        EXPECT_EQ(g.selectedRows(), QList<int>{row}) << "the menu is another row's";
        QStringList titles;
        for (const QAction *action : menu->actions())
            titles << action->text();
        EXPECT_TRUE(titles.contains(QString("Find id: \"%1\" in member").arg(row + 1)))
            << titles.join(", ").toStdString();
        EXPECT_TRUE(titles.contains("Remove record"));
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_WAIT_FOR(QApplication::activePopupWidget() == nullptr);
        EXPECT_EQ(g.selectedRows(), QList<int>{row});
    }
    EXPECT_EQ(g.grid.tableModel()->rowCount(), 5);
}

TEST_F(ResultsetGridKeysTest, CopyTakesTheSelectedRowsAsTabSeparatedText)
{
    GridOverTable &g = *grid_;
    QGuiApplication::clipboard()->clear();
    g.table()->selectionModel()->select(g.index(1, "id"),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (int row : {2, 3, 4})
        g.table()->selectionModel()->select(g.index(row, "id"),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(g.grid.validateAction("copy:"));
    g.key(Qt::Key_C, Qt::ControlModifier);
    const QString expected = "2\tBob\t\t\n"
                             "3\tCas\tRome\t\"a\tb\"\n"
                             "4\tDee 😀\t\"Line\nbreak\"\t\"say \"\"hi\"\"\"\n"
                             "5\tEve\t\"CR\r\"\t\n";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    // The columns as they are shown; the context menu copies the selection it was opened in.
    g.table()->horizontalHeader()->moveSection(2, 1);
    QGuiApplication::clipboard()->clear();
    std::unique_ptr<QMenu> menu(g.grid.dragAndDroppableTableViewNeedsMenuForRow(nullptr, 1, 1, false));
    ASSERT_NE(menu, nullptr);
    QAction *copy = nullptr;
    for (QAction *action : menu->actions())
        copy = action->text() == "Copy" ? action : copy;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Bob\t2\t\t\nCas\t3\tRome\t"))
        << QGuiApplication::clipboard()->text().toStdString();

    // Wherever the keyboard went (a menu dismissed, a button), the selected rows are copied; a field the
    // user types into copies its own text.
    g.table()->clearFocus();
    EXPECT_TRUE(g.grid.validateAction("copy:"));
    QLineEdit field(g.grid.view());
    field.show();
    field.setFocus();
    ASSERT_WAIT_FOR(QApplication::focusWidget() == &field);
    EXPECT_FALSE(g.grid.validateAction("copy:"));
}

// Add Record with Ctrl still held (Ctrl+=) selects the new row alone and opens its first cell, so what is
// typed fills it; Ctrl+D copies the row the same way.
TEST_F(ResultsetGridKeysTest, ANewRowIsSelectedAloneAndTypedIntoWhileCtrlIsHeld)
{
    GridOverTable &g = *grid_;
    for (const char *action : {"addRow:", "duplicate:"}) {
        SCOPED_TRACE(action);
        g.table()->setFocus();
        g.selectOnly(2);
        QTest::keyPress(g.table(), Qt::Key_Control, Qt::ControlModifier);
        ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::ControlModifier) << "Ctrl is not held";
        if (QLatin1String(action) == QLatin1String("addRow:"))
            g.grid.addRow(nullptr);
        else
            g.grid.duplicate(nullptr);
        QTest::keyRelease(g.table(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(g.selectedRows(), QList<int>{2});
        ASSERT_WAIT_FOR(g.editor() != nullptr);
        QTest::keyClicks(g.editor(), "70");
        g.table()->setFocus();
        EXPECT_EQ(g.index(2, "id").data().toString(), "70");
        g.grid.cancel(nullptr);
    }
}

// A record that cannot be found again (saved without a value for its text key) says why it cannot be
// edited when the user tries.
TEST_F(ResultsetGridKeysTest, ARowThatCannotBeEditedSaysWhy)
{
    grid_.reset();
    grid_ =
        std::make_unique<GridOverTable>(sqliteTarget(folder_, "keyed.db"), "coded",
                                        QStringList{"CREATE TABLE coded (code TEXT PRIMARY KEY, name TEXT)",
                                                    "INSERT INTO coded VALUES ('a', 'A')"});
    GridOverTable &g = *grid_;
    g.table()->setFocus();
    g.selectOnly(0);
    g.grid.addRow(nullptr);
    ASSERT_WAIT_FOR(g.editor() != nullptr);
    g.table()->setFocus();
    g.table()->setCurrentIndex(g.index(0, "name"));
    QTest::keyClick(g.table(), Qt::Key_F2);
    ASSERT_WAIT_FOR(g.editor() != nullptr);
    QTest::keyClicks(g.editor(), "no key");
    g.table()->setFocus();
    ASSERT_TRUE(g.grid.endRowEdit());
    ASSERT_TRUE(g.fixture->waitForIdle());
    g.table()->setCurrentIndex(g.index(0, "name"));
    QTest::keyClick(g.table(), Qt::Key_F2);
    EXPECT_EQ(g.editor(), nullptr);
    ASSERT_WAIT_FOR(g.fixture->status->connectionStatusText().contains("cannot be found again"));
}

// A statement's result cannot be changed: the record actions are off, and a long value opens in the popup
// editor to read, which writes nothing when it closes.
TEST_F(ResultsetGridKeysTest, AStatementsResultOpensALongValueToReadOnly)
{
    GridOverTable &g = *grid_;
    ASSERT_TRUE(g.fixture->show("SELECT id, name, substr(replace(hex(zeroblob(3000)), '0', 'ab'), 1, 5000) "
                                "AS long_text FROM member ORDER BY id"));
    g.grid.setResultsetController(g.fixture->controller.get());
    g.table()->setFocus();
    g.selectOnly(0);
    for (const char *action : {"addRow:", "deleteRow:", "duplicate:"})
        EXPECT_FALSE(g.grid.validateAction(action)) << action;
    g.table()->setCurrentIndex(g.index(0, "name"));
    EXPECT_FALSE(g.grid.validateAction("edit:")) << "a short value is read in the grid";
    g.table()->setCurrentIndex(g.index(0, "long_text"));
    EXPECT_TRUE(g.grid.validateAction("edit:"));
    QTest::keyClick(g.table(), Qt::Key_F2);
    ASSERT_WAIT_FOR(g.grid.cellEditor() && g.grid.cellEditor()->isVisible());
    EXPECT_TRUE(g.grid.cellEditor()->textView()->isReadOnly());
    EXPECT_EQ(g.grid.cellEditor()->stringValue().size(), 5000);
    QTest::keyClick(g.grid.cellEditor()->textView(), Qt::Key_Escape);
    ASSERT_WAIT_FOR(!g.grid.cellEditor()->isVisible());
    EXPECT_EQ(g.fixture->controller->rowEdits().editingRowNumber(), -1);
}

// Ctrl+End goes to the end of the result, not of the rows read so far: the rest is read up to the row
// limit (2000 here) and the last row is selected.
TEST_F(ResultsetGridKeysTest, CtrlEndReadsOnToTheEndOfTheResult)
{
    GridOverTable &g = *grid_;
    ASSERT_TRUE(g.fixture->show(numbersQuery("SQLite", 5000)));
    g.grid.setResultsetController(g.fixture->controller.get());
    ASSERT_LT(g.table()->model()->rowCount(), 2000) << "the first portion only";
    g.table()->setFocus();
    g.selectOnly(0);
    g.key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(g.fixture->waitForIdle());
    ASSERT_WAIT_FOR(g.selectedRows() == QList<int>{1999});
    EXPECT_EQ(g.table()->model()->rowCount(), 2000);
    EXPECT_EQ(g.index(1999, "n").data().toString(), "2000");
    EXPECT_EQ(g.fixture->status->connectionStatusText(), "Resultset loaded successfully");
}

namespace
{

// NULL and empty values in a text, a character large object and a binary column.
class ResultsetGridNullTest : public ResultsetDatabaseTest
{
protected:
    static QString clobType(const QString &type) { return type == "MySQL" ? "LONGTEXT" : "TEXT"; }
    static QString blobType(const QString &type) { return type == "PostgreSQL" ? "BYTEA" : "BLOB"; }
    static QString someBytes(const QString &type)
    {
        return type == "PostgreSQL" ? "'\\x01'::bytea" : "X'01'";
    }

    // How much of the cell is drawn in other colours than its background.
    static int inkIn(const QImage &image, const QRect &cell)
    {
        const QRgb background = image.pixel(cell.topLeft() + QPoint(3, 3));
        int ink = 0;
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
            for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
                ink += image.pixel(x, y) != background ? 1 : 0;
        return ink;
    }
};

} // namespace

TEST_P(ResultsetGridNullTest, NullShowsApartFromEmptyTextInEveryColumnKind)
{
    const QString type = GetParam();
    const QString table = "grid_nulls";
    GridOverTable g(target_, table,
                    {"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, t VARCHAR(10), c " +
                         clobType(type) + ", b " + blobType(type) + ")",
                     "INSERT INTO " + table + " VALUES (1, NULL, NULL, NULL)",
                     "INSERT INTO " + table + " VALUES (2, '', '', " + someBytes(type) + ")"});
    ASSERT_EQ(g.grid.tableModel()->rowCount(), 2);
    g.table()->clearSelection();
    const QString binary = "<<Binary>>";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first paint" : "after a repaint");
        const QImage shown = g.table()->viewport()->grab().toImage();
        for (const char *name : {"t", "c", "b"}) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(g.index(0, name).data().isValid())
                << g.index(0, name).data().toString().toStdString();
            EXPECT_GT(inkIn(shown, g.table()->visualRect(g.index(0, name))), 20) << "NULL is drawn";
        }
        for (const char *name : {"t", "c"}) {
            EXPECT_EQ(g.index(1, name).data(), QVariant(QString(""))) << name;
            EXPECT_EQ(inkIn(shown, g.table()->visualRect(g.index(1, name))), 0) << name << " is empty";
        }
        EXPECT_EQ(g.index(1, "b").data().toString(), binary);
        g.table()->viewport()->repaint();
    }
    // Copied, NULL is an empty field.
    g.table()->setFocus();
    g.table()->selectAll();
    g.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t\t\t\n2\t\t\t" + binary + "\n");

    // The row read again after a write of its text keeps its large objects NULL.
    g.table()->selectRow(0);
    g.table()->edit(g.index(0, "t"));
    ASSERT_NE(g.editor(), nullptr);
    QTest::keyClicks(g.editor(), "v");
    g.table()->setFocus();
    ASSERT_TRUE(g.grid.endRowEdit());
    EXPECT_EQ(g.index(0, "t").data().toString(), "v");
    for (const char *name : {"c", "b"})
        EXPECT_FALSE(g.index(0, name).data().isValid())
            << name << ": " << g.index(0, name).data().toString().toStdString();
}

VORN_FOR_EVERY_DATABASE(ResultsetGridNullTest);
