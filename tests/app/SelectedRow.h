#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// The selected row of an item view on a screenshot, found by its highlight: the selection colour of
// the default style, a saturated blue, across more than half the area's width for a band of lines
// (unlike a one-line focus frame).
struct SelectedRow {
    QPoint middle; // a point inside the row, near its left end; null when there is none
    int height = 0;
    // The rows besides the selected one that show the same blue in a small part of their width: the
    // browser's object icons. Icons of adjacent rows touch, so their lines are counted in row heights.
    int iconRows = 0;

    static bool isSelectionColour(QRgb pixel)
    {
        return qBlue(pixel) > 150 && qRed(pixel) < 120 && qBlue(pixel) - qRed(pixel) > 80;
    }

    static SelectedRow in(const QImage &screen, const QRect &area)
    {
        constexpr int minimumRowHeight = 8;
        SelectedRow found;
        int run = 0;
        int iconLines = 0;
        const QRect inside = area.intersected(screen.rect());
        for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
            int highlighted = 0;
            for (int x = inside.left(); y <= inside.bottom() && x <= inside.right(); ++x)
                highlighted += isSelectionColour(screen.pixel(x, y)) ? 1 : 0;
            if (highlighted > inside.width() / 2) {
                ++run;
                continue;
            }
            if (run >= minimumRowHeight && found.middle.isNull())
                found = {QPoint(inside.left() + 60, y - run / 2), run};
            run = 0;
            iconLines += highlighted > 0 ? 1 : 0;
        }
        found.iconRows = found.height > 0 ? (iconLines + found.height / 2) / found.height : 0;
        return found;
    }
};
