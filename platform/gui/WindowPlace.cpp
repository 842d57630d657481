#include "platform/gui/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform::gui {
namespace {

// The nearest start of a span of length on [low, low + room) that lies wholly
// inside, the lowest one when it does not fit.
int clampSpan(int start, int length, int low, int room)
{
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

QPoint reachablePlace(QPoint place, QSize size, const QList<QRect>& screens)
{
    const QRect window(place, size);
    for (const QRect& screen : screens) {
        const QRect shown = window.intersected(screen);
        if (shown.width() >= kReachableSide && shown.height() >= kReachableSide) {
            return place;
        }
    }
    QPoint nearest = place;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const QRect& screen : screens) {
        const QPoint moved(clampSpan(place.x(), size.width(), screen.x(), screen.width()),
                           clampSpan(place.y(), size.height(), screen.y(), screen.height()));
        const std::int64_t dx = std::int64_t{moved.x()} - place.x();
        const std::int64_t dy = std::int64_t{moved.y()} - place.y();
        const std::int64_t distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = moved;
        }
    }
    return nearest;
}

QPoint reachablePlace(QPoint place, QSize size)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(screen->availableGeometry());
    }
    return reachablePlace(place, size, screens);
}

} // namespace platform::gui
