#pragma once
#include <optional>
#include <string>

namespace remote {

// The proxy that one tool's requests go through. Each tool owns one
// instance; it is written once at start-up and only read afterwards.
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
};

} // namespace remote
