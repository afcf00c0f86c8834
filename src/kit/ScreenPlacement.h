#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// Keeps windows and panels wholly on the screen's available area (the screen without the desktop's
// panels), frame and title bar included, wherever their opener suggests putting them.
namespace ScreenPlacement
{

// The frame rectangle moved (and, when larger than the area, shrunk to it, never below the minimum
// size) so that it lies wholly on the area; a rectangle already inside stays as it is.
QRect fitted(const QRect &frame, const QRect &available, const QSize &minimumFrameSize = {});

// The top-left corner for a window of the frame size beside another window's frame, level with its
// top: to its right when there is room, else to its left. Without room on either side it sticks out to
// the left as far as the area allows and covers the other window's lower left corner, never above
// coveredFrom (the top of the other window's content, under its toolbar): neither that toolbar, nor its
// tabs, nor what the window shows at its right is hidden.
QPoint beside(const QRect &anchorFrame, const QSize &frameSize, const QRect &available, int coveredFrom);

// Puts a top-level window with the top-left corner of its frame at the suggested point (as
// QWidget::move does), or as near to it as keeps the window and its frame wholly on the available area
// of the screen the point lies on (the primary screen's when it lies on none). Before the
// window manager has framed the window its frame is taken to be that of the program's other framed
// windows; once framed, the window is put right once more.
void placeOnScreen(QWidget *window, const QPoint &suggestedTopLeft);

} // namespace ScreenPlacement
