#pragma once

#include <chrono>

namespace platform::gui {

// The yield of a long loop on the user-interface thread: a call dispatches
// every event that waits, as QCoreApplication::processEvents does, but only
// when the last dispatch of this object is at least kInterval old; other
// calls only read the clock. The first call always dispatches. So a loop that
// yields very often costs little more than the loop, and no event waits much
// longer than kInterval plus one step of the loop.
class EventYield {
public:
    static constexpr std::chrono::microseconds kInterval{1000};

    void operator()();

private:
    std::chrono::steady_clock::time_point m_next{};
};

} // namespace platform::gui
