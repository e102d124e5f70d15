#include "remote/http.h"
#include "remote/textutil.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace remote {

namespace {

std::vector<std::string> splitAt(const std::string &s, char sep)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t end = s.find(sep, start);
        items.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

bool hasScheme(const std::string &addr)
{
    return addr.find("://") != std::string::npos;
}

std::string withScheme(const std::string &addr)
{
    return hasScheme(addr) ? addr : "http://" + addr;
}

// The per-protocol form names a protocol before "=", and there is no scheme
// before that "=" (an "=" after "://" belongs to a URL's query).
bool isPerProtocol(const std::string &addr)
{
    const auto eq = addr.find('=');
    return eq != std::string::npos && addr.find("://") > eq;
}

} // namespace

std::string proxyForUrl(const std::string &proxyaddr, const std::string &url)
{
    const std::string addr = trim(proxyaddr);
    if (!isPerProtocol(addr)) {
        // A list of plain proxies is not a form libcurl knows; use the first.
        for (const auto &item : splitAt(addr, ';'))
            if (!trim(item).empty())
                return withScheme(trim(item));
        return {};
    }

    // Windows per-protocol form: "http=h1:80;https=h2:443;ftp=h3:21".
    std::map<std::string, std::string> byScheme;
    for (const auto &raw : splitAt(addr, ';')) {
        const std::string item = trim(raw);
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string value = trim(item.substr(eq + 1));
        if (!value.empty())
            byScheme.emplace(lower(trim(item.substr(0, eq))), value);
    }
    const auto colon = url.find("://");
    const std::string scheme = colon == std::string::npos ? "http" : lower(url.substr(0, colon));
    auto it = byScheme.find(scheme);
    if (it == byScheme.end() && scheme == "https")
        it = byScheme.find("http");
    if (it != byScheme.end())
        return withScheme(it->second);
    // Windows sends every protocol without an entry of its own through the
    // SOCKS entry, which speaks SOCKS 4.
    it = byScheme.find("socks");
    if (it != byScheme.end())
        return hasScheme(it->second) ? it->second : "socks4a://" + it->second;
    return {};
}

std::string maskProxyPassword(const std::string &proxyaddr)
{
    // Each entry of the address may carry "user:password@"; mask every one.
    std::string out;
    const auto items = splitAt(proxyaddr, ';');
    for (size_t i = 0; i < items.size(); ++i) {
        std::string item = items[i];
        size_t userStart = 0;
        if (isPerProtocol(item))
            userStart = item.find('=') + 1;
        const auto scheme = item.find("://", userStart);
        if (scheme != std::string::npos)
            userStart = scheme + 3;
        // Only the authority may hold credentials; an "@" in a path does not.
        const auto hostEnd = std::min(item.find_first_of("/?#", userStart), item.size());
        const auto at = item.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
        if (at != std::string::npos && at >= userStart && at < hostEnd) {
            const auto colon = item.find(':', userStart);
            if (colon != std::string::npos && colon < at)
                item = item.substr(0, colon + 1) + "***" + item.substr(at);
        }
        out += item;
        if (i + 1 < items.size())
            out += ';';
    }
    return out;
}

} // namespace remote
