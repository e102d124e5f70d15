#pragma once
#include <string>

namespace remote {

// The present moment in the local time zone, written by strftime's `format`.
std::string localTimeText(const char *format);

} // namespace remote
