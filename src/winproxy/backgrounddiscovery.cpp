#include "winproxy/backgrounddiscovery.h"

#include <exception>
#include <thread>

namespace winproxy {

void discoverInBackground(remote::ProxySettings &settings, Discovery discover, std::chrono::milliseconds grace)
{
    settings.beginDiscovery();
    // Detached: a window closed while a PAC address still does not answer
    // ends the process without waiting for it. The settings are a tool's
    // own and live as long as the process.
    std::thread([&settings, discover = std::move(discover)] {
        std::optional<std::string> found;
        try {
            found = discover();
        } catch (const std::exception &) {
            // Discovery reports its own failures; what escapes it leaves
            // the connection direct, as a failed discovery does.
        }
        settings.finishDiscovery(found);
    }).detach();
    settings.awaitDiscoveryFor(grace);
}

} // namespace winproxy
