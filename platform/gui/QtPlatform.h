#pragma once

#include <optional>
#include <string>

// Which of Qt's platforms the program runs on.
namespace platform::gui {

// What of the session's environment the choice looks at.
struct SessionEnvironment {
    bool platformChosen = false; // QT_QPA_PLATFORM is set, even to nothing
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string display;         // DISPLAY, set where XWayland runs
};

// The process's own environment.
SessionEnvironment sessionEnvironment();

// The value for QT_QPA_PLATFORM, or nullopt to leave Qt's own choice: where
// the user chose a platform, or the session is not a Wayland one. The window
// is placed where it was closed, which X11 allows and Wayland does not, so a
// Wayland session with an X display (XWayland) gets "xcb;wayland", X11 first
// and the native Wayland platform should it fail; one without gets
// "wayland", where the compositor places the window.
std::optional<std::string> qtPlatformFor(const SessionEnvironment& session);

} // namespace platform::gui
