#pragma once
#include <cstdint>
#include <string>

namespace remote {

// A calendar date and time of day without zone, standing for UTC.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    bool operator==(const DateTime &o) const
    {
        return year == o.year && month == o.month && day == o.day && hour == o.hour
            && minute == o.minute && second == o.second;
    }
};

// Seconds since the epoch of `t` read as UTC.
std::int64_t toEpochSeconds(const DateTime &t);

// The date and time, read as UTC, of seconds since the epoch.
DateTime fromEpochSeconds(std::int64_t seconds);

// An HTTP date in any of its three forms ("Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"), names in
// any letter case, a zone other than GMT counted in. Throws
// std::invalid_argument naming the text when it is none of them.
DateTime parseHttpDate(const std::string &text);
// "2023/04/30 12:34" (seconds 0). Throws std::invalid_argument likewise.
DateTime parseFolderDate(const std::string &text);

} // namespace remote
