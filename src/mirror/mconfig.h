#pragma once
#include "net/proxysettings.h"

#include <optional>
#include <string>

namespace mconfig {

// The mirror's proxy settings (USEPROXY, PROXYADDR).
remote::ProxySettings &proxy();

inline void setProxyConfiguration(const std::optional<std::string> &proxyaddr)
{
    proxy().setProxyConfiguration(proxyaddr);
}

} // namespace mconfig
