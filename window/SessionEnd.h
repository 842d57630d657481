#pragma once

#include <QObject>

#include <string>

class QEvent;
class QSocketNotifier;

namespace window {

class Form1;

// Ends the run through the window's own close, so that its shut-down runs
// (the place, then the list file) however the session ends: SIGTERM, SIGHUP
// and SIGINT (each not ignored when the program started) and a quit of the
// application (the session manager's end of the session). A signal handler
// only wakes the event loop. The session manager's request to save writes
// the place and the list file and leaves the program running, since it also
// comes at checkpoints of a session that goes on. When the display
// connection is lost, Qt's X11 platform ends the process with exit() from the
// event loop, where the window can no longer be asked where it is: an exit
// handler then writes the place last seen and, unless a sort holds NameList,
// the list file, with no Qt call. None of these run the shut-down a second
// time.
// Create the object once, after the application and before the window (a
// signal from then on waits for the event loop), then hand it the window with
// closes(); it must not outlive that window.
class SessionEnd : public QObject {
public:
    SessionEnd();
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    void closes(Form1& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readSignals();
    void rememberPlace();

    Form1* m_form = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace window
