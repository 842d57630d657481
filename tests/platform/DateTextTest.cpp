/*
 * Formats moments as local date and time under a chosen time zone and compares the text. The zone
 * is state of the whole process, so the fixture remembers TZ before a test and restores it
 * afterwards, and each case sets its own zone before it formats.
 */
#include "platform/DateText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Runs each case in a given time zone and puts the process's zone back after.
class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ")) {
            // The text is copied because a later setenv may invalidate the pointer from getenv.
            m_savedZone = zone;
        }
    }
    void TearDown() override
    {
        if (m_savedZone) {
            ::setenv("TZ", m_savedZone->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    static void useZone(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to an empty text; TearDown then
    // unsets it.
    std::optional<std::string> m_savedZone;
};

TEST_F(DateTextTest, LocalDateAndTimeWithoutTheTimeAtMidnight)
{
    // Times are seconds since 1970-01-01 00:00:00 UTC (Python's calendar.timegm).
    const struct {
        const char* name;
        const char* zone; // POSIX TZ strings, so no time zone database is needed
        std::time_t time;
        const char16_t* expected;
    } kCases[] = {
        {"afternoon", "UTC0", 994014303, u"01/07/01 19:05:03"},
        {"single-digit hour", "UTC0", 993978303, u"01/07/01 09:05:03"},
        {"midnight", "UTC0", 0, u"70/01/01"},
        {"a second past midnight", "UTC0", 1, u"70/01/01 00:00:01"},
        {"last second of a century", "UTC0", 946684799, u"99/12/31 23:59:59"},
        {"year 2000", "UTC0", 946684800, u"00/01/01"},
        {"year 2100", "UTC0", 4102444800, u"00/01/01"},
        {"before 1970", "UTC0", -1, u"69/12/31 23:59:59"},
        {"local time, not UTC", "JST-9", 0, u"70/01/01 09:00:00"},
        {"local midnight", "JST-9", 15 * 3600, u"70/01/02"},
        {"midnight in summer time", "CET-1CEST,M3.5.0,M10.5.0/3", 993938400, u"01/07/01"},
    };
    // POSIX zones count westward, so "JST-9" is nine hours ahead of UTC: 15 * 3600 is 15:00 UTC,
    // hence midnight of the next day. 993938400 is 22:00 UTC on 30 June, midnight at summer time's
    // two hours ahead.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        useZone(c.zone);
        EXPECT_EQ(platform::dateTimeText(c.time), c.expected);
    }
}

} // namespace
