/*
 * Exercises the drag-and-drop grid and its helpers: the token sizes and images, the pasteboard
 * writer's copy of the drag data, and the geometry of the highlight, the source runs and the
 * dimmed cut-out. It also checks how the grid calls its delegate. GridDelegate turns the bytes
 * under filterItemType into a StandInItem and logs each callback into events, so a test can
 * compare the whole call order at the end. The drag test drives a session by hand:
 * draggingSessionWillBegin builds the dimming and source views, draggingSessionMoved may ask the
 * delegate to rewrite the pasteboard, and draggingSessionEnded removes both views again.
 */
#include "kit/DragAndDroppableTableView.h"
#include "WaitFor.h"
#include "kit/DragAndDropItem.h"
#include "kit/DragAndDropItemSource.h"
#include "kit/DragAndDropPasteboardWriter.h"
#include "kit/DragAndDroppableOutlineView.h"
#include "kit/DragAndDroppableTableViewOtherView.h"
#include "kit/DragAndDroppableTableViewSourceView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The MIME type that every test here writes the item bytes under and reads them back from; the
// delegate and the writer test both key on it.
const QString filterItemType = "com.ostrel.apps.vorn.filter-item";

// A stand-in for the filter item: "column;negated;row,row,..." as its bytes.
struct StandInItem : DragAndDropItemSource {
    QString column;
    bool negated = false;
    QList<int> rows;
    QString stringForImage() const override { return column + " = 42"; }
    bool isAlternate() const override { return negated; }
    QString columnName() const override { return column; }
    QList<int> rowIndexes() const override { return rows; }
    // Parses "NAME;0;2,3,7" into column NAME, negated false and rows {2, 3, 7}. Anything that does
    // not split into exactly three parts, an empty array included, gives nullptr. The caller owns
    // a returned item. A row that is not a number becomes 0 through toInt.
    static StandInItem *fromData(const QByteArray &data)
    {
        const QList<QByteArray> parts = data.split(';');
        if (parts.size() != 3)
            return nullptr;
        auto *item = new StandInItem;
        item->column = QString::fromUtf8(parts[0]);
        // Only the byte "1" negates; any other flag reads as false.
        item->negated = parts[1] == "1";
        for (const QByteArray &row : parts[2].split(','))
            item->rows << row.toInt();
        return item;
    }
};

struct GridDelegate : DragAndDroppableTableViewDelegate {
    // Each callback appends its name here, so the tests compare the exact order of calls.
    QStringList events;
    // What cancelOperation answers: true has the grid accept the Escape key, false lets it travel
    // on.
    bool handlesCancel = true;
    DragAndDropItemSource *dragAndDroppableTableViewItemFromPasteboard(DragAndDroppableTableView *,
                                                                       const QMimeData *data) override
    {
        return StandInItem::fromData(data->data(filterItemType));
    }
    void dragAndDroppableTableViewDragBegan(DragAndDroppableTableView *) override { events << "began"; }
    void dragAndDroppableTableViewDragMoved(DragAndDroppableTableView *) override { events << "moved"; }
    void dragAndDroppableTableViewDragEnded(DragAndDroppableTableView *) override { events << "ended"; }
    void dragAndDroppableTableViewNeedsUpdatedPasteboard(DragAndDroppableTableView *, QMimeData *data,
                                                         Qt::KeyboardModifiers modifiers) override
    {
        events << "update";
        QByteArray bytes = data->data(filterItemType);
        // With Alt held the flag turns from ";0;" to ";1;", so "NAME;0;2,3,7" becomes
        // "NAME;1;2,3,7"; without Alt the bytes stay as they are.
        bytes.replace(";0;", modifiers & Qt::AltModifier ? ";1;" : ";0;");
        data->setData(filterItemType, bytes);
    }
    bool cancelOperation(DragAndDroppableTableView *) override
    {
        events << "cancel";
        return handlesCancel;
    }
    QMenu *dragAndDroppableTableViewNeedsMenuForRow(DragAndDroppableTableView *, int row, int column,
                                                    bool) override
    {
        // Records the row and column the grid resolved; returning nullptr shows no menu.
        events << QString("menu %1 %2").arg(row).arg(column);
        return nullptr;
    }
};

} // namespace

TEST(DragAndDropItem, TokenSizes)
{
    struct Case {
        QSizeF text;
        QSizeF token;
    };
    // The pairs give the rule under test for a 128 x 36 minimum. The token adds 22 points to the
    // text's width and 12 to its height, is raised to the minimum, and is capped at 322 wide and
    // 237 high. So 40 x 14 gives 128 x 36, 150 x 14 gives 172 x 36, and 400 wide or 900 high stop
    // at the caps.
    const Case cases[] = {
        {{40, 14}, {128, 36}},  {{150, 14}, {172, 36}},   {{299, 30}, {321, 42}},   {{300, 14}, {322, 36}},
        {{400, 14}, {322, 36}}, {{100, 224}, {128, 236}}, {{100, 225}, {128, 237}}, {{100, 900}, {128, 237}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DragAndDropItem::tokenSizeForTextSize(c.text, 128, 36), c.token);
    StandInItem shortItem;
    shortItem.column = "ID";
    EXPECT_EQ(DragAndDropItem::imageForDragAndDropItemSource(shortItem).size(), QSize(128, 36));
    // A 200-character text is expected to hit the 322-point width cap.
    const QPixmap wide = DragAndDropItem::tokenImageForText(QString(200, 'x'), false, 128, 36);
    EXPECT_EQ(wide.width(), 322);
    // The negated flag alone must change the rendered token.
    StandInItem negated = shortItem;
    negated.negated = true;
    EXPECT_NE(DragAndDropItem::imageForDragAndDropItemSource(negated).toImage(),
              DragAndDropItem::imageForDragAndDropItemSource(shortItem).toImage());
}

TEST(DragAndDropPasteboardWriter, CarriesEveryTypeButPlainText)
{
    QMimeData source;
    source.setText("42");
    source.setData(filterItemType, "ID;0;1");
    // The writer keeps the source's types but drops plain text, so only filterItemType is writable
    // and the copy it hands back has no text.
    DragAndDropPasteboardWriter writer(source);
    EXPECT_EQ(writer.writableTypes(), QStringList{filterItemType});
    EXPECT_EQ(writer.pasteboardPropertyListForType(filterItemType), "ID;0;1");
    std::unique_ptr<QMimeData> copy(writer.mimeData());
    EXPECT_FALSE(copy->hasText());
    DragAndDropPasteboardWriter tab({"com.ostrel.apps.vorn.tab"}, {{"com.ostrel.apps.vorn.tab", "Tab"}});
    EXPECT_TRUE(tab.description().startsWith("DragAndDropPasteboardWriter com.ostrel.apps.vorn.tab"));
}

TEST(DragAndDroppableTableView, HighlightGeometry)
{
    const QRectF column(100, 0, 80, 500);
    const QRectF first(0, 40, 400, 20);
    const QRectF last(0, 80, 400, 20);
    // The target takes the column's x and spans from the first row's top to the last row's bottom:
    // y 40, height 100 - 40 = 60, width 80 - 1 = 79. With the last argument true, two more points
    // come off the width, giving 77.
    EXPECT_EQ(DragAndDroppableTableView::highlightTargetRect(column, first, last, false),
              QRectF(100, 40, 79, 60));
    EXPECT_EQ(DragAndDroppableTableView::highlightTargetRect(column, first, last, true),
              QRectF(100, 40, 77, 60));

    // Rows 2, 3 and 7: two blocks; a run from row 0 starts 2 points lower.
    const QList<QRectF> runs =
        DragAndDroppableTableViewSourceView::runRects({2, 3, 7}, 20, QRectF(0, 0, 80, 120));
    // Rows 2 and 3 touch and form one run; row 7 stands alone. Positions are relative to the first
    // row. Rows 2 and 3 span 0 to 40, moved 1 point down and in, with 2 points off the width: (1,
    // 1, 78, 40). Row 7 lies five rows lower, at 100 + 1.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0], QRectF(1, 1, 78, 40));
    EXPECT_EQ(runs[1], QRectF(1, 101, 78, 20));
    // A run that begins at row 0 starts at 3 instead of 1 and loses those 2 points from its
    // height, 38, so its bottom stays at 41.
    EXPECT_EQ(DragAndDroppableTableViewSourceView::runRects({0, 1}, 20, QRectF(0, 0, 80, 40)).first(),
              QRectF(1, 3, 78, 38));

    // The whole 300 x 200 area is dimmed except the dragged cell: column x 100 to 180, and row 2
    // at 20 points a row, so y 40 to 60.
    const QPainterPath dimmed = DragAndDroppableTableViewOtherView::cutOutPath(QRectF(0, 0, 300, 200), column,
                                                                               {2}, 20, QPointF(0, 0));
    EXPECT_TRUE(dimmed.contains(QPointF(50, 50)));
    EXPECT_FALSE(dimmed.contains(QPointF(140, 50))); // the dragged cell is a hole
}

TEST(DragAndDroppableTableView, DragDimsTheGridAndRedrawsTheTokenOnModifierChanges)
{
    QStandardItemModel model(20, 3);
    model.setHorizontalHeaderLabels({"ID", "NAME", "CITY"});
    DragAndDroppableTableView grid;
    grid.setModel(&model);
    GridDelegate delegate;
    grid.setDragDelegate(&delegate);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    QMimeData pasteboard;
    pasteboard.setData(filterItemType, "NAME;0;2,3,7");
    // The delegate parses the pasteboard as a drop would; the unique_ptr owns the result for the
    // whole session.
    std::unique_ptr<DragAndDropItemSource> item(
        delegate.dragAndDroppableTableViewItemFromPasteboard(&grid, &pasteboard));
    // Starting the session disables scrolling and creates the two overlay views, with the source
    // view holding the item's rows.
    grid.draggingSessionWillBegin(*item);
    EXPECT_TRUE(grid.disableScroll());
    ASSERT_NE(grid.otherView(), nullptr);
    ASSERT_NE(grid.sourceView(), nullptr);
    EXPECT_EQ(grid.sourceView()->rows(), (QList<int>{2, 3, 7}));
    // Column 1, from the top of row 2 to the bottom of row 7, one point narrower than the column;
    // the source view is expected 2 points larger on every side. Both checks poll, so the geometry
    // and the 0.75 dimming may settle after the call.
    const QRect cell(grid.columnViewportPosition(1), grid.rowViewportPosition(2), grid.columnWidth(1) - 1,
                     grid.rowViewportPosition(7) + grid.rowHeight(7) - grid.rowViewportPosition(2));
    WAIT_FOR((grid.sourceView()->geometry()) == (cell.adjusted(-2, -2, 2, 2)));
    WAIT_FOR(std::abs(grid.otherView()->color().alphaF() - 0.75) < 0.01);

    // With false the grid only reports a move. With true it first asks the delegate for an updated
    // pasteboard, which is why "update" comes before the second "moved".
    grid.draggingSessionMoved(&pasteboard, Qt::NoModifier, false); // a move only
    const QPixmap before = grid.currentDragImage();
    grid.draggingSessionMoved(&pasteboard, Qt::AltModifier, true);
    EXPECT_EQ(pasteboard.data(filterItemType), "NAME;1;2,3,7");
    // The rewritten bytes make the item negated, so the token drawn for the drag changes.
    EXPECT_NE(grid.currentDragImage().toImage(), before.toImage());
    // Ending tears down both overlays and turns scrolling back on.
    grid.draggingSessionEnded();
    EXPECT_FALSE(grid.disableScroll());
    EXPECT_EQ(grid.otherView(), nullptr);
    EXPECT_EQ(grid.sourceView(), nullptr);
    EXPECT_EQ(delegate.events, (QStringList{"began", "moved", "update", "moved", "ended"}));
}

TEST(DragAndDroppableTableView, EscapeGoesToTheDelegateOutsideEditing)
{
    QStandardItemModel model(3, 2);
    DragAndDroppableTableView grid;
    grid.setModel(&model);
    GridDelegate delegate;
    grid.setDragDelegate(&delegate);
    grid.show();
    // Outside cell editing, Escape goes to the delegate's cancelOperation, and its answer decides
    // whether the event is accepted.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&grid, &escape);
    EXPECT_EQ(delegate.events, QStringList{"cancel"});
    EXPECT_TRUE(escape.isAccepted());
    delegate.handlesCancel = false;
    QKeyEvent unhandled(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&grid, &unhandled);
    EXPECT_FALSE(unhandled.isAccepted()); // travels on

    // While a cell editor is open, cancelOperation closes it without the delegate; the count stays
    // at the two "cancel" entries from the key presses above.
    grid.setCurrentIndex(model.index(0, 0));
    static_cast<QAbstractItemView &>(grid).edit(model.index(0, 0));
    ASSERT_TRUE(grid.isEditingCell());
    grid.cancelOperation();
    EXPECT_FALSE(grid.isEditingCell());
    EXPECT_EQ(delegate.events.size(), 2); // editing ended without asking the delegate
}

TEST(DragAndDroppableTableView, AMenuIsAskedForTheCellUnderThePointer)
{
    QStandardItemModel model(3, 2);
    DragAndDroppableTableView grid;
    grid.setModel(&model);
    GridDelegate delegate;
    grid.setDragDelegate(&delegate);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // A click's menu event reaches the grid through its viewport, in the viewport's coordinates.
    const QRect cell = grid.visualRect(model.index(1, 1));
    // The local position is in viewport coordinates and the global one is mapped from it; the
    // delegate must be told model row 1 and column 1.
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                            grid.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid.viewport(), &click);
    ASSERT_EQ(delegate.events, QStringList{"menu 1 1"});
}

TEST(DragAndDroppableTableView, InterfaceStateHoldsTheColumnOrder)
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({"ID", "NAME", "CITY"});
    DragAndDroppableTableView grid;
    grid.setModel(&model);
    // Moving the CITY section to the front changes only the visual order; the archive must list
    // the header titles in that visual order.
    grid.horizontalHeader()->moveSection(2, 0);
    QVariantMap archive;
    grid.encodeInferfaceState(archive);
    EXPECT_EQ(archive.value("DragAndDroppableTableView.columns").toStringList(),
              (QStringList{"CITY", "ID", "NAME"}));
}
