#pragma once

#include <chrono>

namespace platform::gui {

// The yield of a long loop on the user-interface thread: a call dispatches
// every event that waits, as QCoreApplication::processEvents does, but only
// when the last dispatch of this object is at least kInterval old; the clock
// itself is read only every kCallsPerClockRead calls. The first call always
// dispatches. So a loop that yields after every step of a few nanoseconds
// costs little more than the loop, and no event waits much longer than
// kInterval.
class EventYield {
public:
    static constexpr std::chrono::microseconds kInterval{1000};
    static constexpr unsigned kCallsPerClockRead = 16;

    void operator()();

private:
    unsigned m_calls = 0;
    std::chrono::steady_clock::time_point m_next{};
};

} // namespace platform::gui
