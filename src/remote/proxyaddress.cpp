#include "remote/http.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace remote {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string withScheme(const std::string &addr)
{
    return addr.find("://") == std::string::npos ? "http://" + addr : addr;
}

} // namespace

std::string proxyForUrl(const std::string &proxyaddr, const std::string &url)
{
    const std::string addr = trim(proxyaddr);
    if (addr.find('=') == std::string::npos || addr.find("://") < addr.find('='))
        return withScheme(addr);

    // Windows per-protocol form: "http=h1:80;https=h2:443;ftp=h3:21".
    std::map<std::string, std::string> byScheme;
    size_t start = 0;
    while (start <= addr.size()) {
        size_t end = addr.find(';', start);
        if (end == std::string::npos)
            end = addr.size();
        const std::string item = trim(addr.substr(start, end - start));
        const auto eq = item.find('=');
        if (eq != std::string::npos)
            byScheme.emplace(lower(trim(item.substr(0, eq))), trim(item.substr(eq + 1)));
        start = end + 1;
    }
    const auto colon = url.find("://");
    const std::string scheme = colon == std::string::npos ? "http" : lower(url.substr(0, colon));
    auto it = byScheme.find(scheme);
    if ((it == byScheme.end() || it->second.empty()) && scheme == "https")
        it = byScheme.find("http");
    if (it == byScheme.end() || it->second.empty())
        return {};
    return withScheme(it->second);
}

std::string maskProxyPassword(const std::string &proxyaddr)
{
    // Each entry of the address may carry "user:password@"; mask every one.
    std::string out;
    size_t start = 0;
    while (start <= proxyaddr.size()) {
        size_t end = proxyaddr.find(';', start);
        if (end == std::string::npos)
            end = proxyaddr.size();
        std::string item = proxyaddr.substr(start, end - start);
        const auto at = item.rfind('@');
        if (at != std::string::npos) {
            size_t userStart = item.find("://");
            userStart = userStart == std::string::npos ? 0 : userStart + 3;
            const auto eq = item.find('=');
            if (eq != std::string::npos && eq < at && userStart == 0)
                userStart = eq + 1;
            const auto colon = item.find(':', userStart);
            if (colon != std::string::npos && colon < at)
                item = item.substr(0, colon + 1) + "***" + item.substr(at);
        }
        out += item;
        if (end < proxyaddr.size())
            out += ';';
        start = end + 1;
    }
    return out;
}

} // namespace remote
