#include "platform/gui/MmSystem.h"
#include "window/Fonts.h"
#include "window/Form1.h"
#include "window/Sound.h"

#include <QApplication>
#include <QByteArray>

namespace {

// The window is placed where it was closed, which X11 allows and Wayland does
// not; on a Wayland desktop the program runs through XWayland unless the user
// chose a platform.
void preferX11OnWayland()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
    if (wayland && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    preferX11OnWayland();
    int result = 0;
    {
        QApplication app(argc, argv);
        window::setUpFonts();
        platform::gui::startOpeningSoundDevice();
        window::Form1 form;
        form.show();
        result = QApplication::exec();
    }
    // The click of "EXIT" may still be playing: it is stopped before its
    // bytes go.
    window::ReleaseSoundData();
    platform::gui::closeSoundDevice();
    return result;
}
