#include "remote/localtime.h"

#include "platform/system.h"

#include <ctime>

namespace remote {

std::string localTimeText(const char *format)
{
    const std::tm tm = platform::localTime(std::time(nullptr));
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

} // namespace remote
