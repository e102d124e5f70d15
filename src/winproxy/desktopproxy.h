#pragma once
// The proxy that the desktop's own settings name (GNOME, KDE, their PAC
// scripts), where the system has a library that reads them.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace winproxy {

struct DesktopProxy {
    bool asked = false;               // a desktop was there to ask
    std::vector<std::string> entries; // in order of trial: proxy URLs and "DIRECT"
    std::string error;                // why there is no answer
    // When the answer is a direct connection because the proxy script that
    // the settings name could not be fetched: the one line that says so.
    std::string notice;
};

// The desktop's proxies for a request of `url`, asked where the work can be
// given up after `limit` (a PAC script may loop). Asked only inside a
// desktop session (or when PX_CONFIG_ORDER says where to look).
DesktopProxy desktopProxyFor(const std::string &url, std::chrono::milliseconds limit);

} // namespace winproxy
