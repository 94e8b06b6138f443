// Putting the main window back where it was: its frame's top-left corner and its client size, as
// the settings keep them, inside the screen's available area.
#pragma once

#include <QRect>
#include <functional>

class QWidget;

namespace tavlin {

// The frame moved (and if need be shrunk) so that it lies wholly inside the area.
QRect FitIntoArea(const QRect& frame, const QRect& area);

// Gives a window shown on screen the client size `clientSize` and puts its frame's top-left corner
// at `frameTopLeft`, both fitted into the available area of the screen there. The frame is placed
// by the window manager, so a frame it has not drawn yet lands in the same place.
void PlaceWindow(QWidget* window, const QPoint& frameTopLeft, const QSize& clientSize);

// Runs `step` once the shown window is on screen and painted: after its first expose, whose paint
// comes before queued calls. Then the window manager has framed it, so a place given to it holds.
// A window that is never exposed runs the step after `fallbackMs` all the same.
void RunAfterFirstPaint(QWidget* window, std::function<void()> step, int fallbackMs = 1000);

}  // namespace tavlin
