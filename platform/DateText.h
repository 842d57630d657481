#pragma once

#include <ctime>
#include <string>

namespace platform {

// The standard text of a date and time in local time: "yy/MM/dd", then, unless
// the time is exactly midnight, a blank and "HH:mm:ss".
std::u16string dateTimeText(std::time_t time);

} // namespace platform
