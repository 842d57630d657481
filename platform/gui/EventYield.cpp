#include "platform/gui/EventYield.h"

#include <QCoreApplication>

namespace platform::gui {

void EventYield::operator()()
{
    // Qt 6 has no cheap "is anything waiting" query, and a dispatch when
    // nothing waits costs microseconds; even a clock read costs more than a
    // step of the sort, so it too is done only now and then.
    if (m_calls++ % kCallsPerClockRead != 0) {
        return;
    }
    if (std::chrono::steady_clock::now() < m_next) {
        return;
    }
    QCoreApplication::processEvents();
    m_next = std::chrono::steady_clock::now() + kInterval;
}

} // namespace platform::gui
