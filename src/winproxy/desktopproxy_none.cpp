#include "winproxy/desktopproxy.h"

namespace winproxy {

// Windows has its registry, read beside this; elsewhere without libproxy
// only the environment variables name a proxy.
DesktopProxy desktopProxyFor(const std::string &, std::chrono::milliseconds)
{
    return {};
}

} // namespace winproxy
