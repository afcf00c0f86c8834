// A row edit the database refuses, in a connection document's grid over a table with a CHECK constraint
// and a text key, on SQLite, PostgreSQL and MariaDB: loading another object, closing the tab and quitting
// ask whether to discard the change instead of refusing for good. Removing rows asks first where the
// removal is final (auto-commit) and not in a transaction (manual commit, where Rollback undoes it).
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "client/VornResultset.h"
#include "document/StatusManagerViewController.h"
#include "document/StatusManagerViewPart.h"
#include "document/VornDocument.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusManager.h"
#include "window/VornTabbedWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Created fresh by prepare with the key code and a CHECK (qty >= 0), holding a=1, b=2, c=3, so
// grid row 1 is b: cell(1, 1) is its code and cell(1, 2) its quantity.
const QString stockTable = QStringLiteral("doc_grid_stock");
// A one-row table whose 42 in cell(0, 1) shows that loading it went through.
const QString otherTable = QStringLiteral("doc_grid_other");

// The visible message box with the text, once there is one; null when none came.
QMessageBox *boxSaying(const QString &text)
{
    QMessageBox *found = nullptr;
    const auto visible = [&] {
        // Rescanned on each poll of the wait; if several visible boxes match, the last one listed
        // wins; after 10 seconds with none, found stays null.
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->text() == text)
                found = box;
        }
        return found != nullptr;
    };
    VORN_WAIT_UNTIL(visible(), 10000);
    return found;
}

// Clicks the first button whose text matches exactly; a null box gives an empty list and so false,
// which lets callers pass boxSaying's result straight in.
bool press(QMessageBox *box, const QString &button)
{
    for (QAbstractButton *candidate : box ? box->buttons() : QList<QAbstractButton *>()) {
        if (candidate->text() == button) {
            candidate->click();
            return true;
        }
    }
    return false;
}

// Answers the question that the next call asks while it waits in it: set before the call.
class LaterAnswer
{
public:
    // A zero-delay timer runs only when an event loop turns, which here is the loop of the
    // question the next call opens, so the object must exist before that call; it captures this,
    // so it must stay alive until the call returns.
    LaterAnswer(const QString &question, const QString &button)
    {
        QTimer::singleShot(0, [this, question, button] {
            QMessageBox *box = boxSaying(question);
            if (box)
                informative = box->informativeText();
            pressed = press(box, button);
        });
    }
    // Read after the call returns; false when no matching box came or it had no such button.
    bool pressed = false;
    QString informative;
};

class VornDocumentGridEditingTest : public DocumentDatabaseTest
{
protected:
    // Runs before each test, so every test starts from the three stored rows and the one-row
    // table.
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(createTable(
            target_, stockTable,
            {"CREATE TABLE " + stockTable + " (code VARCHAR(10) PRIMARY KEY, qty INTEGER CHECK (qty >= 0))",
             "INSERT INTO " + stockTable + " VALUES ('a', 1), ('b', 2), ('c', 3)"}));
        ASSERT_NO_FATAL_FAILURE(createTable(
            target_, otherTable,
            {"CREATE TABLE " + otherTable + " (id INTEGER)", "INSERT INTO " + otherTable + " VALUES (42)"}));
    }

    // Connected in the mode, with the stock table in the grid.
    void showStock(quint64 autoCommit)
    {
        ASSERT_NO_FATAL_FAILURE(connectTo(target_, autoCommit));
        ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
        ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(stockTable)));
        // Waiting for b in row 1 means the grid has loaded the table before any edit starts.
        ASSERT_WAIT_FOR_EQ(cell(1, 1), "b");
    }

    QTableView *table() const { return grid->tableView(); }

    // Types -5 as b's quantity and leaves the row; the database refuses it with an alert.
    void refuseB()
    {
        // A question answered before leaves no window active.
        table()->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(table()->window()));
        table()->setFocus();
        table()->selectRow(1);
        // Column 2 of row 1 is b's quantity.
        const QModelIndex qty = grid->tableModel()->index(1, 2);
        table()->setCurrentIndex(qty);
        // The editor takes focus, which is how the next line finds it.
        table()->edit(qty);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "-5");
        table()->setFocus();
        // Moving focus back and pressing Down leaves the row, which writes it; the CHECK refuses
        // -5, so editingRowNumber stays 2, b's 1-based number (grid row 1 plus one), instead of
        // moving on.
        QTest::keyClick(table(), Qt::Key_Down);
        ASSERT_EQ(document->roles().resultsetController()->editingRowNumber(), 2) << "the database took -5";
        // The refusal's alert must be answered before the grid reports the refused edit.
        ASSERT_TRUE(press(boxSaying("Database error"), "OK"));
        ASSERT_TRUE(grid->hasRefusedEdit());
    }

    // b's quantity as another connection reads it.
    QString storedB() const
    {
        // A separate client sees only what was committed, so this shows what a refused or
        // discarded edit left stored; "no row" when b is gone.
        TestRootClient reader;
        EXPECT_TRUE(reader.connect(target_, 10, 1));
        reader.execute("SELECT qty FROM " + stockTable + " WHERE code = 'b'");
        const std::optional<VornRow> row = reader.resultset()->getRow(1);
        const QString value = row ? row->cell(0).string() : QString("no row");
        reader.endConnection();
        return value;
    }
};

} // namespace

TEST_P(VornDocumentGridEditingTest, LoadingAnotherObjectAsksToDiscardARefusedEdit)
{
    ASSERT_NO_FATAL_FAILURE(showStock(1));
    ASSERT_NO_FATAL_FAILURE(refuseB());
    BrowserController *browser = document->roles().browserController();
    {
        // Keep Editing makes the browser refuse the selection change, keeps -5 in the grid, and
        // the question's detail carries the grid's own refusal text.
        LaterAnswer keep("Discard the change?", "Keep Editing");
        EXPECT_FALSE(browser->browserShouldChangeElementSelection());
        ASSERT_TRUE(keep.pressed);
        EXPECT_TRUE(keep.informative.contains(grid->refusedEditMessage())) << keep.informative.toStdString();
        EXPECT_EQ(cell(1, 2), "-5");
    }
    {
        // Discard lets the selection go through to the other table.
        LaterAnswer discard("Discard the change?", "Discard");
        ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(otherTable)));
        ASSERT_TRUE(discard.pressed);
    }
    // No row remains in edit (-1) and b still reads 2, since the refused value was never stored.
    ASSERT_WAIT_FOR_EQ(cell(0, 1), "42");
    EXPECT_EQ(document->roles().resultsetController()->editingRowNumber(), -1);
    EXPECT_EQ(storedB(), "2");
}

TEST_P(VornDocumentGridEditingTest, ClosingAndQuittingAskToDiscardARefusedEdit)
{
    using Check = std::function<void(std::function<void(bool)>)>;
    // Each way reports its answer through a delegate that may fire only after the question is
    // answered, so the loop waits on an optional.
    const std::pair<const char *, Check> ways[] = {
        {"closing the tab",
         [this](std::function<void(bool)> answered) {
             document->canCloseDocumentWithDelegate(
                 [answered](TabbedDocument *, bool shouldClose) { answered(shouldClose); });
         }},
        {"quitting",
         [this](std::function<void(bool)> answered) {
             document->canQuitDocumentWithDelegate(
                 [answered](TabbedDocument *, bool shouldQuit, bool) { answered(shouldQuit); });
         }},
    };
    ASSERT_NO_FATAL_FAILURE(showStock(1));
    for (const auto &[way, check] : ways) {
        SCOPED_TRACE(way);
        // Each way needs a fresh refusal, because Discard in the pass before dropped the last one.
        ASSERT_NO_FATAL_FAILURE(refuseB());
        std::optional<bool> answer;
        {
            LaterAnswer keep("Discard the change?", "Keep Editing");
            check([&answer](bool yes) { answer = yes; });
            ASSERT_WAIT_FOR(answer.has_value());
            EXPECT_TRUE(keep.pressed);
            // Keep Editing answers no to closing or quitting and leaves the refused edit in place.
            EXPECT_FALSE(*answer);
            EXPECT_TRUE(grid->hasRefusedEdit());
        }
        answer.reset();
        {
            LaterAnswer discard("Discard the change?", "Discard");
            check([&answer](bool yes) { answer = yes; });
            ASSERT_WAIT_FOR(answer.has_value());
            EXPECT_TRUE(discard.pressed);
            EXPECT_TRUE(*answer);
        }
        EXPECT_EQ(document->roles().resultsetController()->editingRowNumber(), -1);
        // After Discard the grid shows b's stored 2 again.
        EXPECT_EQ(cell(1, 2), "2");
    }
    // With nothing refused left, closing the document ends with it closed.
    window->doCloseDoc(document.get(), true);
    EXPECT_TRUE(document->isClosed());
    EXPECT_EQ(storedB(), "2");
}

TEST_P(VornDocumentGridEditingTest, RemovingAsksFirstOnlyWhereTheRemovalIsFinal)
{
    struct Case {
        quint64 autoCommit;
        bool asks;
    };
    // Auto-commit (1) must ask first, since the removal is final; manual commit (0) removes at
    // once and leaves the change uncommitted for Rollback.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.autoCommit ? "auto-commit" : "manual commit");
        // closeDocumentWindow at the end of each pass clears the document, so the second pass
        // opens a new window.
        if (!document) {
            ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
        }
        ASSERT_NO_FATAL_FAILURE(showStock(c.autoCommit));
        table()->setFocus();
        table()->selectRow(1);
        QTest::keyClick(table(), Qt::Key_Delete);
        if (c.asks) {
            QMessageBox *box = boxSaying("Remove 1 record from " + stockTable + "?");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->informativeText(), "This cannot be undone.");
            // Escape cancels the question and must keep all three rows.
            QTest::keyClick(box, Qt::Key_Escape);
            waitForIdle();
            EXPECT_EQ(grid->tableModel()->rowCount(), 3) << "Escape keeps the record";
            QTest::keyClick(table(), Qt::Key_Delete);
            ASSERT_TRUE(press(boxSaying("Remove 1 record from " + stockTable + "?"), "Remove"));
        }
        // With b gone, c moves up to row 1.
        ASSERT_WAIT_FOR(grid->tableModel()->rowCount() == 2);
        waitForIdle();
        EXPECT_EQ(cell(1, 1), "c");
        // Only manual commit leaves the removal pending on the connection.
        EXPECT_EQ(document->closing().hasDirtyConnection(), !c.autoCommit);
        closeDocumentWindow();
        // The table is rebuilt so the next pass removes b again from three rows.
        ASSERT_NO_FATAL_FAILURE(createTable(
            target_, stockTable,
            {"CREATE TABLE " + stockTable + " (code VARCHAR(10) PRIMARY KEY, qty INTEGER CHECK (qty >= 0))",
             "INSERT INTO " + stockTable + " VALUES ('a', 1), ('b', 2), ('c', 3)"}));
    }
}

// The status bar counts the grid's rows as the user adds and drops them: a new row and a copy count
// while they are edited, and no longer once they are dropped unwritten, by key or from the row's context
// menu, also after the database refused the copy; a stored row deleted counts too.
TEST_P(VornDocumentGridEditingTest, TheRecordCountFollowsRowsAddedAndDropped)
{
    ASSERT_NO_FATAL_FAILURE(showStock(0));
    // The record count label sits in the window's status pane.
    auto *bar =
        window->pane(VornTabbedWindowController::Pane::Status)->findChild<StatusManagerViewController *>();
    ASSERT_NE(bar, nullptr);
    const auto records = [bar] { return bar->recordsView()->text(); };
    ASSERT_WAIT_FOR_EQ(records(), "3 records");
    // editingRowNumber is 1-based, so subtracting one gives the grid row of the row in edit.
    const auto editedRow = [this] {
        return int(document->roles().resultsetController()->editingRowNumber() - 1);
    };
    // The new row's first cell opens with an editor: Escape drops what it holds, the next Escape the row.
    const auto escapeTwice = [this] {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(table(), Qt::Key_Escape);
    };
    // Builds the context menu for the row in edit and triggers the item with that text; if two
    // items share it, the last wins, and it must be enabled.
    const auto fromMenu = [this, editedRow](const QString &item) {
        std::unique_ptr<QMenu> menu(
            grid->dragAndDroppableTableViewNeedsMenuForRow(nullptr, editedRow(), 1, false));
        ASSERT_NE(menu, nullptr);
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            chosen = action->text() == item ? action : chosen;
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(chosen->isEnabled());
        chosen->trigger();
    };
    // Types b into the open editor and leaves the row; with the key b already stored, the database
    // refuses the copy with an alert, which is answered.
    const auto refuse = [this] {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "b");
        table()->setFocus();
        QTest::keyClick(table(), Qt::Key_Down);
        ASSERT_TRUE(press(boxSaying("Database error"), "OK"));
    };
    // Each road pairs a way to add a row, a new one or a copy of the selected row, with a way to
    // drop it before it is written.
    const struct {
        const char *road;
        void (ResultsetViewController::*add)(QObject *);
        std::function<void()> drop;
    } roads[] = {
        {"a new row, Escape", &ResultsetViewController::addRow, escapeTwice},
        {"a new row, Delete", &ResultsetViewController::addRow,
         [this, editedRow] {
             table()->setFocus();
             table()->selectRow(editedRow());
             QTest::keyClick(table(), Qt::Key_Delete);
         }},
        {"a new row, the context menu's Cancel Edit", &ResultsetViewController::addRow,
         [fromMenu] { fromMenu("Cancel Edit"); }},
        {"a copy, Escape", &ResultsetViewController::duplicate, escapeTwice},
        {"a copy, the context menu's Remove record", &ResultsetViewController::duplicate,
         [fromMenu] { fromMenu("Remove record"); }},
        {"a copy the database refused, Escape", &ResultsetViewController::duplicate,
         [this, refuse] {
             ASSERT_NO_FATAL_FAILURE(refuse());
             QTest::keyClick(table(), Qt::Key_Escape);
         }},
    };
    // Every road starts from three rows with b selected, must reach four rows and four records,
    // then return to three with no row left in edit.
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        table()->setFocus();
        table()->selectRow(1);
        (grid->*road.add)(nullptr);
        ASSERT_WAIT_FOR_EQ(grid->tableModel()->rowCount(), 4);
        ASSERT_WAIT_FOR_EQ(records(), "4 records");
        ASSERT_NO_FATAL_FAILURE(road.drop());
        ASSERT_WAIT_FOR_EQ(grid->tableModel()->rowCount(), 3);
        ASSERT_WAIT_FOR_EQ(records(), "3 records");
        EXPECT_EQ(document->roles().resultsetController()->editingRowNumber(), -1);
    }
    // In manual commit a stored row's Delete asks nothing, so the count drops straight to two.
    SCOPED_TRACE("a stored row deleted");
    // The refusal's answered box left no window active.
    table()->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(table()->window()));
    table()->setFocus();
    table()->selectRow(1);
    QTest::keyClick(table(), Qt::Key_Delete);
    ASSERT_WAIT_FOR_EQ(grid->tableModel()->rowCount(), 2);
    ASSERT_WAIT_FOR_EQ(records(), "2 records");
}

// Runs each test above once for each database the support macro lists.
VORN_FOR_EVERY_DATABASE(VornDocumentGridEditingTest);
