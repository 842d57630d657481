#include "platform/gui/EventYield.h"

#include <QCoreApplication>

namespace platform::gui {

void EventYield::operator()()
{
    // Qt 6 has no cheap "is anything waiting" query; a dispatch when nothing
    // waits costs a few microseconds, so a clock read keeps them rare.
    const auto now = std::chrono::steady_clock::now();
    if (now < m_next) {
        return;
    }
    QCoreApplication::processEvents();
    m_next = std::chrono::steady_clock::now() + kInterval;
}

} // namespace platform::gui
