/*
 * Takes a snapshot of the session's environment, then picks Qt's platform from that snapshot
 * alone.
 */
#include "platform/gui/QtPlatform.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform::gui {

SessionEnvironment sessionEnvironment()
{
    return {qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY").toStdString(),
            qgetenv("XDG_SESSION_TYPE").toStdString(), qgetenv("DISPLAY").toStdString()};
}

std::optional<std::string> qtPlatformFor(const SessionEnvironment& session)
{
    // Either sign is enough: with WAYLAND_DISPLAY unset, session type "wayland" and DISPLAY ":0"
    // still give "xcb;wayland".
    const bool wayland = !session.waylandDisplay.empty() || session.sessionType == "wayland";
    if (!wayland || session.platformChosen) {
        return std::nullopt;
    }
    return session.display.empty() ? "wayland" : "xcb;wayland";
}

} // namespace platform::gui
