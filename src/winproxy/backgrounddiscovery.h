#pragma once
// Proxy discovery beside the window. A PAC address that does not answer
// holds discovery up for as long as its time limit; the window shows at
// once instead, says "Looking for the proxy…", and its requests wait until
// the proxy is known (remote::ProxySettings::awaitDiscovery()).
#include "net/proxysettings.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace winproxy {

// How long a start waits for discovery before it shows the window anyway:
// long enough that a start without a proxy script, or with one that
// answers, prints its proxy lines before the window's.
inline constexpr std::chrono::milliseconds DISCOVERY_GRACE{500};

using Discovery = std::function<std::optional<std::string>()>;

// Runs `discover` on a thread of its own and writes its result into
// `settings`; returns once it has ended or after `grace`.
void discoverInBackground(remote::ProxySettings &settings, Discovery discover,
                          std::chrono::milliseconds grace = DISCOVERY_GRACE);

} // namespace winproxy
