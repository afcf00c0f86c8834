// F2 on a cell of a megabyte opens the popup editor at once and lays the value in while the event loop
// turns; the value comes back exactly, left untouched or after a small edit, as the database's own client
// reads it: emoji whole, every CR and CR LF as it was, no line feed added.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "ShownGridDatabaseTest.h"
#include "WaitFor.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "resultset/ValueTextEdit.h"

#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
const QString table = QStringLiteral("popup_large");
constexpr qsizetype megabyte = 1 << 20;
// Ends every value, so that the end of what the editor shows can be told.
const QString tail = QStringLiteral("END\U0001F600");

// One line of words and emoji of a megabyte, a lone CR in its middle.
QString oneLine()
{
    QString text;
    while (text.size() < megabyte / 2)
        text += QStringLiteral("lorem ipsum \U0001F600 dolor sit\u00A0amet ");
    text += u'\r';
    while (text.size() < megabyte)
        text += QStringLiteral("consectetur\U0001F44D adipiscing ");
    return text.left(megabyte - tail.size() - 1) + tail;
}

// A megabyte of lines of 80 characters and emoji, ended by LF, CR LF and CR in turn.
QString manyLines()
{
    static const QString ends[] = {"\n", "\r\n", "\r"};
    QString text;
    for (int k = 0; text.size() < megabyte; ++k)
        text += QString(76, QChar(u'a' + k % 26)) + QStringLiteral("\U0001F600") + ends[k % 3];
    return text.left(megabyte - tail.size() - 1) + tail;
}

class ResultsetPopupLargeValueTest : public ShownGridDatabaseTest
{
protected:
    void showValue(const QString &value)
    {
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000);
        const QString textType = GetParam() == "MySQL" ? "LONGTEXT" : "TEXT";
        fixture_->root.execute("DROP TABLE " + table);
        ASSERT_TRUE(
            fixture_->root.run("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, note " + textType + ")"));
        ASSERT_TRUE(fixture_->root.run("INSERT INTO " + table + " VALUES (1, ?)", {value}));
        ASSERT_TRUE(fixture_->showTable(table));
        ASSERT_NO_FATAL_FAILURE(showGrid(900));
        grid_.setResultsetController(fixture_->controller.get());
    }

    // F2 on the value as the user does it, with a timer firing meanwhile; returns the popup once it holds
    // the whole value.
    CellEditorControllerViewController *open()
    {
        QTableView *view = grid_.tableView();
        view->setFocus();
        view->selectRow(0);
        view->setCurrentIndex(grid_.tableModel()->index(0, grid_.tableModel()->columnForIdentifier("note")));
        ticksWhileLayingIn_ = 0;
        QTimer ticks;
        ticks.setInterval(0);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            CellEditorControllerViewController *popup = grid_.cellEditor();
            if (popup && popup->isVisible() && !holdsTheWholeValue(popup))
                ++ticksWhileLayingIn_;
        });
        ticks.start();
        QTest::keyClick(view, Qt::Key_F2);
        VORN_WAIT_UNTIL(grid_.cellEditor() && grid_.cellEditor()->isVisible() &&
                            holdsTheWholeValue(grid_.cellEditor()),
                        20000);
        CellEditorControllerViewController *popup = grid_.cellEditor();
        return popup && popup->isVisible() && holdsTheWholeValue(popup) ? popup : nullptr;
    }

    static bool holdsTheWholeValue(CellEditorControllerViewController *popup)
    {
        return popup->textView()->document()->lastBlock().text().endsWith(tail);
    }

    // Closes the popup with Escape and ends the row's edit, which writes what changed.
    void closeAndSave(CellEditorControllerViewController *popup)
    {
        QTest::keyClick(popup->textView(), Qt::Key_Escape);
        ASSERT_WAIT_FOR(!popup->isVisible());
        grid_.tableView()->setFocus();
        ASSERT_TRUE(grid_.endRowEdit()) << fixture_->alerts().join('\n').toStdString();
        ASSERT_TRUE(fixture_->waitForIdle());
    }

    // The value's bytes in UTF-8 as the database's own client reads them, in hexadecimal.
    QString storedHex() const
    {
        const QString hex =
            GetParam() == "PostgreSQL" ? "encode(convert_to(note, 'UTF8'), 'hex')" : "hex(note)";
        return readWithDatabaseClient(target_, "SELECT " + hex + " FROM " + table + " WHERE id = 1")
            .toLower();
    }

    static QString hexOf(const QString &value) { return QString::fromLatin1(value.toUtf8().toHex()); }

    int ticksWhileLayingIn_ = 0;
};

VORN_FOR_EVERY_DATABASE(ResultsetPopupLargeValueTest);
} // namespace

TEST_P(ResultsetPopupLargeValueTest, AMegabyteOpensAtOnceAndComesBackExactly)
{
    const struct {
        const char *name;
        QString value;
    } cases[] = {{"one line", oneLine()}, {"many lines", manyLines()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(showValue(c.value));
        ASSERT_EQ(storedHex(), hexOf(c.value));

        CellEditorControllerViewController *popup = open();
        ASSERT_NE(popup, nullptr);
        EXPECT_GE(ticksWhileLayingIn_, 2) << "the event loop turns while the value is laid in";
        EXPECT_EQ(popup->textView()->value(), c.value) << "shown whole";
        EXPECT_FALSE(popup->textView()->isReadOnly());
        ASSERT_NO_FATAL_FAILURE(closeAndSave(popup));
        EXPECT_EQ(storedHex(), hexOf(c.value)) << "left untouched";

        popup = open();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup->textView(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(popup->textView(), "Q");
        QTest::keyClick(popup->textView(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(popup->textView(), "Z");
        ASSERT_NO_FATAL_FAILURE(closeAndSave(popup));
        EXPECT_EQ(storedHex(), hexOf("Q" + c.value + "Z")) << "after a small edit";
    }
}
