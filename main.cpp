#include "platform/gui/FirstPaint.h"
#include "platform/gui/MmSystem.h"
#include "platform/gui/QtPlatform.h"
#include "window/Fonts.h"
#include "window/Form1.h"
#include "window/SessionEnd.h"
#include "window/Sound.h"

#include <QApplication>
#include <QByteArray>

namespace {

// On a Wayland desktop the program runs through XWayland where there is one,
// natively where there is none, unless the user chose a platform.
void preferX11OnWayland()
{
    if (const auto platform = platform::gui::qtPlatformFor(platform::gui::sessionEnvironment())) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    preferX11OnWayland();
    int result = 0;
    {
        QApplication app(argc, argv);
        window::SessionEnd sessionEnd;
        window::setUpFonts();
        window::Form1 form;
        sessionEnd.closes(form);
        // Loading SDL and its audio libraries and asking the sound servers
        // for a device would slow the window's start down: that starts once
        // the first frame is on the screen. A sound asked for before the
        // device is open waits for it and plays whole.
        platform::gui::afterFirstPaint(form, [] { platform::gui::startOpeningSoundDevice(); });
        form.show();
        result = QApplication::exec();
    }
    // The click of "EXIT" may still be playing: it is stopped before its
    // bytes go.
    window::ReleaseSoundData();
    platform::gui::closeSoundDevice();
    return result;
}
