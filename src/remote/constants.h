#pragma once
#include <string>

namespace remote {

inline const std::string REMOTE_URL = "https://www.3gpp.org/ftp";

// Name of the running system: "Windows", "Darwin" or "Linux".
#if defined(_WIN32)
inline const std::string os_name = "Windows";
#elif defined(__APPLE__)
inline const std::string os_name = "Darwin";
#else
inline const std::string os_name = "Linux";
#endif

} // namespace remote
