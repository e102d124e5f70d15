#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace remote {

// The state of a proxy discovery that runs beside the window; see
// ProxySettings::beginDiscovery().
class ProxyDiscoveryGate;

// What a window's status line says while its requests wait for discovery.
inline constexpr const char *LOOKING_FOR_PROXY = "Looking for the proxy\u2026";

// The proxy that one tool's requests go through. Each tool owns one
// instance; it is written once at start-up, by proxy discovery, and only
// read afterwards. While a discovery runs in the background, requests wait
// for its result (awaitDiscovery()) rather than go out by another route.
struct ProxySettings {
    bool USEPROXY = false;
    std::optional<std::string> PROXYADDR;

    void setProxyConfiguration(const std::optional<std::string> &proxyaddr)
    {
        if (proxyaddr && !proxyaddr->empty()) {
            USEPROXY = true;
            PROXYADDR = proxyaddr;
        } else {
            USEPROXY = false;
            PROXYADDR.reset();
        }
    }

    // From here until finishDiscovery(), requests through these settings
    // wait. Called before any request or thread uses the settings.
    void beginDiscovery();
    // Sets what discovery found and lets the waiting requests go.
    void finishDiscovery(const std::optional<std::string> &proxyaddr);
    bool discovering() const;
    // Returns at once when no discovery runs; false when `cancel` was set
    // before the discovery ended.
    bool awaitDiscovery(const std::atomic<bool> *cancel = nullptr) const;
    // Waits at most `limit`; false when the discovery still runs.
    bool awaitDiscoveryFor(std::chrono::milliseconds limit) const;

    std::shared_ptr<ProxyDiscoveryGate> gate;
};

} // namespace remote
