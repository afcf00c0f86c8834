// Values stay values through the grid, on SQLite, PostgreSQL and MariaDB, each checked with the database's
// own client: a long or multi-line text opened in its editor and left keeps every character, a copied row
// keeps what the database held rather than what the pattern shows, a TIME cell takes a time and a DATE
// cell a day, and an emptied cell is NULL unless it holds text.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
const QString table = QStringLiteral("cell_values");

class ResultsetCellValuesTest : public ResultsetDatabaseTest
{
protected:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        type_ = GetParam();
    }

    void TearDown() override
    {
        grid_.setResultsetController(nullptr);
        fixture_.reset();
    }

    // Makes the table from its columns (after the integer key "id") and the rows, and shows it.
    void showTable(const QString &columns, const QStringList &rows, const QVariantList &parameters = {},
                   const QString &pattern = "dd-MM-yyyy HH:mm:ss.S")
    {
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 1, pattern);
        fixture_->root.execute("DROP TABLE " + table);
        ASSERT_TRUE(
            fixture_->root.run("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, " + columns + ")"));
        // Each row with a "?" takes the next parameter.
        qsizetype parameter = 0;
        for (const QString &row : rows) {
            const QVariantList bound =
                row.contains('?') ? QVariantList{parameters.value(parameter++)} : QVariantList();
            ASSERT_TRUE(fixture_->root.run("INSERT INTO " + table + " VALUES (" + row + ")", bound));
        }
        ASSERT_TRUE(fixture_->showTable(table));
        model_ = fixture_->controller.get();
    }

    void showInGrid()
    {
        grid_.view()->resize(900, 400);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(model_);
    }

    QModelIndex index(int row, const QString &column) const
    {
        return grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier(column));
    }

    // The database's own client reads the row of the key.
    QString read(const QString &expressions, int id) const
    {
        return readWithDatabaseClient(
            target_, QString("SELECT %1 FROM %2 WHERE id = %3").arg(expressions, table).arg(id));
    }

    QString lengthOf(const QString &column) const
    {
        return type_ == "MySQL" ? "char_length(" + column + ")" : "length(" + column + ")";
    }

    // Where a CR stands in the column's text (1-based; 0 for none).
    QString crIn(const QString &column) const
    {
        if (type_ == "PostgreSQL")
            return "position(chr(13) in " + column + ")";
        if (type_ == "MySQL")
            return "locate(char(13), " + column + ")";
        return "instr(" + column + ", char(13))";
    }

    QString type_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetController *model_ = nullptr;
    ResultsetViewController grid_;
};

VORN_FOR_EVERY_DATABASE(ResultsetCellValuesTest);
} // namespace

// F2 on a cell and leaving the editor without typing writes nothing: not a value cut to what a line editor
// holds, nor one whose line breaks a text editor made its own.
TEST_P(ResultsetCellValuesTest, AnUntouchedCellKeepsEveryCharacter)
{
    const QString forty(40000, u'x');
    const QString megabyte(1 << 20, u'y');
    const QString crlf = QStringLiteral("first\r\nsecond\rthird");
    const QString textType = type_ == "MySQL" ? "LONGTEXT" : "TEXT";
    ASSERT_NO_FATAL_FAILURE(
        showTable("note " + textType, {"1, ?", "2, ?", "3, ?", "4, 'short'"}, {forty, megabyte, crlf}));
    // A MariaDB LONGTEXT comes as a large object; each row takes its parameter apart.
    ASSERT_EQ(read(lengthOf("note"), 1), "40000");
    ASSERT_NO_FATAL_FAILURE(showInGrid());
    QTableView *table = grid_.tableView();
    struct Case {
        int row;
        bool popup;
        QString length;
        QString cr;
    } cases[] = {
        {0, true, "40000", "0"}, {1, true, "1048576", "0"}, {2, true, "19", "6"}, {3, false, "5", "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        table->setFocus();
        table->selectRow(c.row);
        table->setCurrentIndex(index(c.row, "note"));
        QTest::keyClick(table, Qt::Key_F2);
        if (c.popup) {
            ASSERT_WAIT_FOR(grid_.cellEditor() && grid_.cellEditor()->isVisible());
            EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr)
                << "a value longer than a line, or of several lines, is not edited in place";
            QTest::keyClick(grid_.cellEditor()->textView(), Qt::Key_Escape);
            ASSERT_WAIT_FOR(!grid_.cellEditor()->isVisible());
        } else {
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        table->setFocus();
        ASSERT_TRUE(grid_.endRowEdit());
        ASSERT_TRUE(fixture_->waitForIdle());
        EXPECT_EQ(read(lengthOf("note") + ", " + crIn("note"), c.row + 1), c.length + "|" + c.cr);
    }
    // What a line editor holds at most is no limit on what is typed into a short cell.
    table->selectRow(3);
    table->setCurrentIndex(index(3, "note"));
    QTest::keyClick(table, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(forty);
    QTest::keyClick(editor, Qt::Key_Return);
    table->setFocus();
    ASSERT_TRUE(grid_.endRowEdit());
    EXPECT_EQ(read(lengthOf("note"), 4), "40000");
}

// The pattern shows the timestamp to the minute; the copy holds its seconds and fraction.
TEST_P(ResultsetCellValuesTest, ACopiedRowHoldsTheValuesNotTheShownTexts)
{
    const QString timestamp = type_ == "MySQL" ? "DATETIME(3)" : "TIMESTAMP(3)";
    ASSERT_NO_FATAL_FAILURE(showTable("at " + timestamp + ", amount DECIMAL(12,4), note VARCHAR(20)",
                                      {"1, '2026-01-02 10:11:12.345', 12.5000, 'n1'"}, {},
                                      "dd-MM-yyyy HH:mm"));
    ASSERT_EQ(model_->rowEdits().duplicateRowAt(1), 1);
    model_->rowEdits().setValueOfColumn("id", 1, "2");
    ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    const QString at = type_ == "PostgreSQL" ? "at::text" : type_ == "MySQL" ? "CAST(at AS CHAR)" : "at";
    EXPECT_EQ(read(at + ", amount, note", 2), read(at + ", amount, note", 1));
    EXPECT_EQ(read(at, 2), "2026-01-02 10:11:12.345");
}

// A TIME cell is shown in the time part of the pattern and takes a time in it or in 24-hour form; a DATE
// cell takes a day alone. SQLite keeps a TIME as the text typed.
TEST_P(ResultsetCellValuesTest, TimeAndDateCellsTakeATimeAndADay)
{
    ASSERT_NO_FATAL_FAILURE(showTable("t TIME, d DATE", {"1, '10:00:00', '2026-01-02'"}));
    const QString t = type_ == "PostgreSQL" ? "t::text" : type_ == "MySQL" ? "CAST(t AS CHAR)" : "t";
    const QString d = type_ == "PostgreSQL" ? "d::text" : type_ == "MySQL" ? "CAST(d AS CHAR)" : "d";
    const bool typedAsText = type_ == "SQLite";
    const struct {
        const char *typed;
        const char *stored;
    } times[] = {{"11:00:00.0", "11:00:00"}, {"11:30:00", "11:30:00"}, {"12:15", "12:15:00"}};
    for (const auto &c : times) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(model_->rowEdits().shouldEditColumn("t", 1));
        model_->rowEdits().setValueOfColumn("t", 1, c.typed);
        ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
        EXPECT_EQ(read(t, 1), typedAsText ? c.typed : c.stored);
    }
    ASSERT_TRUE(model_->rowEdits().shouldEditColumn("d", 1));
    model_->rowEdits().setValueOfColumn("d", 1, "03-02-2026");
    ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    EXPECT_EQ(read(d, 1), "2026-02-03") << "SQLite's DATE keeps the shape of the day it held";
}

TEST_P(ResultsetCellValuesTest, AnEmptiedCellIsNullUnlessItHoldsText)
{
    ASSERT_NO_FATAL_FAILURE(showTable("qty INTEGER, price DECIMAL(8,2), at TIMESTAMP NULL, note VARCHAR(20)",
                                      {"1, 5, 1.50, '2026-01-02 10:00:00', 'n'"}));
    for (const QString column : {"qty", "price", "at", "note"}) {
        ASSERT_TRUE(model_->rowEdits().shouldEditColumn(column, 1));
        model_->rowEdits().setValueOfColumn(column, 1, "");
    }
    ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    const QString asText = type_ == "MySQL" ? "CAST(%1 AS CHAR)" : "CAST(%1 AS VARCHAR(40))";
    const auto kind = [&](const QString &column) {
        return QString("CASE WHEN %1 IS NULL THEN 'null' WHEN %2 = '' THEN 'empty' ELSE 'value' END")
            .arg(column, asText.arg(column));
    };
    EXPECT_EQ(read(kind("qty") + ", " + kind("price") + ", " + kind("at") + ", " + kind("note"), 1),
              "null|null|null|empty");
}
