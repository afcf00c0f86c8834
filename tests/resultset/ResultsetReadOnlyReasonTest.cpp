// Rows the grid cannot edit (a view's, a table's without a primary key, a statement's) say why when the
// user tries to edit a cell of them, on every database and every way of trying: F2, Return, Ctrl+E and a
// double click.
#include "ResultsetTestSupport.h"
#include "ShownGridDatabaseTest.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace
{
class ResultsetReadOnlyReasonTest : public ShownGridDatabaseTest
{
public:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000);
        TestRootClient &root = fixture_->root;
        root.execute("DROP VIEW readonly_view");
        root.execute("DROP TABLE readonly_keyless");
        root.execute("DROP TABLE readonly_keyed");
        ASSERT_TRUE(root.run("CREATE TABLE readonly_keyed (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
        ASSERT_TRUE(root.run("INSERT INTO readonly_keyed VALUES (1, 'Ann')"));
        ASSERT_TRUE(root.run("CREATE VIEW readonly_view AS SELECT id, name FROM readonly_keyed"));
        ASSERT_TRUE(root.run("CREATE TABLE readonly_keyless (id INTEGER, name VARCHAR(20))"));
        ASSERT_TRUE(root.run("INSERT INTO readonly_keyless VALUES (1, 'Ann')"));
        ASSERT_NO_FATAL_FAILURE(showGrid(800));
    }

    QTableView *table() const { return grid_.tableView(); }
    QModelIndex nameCell() const
    {
        return grid_.tableModel()->index(0, grid_.tableModel()->columnForIdentifier("name"));
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetReadOnlyReasonTest);
} // namespace

TEST_P(ResultsetReadOnlyReasonTest, TryingToEditACellSaysWhyItCannotBe)
{
    using Try = std::function<void(ResultsetReadOnlyReasonTest &)>;
    const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) -> Try {
        return [pressed, modifiers](ResultsetReadOnlyReasonTest &test) {
            QTest::keyClick(test.table(), pressed, modifiers);
        };
    };
    const struct {
        const char *name;
        Try attempt;
    } attempts[] = {
        {"F2", key(Qt::Key_F2)},
        {"Return", key(Qt::Key_Return)},
        {"Ctrl+E", key(Qt::Key_E, Qt::ControlModifier)},
        {"double click",
         [](ResultsetReadOnlyReasonTest &test) {
             const QPoint centre = test.table()->visualRect(test.nameCell()).center();
             QTest::mouseClick(test.table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
             QTest::mouseDClick(test.table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
         }},
    };
    const struct {
        const char *name;
        std::function<::testing::AssertionResult(ResultsetFixture &)> show;
        QString reason;
    } results[] = {
        {"a view",
         [](ResultsetFixture &f) {
             // As the browser loads a view: by its kind.
             const auto browser = f.root.browser();
             const BackendOutcome outcome =
                 browser->selectElement(browser->selectedSchema(), "VIEW", "readonly_view");
             f.controller->resetResultsetFromRoot();
             return outcome ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure() << outcome.errorMessage.toStdString();
         },
         "A view cannot be edited"},
        {"a table without a primary key", [](ResultsetFixture &f) { return f.showTable("readonly_keyless"); },
         "Tables without a primary key cannot be edited"},
        {"a statement's result",
         [](ResultsetFixture &f) { return f.show("SELECT id, name FROM readonly_keyed"); },
         "The results of a SQL statement cannot be edited"},
    };
    for (const auto &result : results) {
        SCOPED_TRACE(result.name);
        grid_.setResultsetController(nullptr);
        ASSERT_TRUE(result.show(*fixture_));
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_FALSE(fixture_->controller->canEditResultSet());
        for (const auto &attempt : attempts) {
            SCOPED_TRACE(attempt.name);
            fixture_->status->setConnectionStatus("Ready");
            ASSERT_EQ(fixture_->status->statusManagerSource(), StatusManager::General);
            table()->setFocus();
            table()->selectRow(0);
            table()->setCurrentIndex(nameCell());
            attempt.attempt(*this);
            QApplication::processEvents();
            EXPECT_EQ(fixture_->status->connectionStatusText(), result.reason);
            // The status bar shows only what it is told as a statement's outcome.
            EXPECT_EQ(fixture_->status->statusManagerSource(), StatusManager::SqlEditor);
            EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
            EXPECT_FALSE(grid_.cellEditor() && grid_.cellEditor()->isVisible());
        }
    }
}
