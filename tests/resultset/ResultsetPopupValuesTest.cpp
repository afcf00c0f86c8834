// The popup editor over values of a real result on every database: a long text of a statement's result
// opens whole to read, and a binary value, of a statement's result or of a table, opens to read with its
// size and its bytes in hexadecimal (the first ones only of a long value).
#include "ResultsetTestSupport.h"
#include "ShownGridDatabaseTest.h"
#include "WaitFor.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Per database: a statement's result with a short binary value holding NUL and bytes from 0x80, one
// longer than the popup shows, and a text of 100,000 characters.
struct Values {
    QString statement;
    QString binaryType;
    QString someBytes;
};

Values valuesOf(const QString &type)
{
    if (type == "PostgreSQL")
        return {"SELECT decode('00ff1041', 'hex') AS b, decode(repeat('ab', 70000), 'hex') AS big, "
                "repeat('x', 100000) AS t",
                "BYTEA", "decode('00ff1041', 'hex')"};
    if (type == "MySQL")
        return {"SELECT X'00FF1041' AS b, REPEAT(X'AB', 70000) AS big, REPEAT('x', 100000) AS t", "BLOB",
                "X'00FF1041'"};
    return {"SELECT X'00FF1041' AS b, zeroblob(70000) AS big, replace(hex(zeroblob(50000)), '0', 'x') AS t",
            "BLOB", "X'00FF1041'"};
}

// The hex view of the bytes 00 ff 10 41: the offset, the bytes, blanks for the twelve missing, and the
// bytes that are printable.
const QString fourBytesShown = "00000000  00 ff 10 41" + QString(12 * 3 + 1, u' ') + "  |...A|\n";

class ResultsetPopupValuesTest : public ShownGridDatabaseTest
{
protected:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000);
        ASSERT_NO_FATAL_FAILURE(showGrid(900));
    }

    QModelIndex index(int row, const QString &name) const
    {
        return grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier(name));
    }

    // Opens the popup on the cell with Ctrl+E as the user does and waits until it holds the whole value;
    // null when it did not open.
    CellEditorControllerViewController *openPopup(const QModelIndex &cell)
    {
        grid_.tableView()->setFocus();
        grid_.tableView()->setCurrentIndex(cell);
        if (!grid_.validateAction("edit:"))
            return nullptr;
        QTest::keyClick(grid_.tableView(), Qt::Key_E, Qt::ControlModifier);
        CellEditorControllerViewController *popup = grid_.cellEditor();
        if (!popup || !popup->isVisible())
            return nullptr;
        // A long value is laid in while the event loop turns.
        VORN_WAIT_UNTIL(!popup->textView()->isFilling(), 5000);
        return popup->textView()->isFilling() ? nullptr : popup;
    }

    void closePopup(CellEditorControllerViewController *popup)
    {
        QTest::keyClick(popup->textView(), Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(fixture_->controller->rowEdits().editingRowNumber(), -1);
    }
};

} // namespace

TEST_P(ResultsetPopupValuesTest, AStatementsLongTextAndBinaryValuesOpenToRead)
{
    const Values values = valuesOf(GetParam());
    ASSERT_TRUE(fixture_->show(values.statement));
    grid_.setResultsetController(fixture_->controller.get());
    ASSERT_EQ(grid_.tableModel()->rowCount(), 1);
    EXPECT_EQ(index(0, "b").data().toString(), "<<Binary>>");

    CellEditorControllerViewController *popup = openPopup(index(0, "b"));
    ASSERT_NE(popup, nullptr) << "a binary value opens";
    EXPECT_TRUE(popup->textView()->isReadOnly());
    EXPECT_TRUE(popup->sizeLine()->isVisible());
    EXPECT_EQ(popup->sizeLine()->text(), "4 bytes");
    EXPECT_EQ(popup->textView()->toPlainText(), fourBytesShown);
    closePopup(popup);

    popup = openPopup(index(0, "big"));
    ASSERT_NE(popup, nullptr);
    const QLocale locale;
    EXPECT_EQ(popup->sizeLine()->text(),
              QString("%1 bytes (the first %2 shown)").arg(locale.toString(70000), locale.toString(65536)));
    const QStringList lines = popup->textView()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 65536 / 16);
    EXPECT_TRUE(lines.last().startsWith("0000fff0  ")) << lines.last().toStdString();
    const QString byte = GetParam() == "SQLite" ? "00" : "ab";
    EXPECT_TRUE(lines.last().contains(QStringList(8, byte).join(u' '))) << lines.last().toStdString();
    closePopup(popup);

    popup = openPopup(index(0, "t"));
    ASSERT_NE(popup, nullptr) << "a long text opens";
    EXPECT_TRUE(popup->textView()->isReadOnly());
    EXPECT_FALSE(popup->sizeLine()->isVisible());
    EXPECT_EQ(popup->stringValue(), QString(100000, u'x'));
    closePopup(popup);
}

TEST_P(ResultsetPopupValuesTest, ATablesBinaryValueOpensToRead)
{
    const Values values = valuesOf(GetParam());
    const QString table = "popup_bytes";
    fixture_->root.execute("DROP TABLE " + table);
    ASSERT_TRUE(fixture_->root.run("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, b " +
                                   values.binaryType + ")"));
    ASSERT_TRUE(fixture_->root.run("INSERT INTO " + table + " VALUES (1, " + values.someBytes + ")"));
    ASSERT_TRUE(fixture_->root.run("INSERT INTO " + table + " VALUES (2, NULL)"));
    ASSERT_TRUE(fixture_->showTable(table));
    grid_.setResultsetController(fixture_->controller.get());
    ASSERT_TRUE(fixture_->controller->canEditResultSet());

    grid_.tableView()->selectRow(0);
    CellEditorControllerViewController *popup = openPopup(index(0, "b"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->textView()->isReadOnly()) << "binary values are loaded from files, not typed";
    EXPECT_EQ(popup->sizeLine()->text(), "4 bytes");
    EXPECT_EQ(popup->textView()->toPlainText(), fourBytesShown);
    closePopup(popup);

    // NULL has no bytes to show.
    grid_.tableView()->selectRow(1);
    EXPECT_EQ(openPopup(index(1, "b")), nullptr);
}

VORN_FOR_EVERY_DATABASE(ResultsetPopupValuesTest);
