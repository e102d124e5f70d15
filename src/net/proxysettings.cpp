#include "net/proxysettings.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace remote {

class ProxyDiscoveryGate {
public:
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<bool> open{false};
};

void ProxySettings::beginDiscovery()
{
    gate = std::make_shared<ProxyDiscoveryGate>();
}

void ProxySettings::finishDiscovery(const std::optional<std::string> &proxyaddr)
{
    if (!gate) {
        setProxyConfiguration(proxyaddr);
        return;
    }
    // Once open, the settings may go (a process ending); the gate stays
    // until its waiters have been told.
    const std::shared_ptr<ProxyDiscoveryGate> held = gate;
    {
        std::lock_guard<std::mutex> lock(held->mutex);
        setProxyConfiguration(proxyaddr);
        held->open = true;
    }
    held->ended.notify_all();
}

bool ProxySettings::discovering() const
{
    return gate && !gate->open.load(std::memory_order_acquire);
}

bool ProxySettings::awaitDiscovery(const std::atomic<bool> *cancel) const
{
    if (!gate || gate->open.load(std::memory_order_acquire))
        return true;
    // The cancel flag is not signalled: it is looked at a few times a second.
    std::unique_lock<std::mutex> lock(gate->mutex);
    while (!gate->open) {
        if (cancel && *cancel)
            return false;
        gate->ended.wait_for(lock, std::chrono::milliseconds(100));
    }
    return true;
}

bool ProxySettings::awaitDiscoveryFor(std::chrono::milliseconds limit) const
{
    if (!gate || gate->open.load(std::memory_order_acquire))
        return true;
    std::unique_lock<std::mutex> lock(gate->mutex);
    return gate->ended.wait_for(lock, limit, [this] { return gate->open.load(); });
}

} // namespace remote
