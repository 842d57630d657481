#include "platform/gui/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace platform::gui {
namespace {

// The nearest start of a span of length on [low, low + room) that lies wholly
// inside, the lowest one when it does not fit.
int clampSpan(int start, int length, int low, int room)
{
    return std::max(low, std::min(start, low + room - length));
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The origin of the X window's client area on its root window; nullopt when
// the server cannot say.
std::optional<QPoint> serverOrigin(xcb_connection_t* connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    if (!origin) {
        return std::nullopt;
    }
    return QPoint(origin->dst_x, origin->dst_y);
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

QPoint windowOrigin(const QWidget* widget)
{
    const QWidget* window = widget->window();
    // Other platforms may offer the interface too (offscreen does, without a
    // connection), so only the xcb platform's windows are asked about.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    const WId id = window->internalWinId();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || connection == nullptr || id == 0) {
        return window->pos();
    }
    const std::optional<QPoint> client = serverOrigin(connection, static_cast<xcb_window_t>(id));
    if (!client) {
        return window->pos();
    }
    // The outer top-left lies the frame's margins above and left of the
    // client area.
    return *client - (window->geometry().topLeft() - window->frameGeometry().topLeft());
}

} // namespace platform::gui
