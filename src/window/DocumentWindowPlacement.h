#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Where a new document window goes and how large it starts: a size that suits the screen, cascaded
// from the other document windows (none: centred), kept on the screen's available area.
class DocumentWindowPlacement
{
public:
    static constexpr QSize DefaultSize{1000, 700};

    // Sizes and places a new window among the frames of the other document windows.
    static void place(QWidget *window, const QList<QRect> &otherDocumentWindows);

    // The default width, a little wider on a wide screen.
    static int adjustedWindowWidth(int screenWidth, int windowWidth);
    // The size a new window takes on a screen's available area.
    static QSize firstWindowSize(const QSize &available);
    static std::optional<QPoint> cascadeTopLeft(const QList<QRect> &otherDocumentWindows, const QSize &size,
                                                const QRect &available);
};
