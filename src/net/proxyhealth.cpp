#include "net/proxyhealth.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace remote {

namespace {

using Clock = std::chrono::steady_clock;

struct Health {
    std::mutex mutex;
    std::map<std::string, Clock::time_point> downUntil;  // by the entry's URL, credentials left out
};

Health &health()
{
    static Health *instance = new Health;  // never destroyed: workers may outlive main
    return *instance;
}

// Under the lock.
bool isDown(Health &h, const std::string &key, Clock::time_point now)
{
    const auto it = h.downUntil.find(key);
    if (it == h.downUntil.end())
        return false;
    if (it->second > now)
        return true;
    h.downUntil.erase(it);
    return false;
}

} // namespace

bool markProxyDown(const ProxyEntry &entry)
{
    if (entry.direct)
        return false;
    Health &h = health();
    std::lock_guard<std::mutex> g(h.mutex);
    const auto now = Clock::now();
    const bool was = isDown(h, entry.url(), now);
    h.downUntil[entry.url()] = now + PROXY_DOWN_FOR;
    return !was;
}

void markProxyUp(const ProxyEntry &entry)
{
    if (entry.direct)
        return;
    Health &h = health();
    std::lock_guard<std::mutex> g(h.mutex);
    h.downUntil.erase(entry.url());
}

bool proxyIsDown(const ProxyEntry &entry)
{
    if (entry.direct)
        return false;
    Health &h = health();
    std::lock_guard<std::mutex> g(h.mutex);
    return isDown(h, entry.url(), Clock::now());
}

std::vector<ProxyEntry> workingFirst(std::vector<ProxyEntry> route)
{
    if (route.size() < 2)
        return route;
    std::vector<bool> down;
    {
        Health &h = health();
        std::lock_guard<std::mutex> g(h.mutex);
        const auto now = Clock::now();
        for (const auto &e : route)
            down.push_back(!e.direct && isDown(h, e.url(), now));
    }
    std::vector<ProxyEntry> ordered;
    ordered.reserve(route.size());
    for (bool wantDown : {false, true})
        for (size_t i = 0; i < route.size(); ++i)
            if (down[i] == wantDown)
                ordered.push_back(std::move(route[i]));
    return ordered;
}

void forgetProxiesDown()
{
    Health &h = health();
    std::lock_guard<std::mutex> g(h.mutex);
    h.downUntil.clear();
}

} // namespace remote
