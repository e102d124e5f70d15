#pragma once
#include "net/proxysettings.h"
#include "remote/userdata.h"

#include <optional>
#include <string>

namespace veltraneconfig {

inline const std::string PROGNAME = remote::PROGNAME;
inline const std::string LOCALFOLDER_DOWNLOAD = "download/";
inline const std::string LOCALFOLDER_CACHE = "veltranecache/";

// The explorer's proxy settings (USEPROXY, PROXYADDR).
remote::ProxySettings &proxy();

inline void setProxyConfiguration(const std::optional<std::string> &proxyaddr)
{
    proxy().setProxyConfiguration(proxyaddr);
}

// Per-user folders; each call tests and creates anew. All end with "/".
std::string userconfigfolder();
std::string downloadfolder();
std::string cachefolder();

} // namespace veltraneconfig
