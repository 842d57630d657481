#include "platform/DateText.h"

#include <cstdio>

namespace platform {

std::u16string dateTimeText(std::time_t time)
{
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) {
        return {};
    }
    // The year's last two digits, also for years before 1900 or after 9999.
    const int year = ((local.tm_year + 1900) % 100 + 100) % 100;
    char text[32];
    int length = 0;
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0) {
        length = std::snprintf(text, sizeof text, "%02d/%02d/%02d", year, local.tm_mon + 1,
                               local.tm_mday);
    } else {
        length = std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", year,
                               local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec);
    }
    // ASCII only, so each byte is one UTF-16 character.
    return length > 0 ? std::u16string(text, text + length) : std::u16string{};
}

} // namespace platform
