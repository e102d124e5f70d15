// HTTP dates, read by libcurl (apart from the calendar of datetime.cpp,
// which the Windows checks build without it).
#include "net/datetime.h"

#include <curl/curl.h>

#include <stdexcept>

namespace remote {

DateTime parseHttpDate(const std::string &text)
{
    // libcurl reads the three forms that HTTP allows (and the zones that
    // servers write), as it does for its own time conditions.
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == time_t(-1))
        throw std::invalid_argument("time data '" + text + "' does not match format '%a, %d %b %Y %H:%M:%S %Z'");
    return fromEpochSeconds(std::int64_t(when));
}

} // namespace remote
