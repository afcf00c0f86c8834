#pragma once

#include "resultset/Filter.h"

#include <QModelIndexList>
#include <QPointer>
#include <QString>

class DragAndDropItemSource;
class GridAccess;
class QMimeData;

// Grid values dragged out as a filter item: the distinct values of the column under the pointer in the
// dragged rows (or of a whole column dragged out by its header), as text, as a filter item and as the
// SQL condition the model words for them; Alt or Shift negates it. While the drag lasts the grid
// announces it, so that the schema browser can offer its drop targets. Management views, results that
// cannot be read again, the row-number column and large objects give nothing to drag. Main thread.
class GridDrags
{
public:
    static inline const QString beganDragNotification = QStringLiteral("ResultsetViewController_BeganDrag");
    static inline const QString updatedDragNotification =
        QStringLiteral("ResultsetViewController_UpdatedDrag");
    static inline const QString endedDragNotification = QStringLiteral("ResultsetViewController_EndedDrag");

    // The announcements name sender as their sender.
    GridDrags(GridAccess &grid, const void *sender);

    // The drag's data for the dragged cells; null when they give nothing to drag.
    QMimeData *pasteboardFor(const QModelIndexList &indexes);
    // The header dragged downwards; false when refused.
    bool columnDraggedOut(int column);

    DragAndDropItemSource *itemFromPasteboard(const QMimeData *pasteboard) const;
    void dragBegan();
    void dragMoved();
    void dragEnded();
    void modifiersChanged(QMimeData *pasteboard, Qt::KeyboardModifiers modifiers);

private:
    int draggedColumn(const QModelIndexList &indexes) const;
    void writePasteboard(QMimeData *data, const Filter &filter) const;
    void postDragNotification(const QString &name);

    GridAccess &grid_;
    const void *sender_;
    QPointer<QMimeData> dragPasteboard_;
    bool modifiersChangedInDrag_ = false;
};
