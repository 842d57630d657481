#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a top-level window lies on the screens. Places and sizes are pixels
// of the virtual desktop.
namespace platform::gui {

// How much of a window must lie on one screen for the user to reach it: a
// square of this side is enough of its background to grab it by.
inline constexpr int kReachableSide = 40;

// The place for a window of that size whose top-left was stored as place:
// place itself when a part of the window at least kReachableSide pixels wide
// and high lies on one of screens; else the nearest place (by straight-line
// distance) where the whole window lies on one screen, the screen's top-left
// corner for a window larger than it. place when screens is empty.
QPoint reachablePlace(QPoint place, QSize size, const QList<QRect>& screens);

// The same over the screens the application has, each without the panels
// and docks of its desktop (QScreen::availableGeometry).
QPoint reachablePlace(QPoint place, QSize size);

// The outer top-left of widget's window as the display server has it now.
// On X11 the server is asked where the window is: a window manager may move
// a window without telling its program, and then Qt's pos() is stale. On any
// other platform, or for a window not yet created, pos().
QPoint windowOrigin(const QWidget* widget);

} // namespace platform::gui
