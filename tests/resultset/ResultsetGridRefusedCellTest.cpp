// The cell a refused row write marks, in the result grid offscreen over a table keyed by a timestamp that
// the display pattern "dd-MM-yyyy HH:mm" shows coarser than stored, in auto-commit and manual-commit mode:
// the mark and its tool tip are the column and the reason the database gave, whether it refused a value
// (a CHECK constraint, a value the column cannot take) or found the row changed by another connection.
#include "ResultsetTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace
{
const QString table = QStringLiteral("grid_refused_cell");

// A database type and the connection's auto-commit flag (1 on, 0 manual commit).
class ResultsetGridRefusedCellTest : public ::testing::TestWithParam<std::tuple<QString, int>>
{
protected:
    void SetUp() override
    {
        const QString type = std::get<0>(GetParam());
        if (type == "SQLite") {
            target_ = sqliteTarget(folder_);
        } else {
            const auto server = serverTarget(type);
            VORN_REQUIRE_SERVER(server, type.toStdString());
            target_ = *server;
        }
        other_ = std::make_unique<TestRootClient>();
        ASSERT_TRUE(other_->connect(target_, 10, 1)) << other_->lastErrorMessage().toStdString();
        other_->execute("DROP TABLE " + table);
        // MySQL's TIMESTAMP may take the time of every update; DATETIME keeps the key.
        const QString timestamp = type == "MySQL" ? "DATETIME" : "TIMESTAMP";
        ASSERT_TRUE(other_->run("CREATE TABLE " + table + " (at " + timestamp +
                                " NOT NULL PRIMARY KEY, qty INTEGER, note VARCHAR(20), "
                                "CONSTRAINT grc_qty_positive CHECK (qty >= 0))"));
        // Three rows that the pattern shows alike; the middle one is edited.
        ASSERT_TRUE(other_->run("INSERT INTO " + table +
                                " (at, qty, note) VALUES ('2024-03-01 10:00:00', 1, 'x'), "
                                "('2024-03-01 10:00:30', 2, 'y'), ('2024-03-01 10:00:45', 3, NULL)"));
        fixture_ =
            std::make_unique<ResultsetFixture>(target_, 2000, std::get<1>(GetParam()), "dd-MM-yyyy HH:mm");
        ASSERT_TRUE(fixture_->showTable(table));
        grid_.view()->resize(800, 400);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_EQ(grid_.tableModel()->rowCount(), 3);
        // SQLite keeps a timestamp as the text it was given, and shows it so.
        if (type != "SQLite") {
            ASSERT_EQ(cell(0, "at"), cell(1, "at")) << "the pattern shows the keys alike";
        }
        ASSERT_EQ(cell(1, "note"), "y");
    }

    void TearDown() override
    {
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->document.grid = nullptr;
        fixture_.reset();
        other_.reset();
    }

    QTableView *grid() const { return grid_.tableView(); }
    QModelIndex index(int row, const QString &column) const
    {
        return grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier(column));
    }
    QString cell(int row, const QString &column) const { return index(row, column).data().toString(); }
    bool marked(const QModelIndex &index) const
    {
        return index.data(ResultsetTableModel::RefusedRole).toBool();
    }

    // Types the value into the cell of the middle row, as a user does.
    void type(const QString &column, const QString &value)
    {
        grid()->setFocus();
        const QModelIndex at = index(1, column);
        grid()->setCurrentIndex(at);
        QTest::keyClick(grid(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << column.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, value);
        grid()->setFocus(); // hands the text over
    }

    // qty and note of the rows, in key order, as the other connection reads them.
    QString stored() const
    {
        EXPECT_TRUE(other_->run("SELECT qty, note FROM " + table + " ORDER BY at"));
        const std::shared_ptr<VornResultset> rows = other_->resultset();
        QStringList lines;
        for (int row = 1; rows && row <= rows->rowCount(); ++row) {
            const QVariantMap values = rows->rowValues(row);
            lines << values.value("qty").toString() + ":" + values.value("note", "NULL").toString();
        }
        return lines.join(' ');
    }

    QTemporaryDir folder_;
    DatabaseTarget target_;
    std::unique_ptr<TestRootClient> other_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetViewController grid_;
};

INSTANTIATE_TEST_SUITE_P(Databases, ResultsetGridRefusedCellTest,
                         ::testing::Combine(::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                                            ::testing::Values(1, 0)),
                         [](const auto &info) {
                             return std::get<0>(info.param).toStdString() +
                                    (std::get<1>(info.param) ? "_AutoCommit" : "_ManualCommit");
                         });
} // namespace

TEST_P(ResultsetGridRefusedCellTest, TheMarkNamesTheColumnAndReasonTheDatabaseGave)
{
    const QString database = std::get<0>(GetParam());
    struct Case {
        const char *what;
        QString theirs; // written by the other connection after the rows were read, or nothing
        QList<std::pair<QString, QString>> typed;
        QString refusedColumn;
        QString reason;
        QString storedAfterCancel;
    };
    const QString changed = "The row was changed by someone else since it was read. Refresh to see the "
                            "current values.";
    const Case cases[] = {
        {"a CHECK constraint",
         "",
         {{"qty", "-5"}, {"note", "z"}},
         "qty",
         "grc_qty_positive",
         "1:x 2:y 3:NULL"},
        // Judged by the database, whose words need not name the column: the one it refuses is marked.
        // SQLite keeps the text in its INTEGER column, and any length of it, and so is left out.
        {"a value the column cannot take",
         "",
         {{"qty", "abc"}, {"note", "z"}},
         "qty",
         database == "PostgreSQL" ? "invalid input syntax for type integer: \"abc\""
                                  : "Incorrect integer value: 'abc' for column",
         "1:x 2:y 3:NULL"},
        // PostgreSQL's words quote the typed text, here the name of the other column typed into.
        {"a column's name typed into a number column",
         "",
         {{"qty", "note"}, {"note", "z"}},
         "qty",
         "invalid input syntax for type integer: \"note\"",
         "1:x 2:y 3:NULL"},
        // Longer than the column takes, typed before another value: PostgreSQL's words name no column.
        {"a value too long",
         "",
         {{"note", "twenty-one characters"}, {"qty", "4"}},
         "note",
         database == "PostgreSQL" ? "value too long for type character varying(20)"
                                  : "Data too long for column 'note'",
         "1:x 2:y 3:NULL"},
        {"a change made meanwhile",
         "UPDATE " + table + " SET qty = 9 WHERE note = 'y'",
         {{"qty", "4"}, {"note", "z"}},
         "qty",
         changed,
         "1:x 9:y 3:NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QLatin1String what(c.what);
        if (database == "SQLite" && (what == "a value the column cannot take" || what == "a value too long"))
            continue;
        if (database != "PostgreSQL" && what == "a column's name typed into a number column")
            continue;
        if (!c.theirs.isEmpty()) {
            ASSERT_TRUE(other_->run(c.theirs));
        }
        for (const auto &[column, value] : c.typed)
            ASSERT_NO_FATAL_FAILURE(type(column, value));
        QTest::keyClick(grid(), Qt::Key_Down);
        ASSERT_TRUE(grid_.hasRefusedEdit()) << "the row was written";
        const std::optional<RefusedEdit> &refused = fixture_->controller->rowEdits().refusedEdit();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->row, 2);
        EXPECT_EQ(refused->columnName, c.refusedColumn);

        for (const QString &column : grid_.tableModel()->identifiers().mid(1)) {
            SCOPED_TRACE(column.toStdString());
            EXPECT_EQ(marked(index(1, column)), column == c.refusedColumn);
            EXPECT_FALSE(marked(index(0, column))) << "the row shown alike";
        }
        const QModelIndex number = grid_.tableModel()->index(1, 0);
        EXPECT_TRUE(marked(number));
        for (const QModelIndex &mark : {index(1, c.refusedColumn), number}) {
            const QString tip = mark.data(Qt::ToolTipRole).toString();
            EXPECT_EQ(tip, refused->message);
            EXPECT_TRUE(tip.contains(c.reason)) << tip.toStdString();
        }
        EXPECT_EQ(grid_.refusedEditMessage(), refused->message);

        QTest::keyClick(grid(), Qt::Key_Escape);
        EXPECT_FALSE(grid_.hasRefusedEdit());
        EXPECT_FALSE(marked(number));
        EXPECT_EQ(cell(1, "qty"), c.storedAfterCancel.section(' ', 1, 1).section(':', 0, 0));
        EXPECT_EQ(cell(0, "qty"), "1");
        EXPECT_EQ(stored(), c.storedAfterCancel);
        if (std::get<1>(GetParam()) == 0) {
            const BackendOutcome committed = fixture_->root.commit();
            ASSERT_TRUE(committed.successful) << committed.errorMessage.toStdString();
        }
    }
}
