#include "window/SessionEnd.h"

#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"
#include "window/Form1.h"
#include "window/FormEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace window {
namespace {

constexpr std::array kEndSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe that a signal handler writes one byte to; the event loop reads it.
int g_wakeRead = -1;
int g_wakeWrite = -1;
std::array<struct sigaction, kEndSignals.size()> g_previous{};
std::array<bool, kEndSignals.size()> g_caught{};

// What the exit handler writes, kept as plain data while the window moves:
// at exit() the display may be gone and Qt half torn down. Defined at
// namespace scope, so it is built before main and outlives every exit handler
// registered after that.
struct LastSeen {
    const Form1* form = nullptr; // the window whose shut-down is still owed
    PlaceText place;
};
LastSeen g_lastSeen;

extern "C" void wakeEventLoop(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    if (::write(g_wakeWrite, &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
    errno = saved;
}

// The shut-down's writes, with the place last seen and no Qt call: x, then
// y, then the list file. A table that a sort holds may stand with one name
// twice and another missing; the list file already holds every name (it is
// saved whenever the table changes), so it is then left alone.
void writePlaceAndList()
{
    storePlace(g_lastSeen.place);
    if (!catalogue::nameListHeld()) {
        catalogue::SaveNameList();
    }
}

// Runs from exit(), which Qt's X11 platform calls from the event loop when
// the display connection breaks, between two events or inside the yield of a
// sort. Everything the writes use was built by the start-up before this
// handler was registered.
extern "C" void shutDownAtExit()
{
    const Form1* form = g_lastSeen.form;
    if (form == nullptr || form->shutDownRan()) {
        return;
    }
    g_lastSeen.form = nullptr;
    writePlaceAndList();
}

} // namespace

SessionEnd::SessionEnd()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    g_wakeRead = fds[0];
    g_wakeWrite = fds[1];
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        // A signal the program was started with ignored (nohup, a background
        // job of a script) stays ignored.
        struct sigaction current {};
        if (::sigaction(kEndSignals[i], nullptr, &current) != 0
            || ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN)) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = wakeEventLoop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        g_caught[i] = ::sigaction(kEndSignals[i], &action, &g_previous[i]) == 0;
    }
    m_notifier = new QSocketNotifier(static_cast<qintptr>(g_wakeRead), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignals);
}

SessionEnd::~SessionEnd()
{
    g_lastSeen.form = nullptr;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        if (g_caught[i]) {
            ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
            g_caught[i] = false;
        }
    }
    if (g_wakeRead >= 0) {
        delete m_notifier;
        ::close(g_wakeRead);
        ::close(g_wakeWrite);
        g_wakeRead = g_wakeWrite = -1;
    }
}

void SessionEnd::closes(Form1& form)
{
    m_form = &form;
    form.installEventFilter(this);
    rememberPlace();
    g_lastSeen.form = &form;
    connect(&form, &QObject::destroyed, this, [this] {
        g_lastSeen.form = nullptr;
        m_form = nullptr;
    });
    static const bool registered = std::atexit(shutDownAtExit) == 0;
    static_cast<void>(registered);

    // A session manager asks every client to save before the session ends,
    // and also at a checkpoint of a session that goes on: the program writes
    // what its shut-down writes and keeps running. The end of the session
    // (the manager's "die", a quit event) closes the window, and a quit that
    // bypassed the close closes it here, so that the shut-down runs.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (m_form != nullptr && !m_form->shutDownRan()) {
            writePlaceAndList();
        }
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_form != nullptr) {
            m_form->close();
        }
    });
    // A signal that came during the start-up waits in the pipe until the
    // event loop runs, when the window is shown.
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form && event->type() == QEvent::Move) {
        rememberPlace();
    }
    return QObject::eventFilter(watched, event);
}

void SessionEnd::readSignals()
{
    if (m_form == nullptr) {
        return;
    }
    char bytes[16];
    bool woken = false;
    while (::read(g_wakeRead, bytes, sizeof bytes) > 0) {
        woken = true;
    }
    // The window's own close: one the sort holds waits for the sort, as
    // "EXIT" does.
    if (woken) {
        m_form->close();
    }
}

void SessionEnd::rememberPlace()
{
    g_lastSeen.place = placeText(m_form->pos());
}

} // namespace window
