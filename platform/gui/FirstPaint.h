#pragma once

#include <functional>

class QWidget;

namespace platform::gui {

// Runs action once, from the event loop, right after widget is painted for the
// first time (the frame has then been handed to the display), so work that
// the first frame does not need is kept off the start-up's way. Nothing runs
// when widget goes before it is painted.
void afterFirstPaint(QWidget& widget, std::function<void()> action);

} // namespace platform::gui
