#pragma once
#include "platform/system.h"

#include <string>

namespace remote {

inline const std::string REMOTE_URL = "https://www.3gpp.org/ftp";

// Name of the running system: "Windows", "Darwin" or "Linux".
inline const std::string &os_name = platform::OS_NAME;

} // namespace remote
