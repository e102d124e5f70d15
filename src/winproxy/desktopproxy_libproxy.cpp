#include "winproxy/desktopproxy.h"

#include "net/proxyaddress.h"
#include "winproxy/bounded.h"
#include "winproxy/desktoppacurl.h"
#include "winproxy/pacclient.h"

#include <proxy.h>

#include <cstdlib>
#include <optional>
#include <sstream>

namespace winproxy {

namespace {

bool inDesktopSession()
{
    // A variable that is set but empty does not count.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "KDE_FULL_SESSION", "PX_CONFIG_ORDER"})
        if (const char *v = std::getenv(name); v && *v)
            return true;
    return false;
}

// libproxy's URLs in the forms the HTTP layer takes: "direct://" is DIRECT;
// SOCKS proxies resolve names on the proxy's side, as PAC answers do.
std::string entryOf(const std::string &proxy)
{
    if (proxy == "direct://")
        return "DIRECT";
    for (const auto &[from, to] : {std::pair<const char *, const char *>{"socks://", "socks5h://"},
                                   {"socks5://", "socks5h://"}, {"socks4://", "socks4a://"}})
        if (proxy.rfind(from, 0) == 0)
            return to + proxy.substr(std::string(from).size());
    return proxy;
}

// The line of the child's answer that names the proxy script of the
// settings, after an answer of a direct connection alone.
const std::string PAC_LINE = "pac-script ";

} // namespace

DesktopProxy desktopProxyFor(const std::string &url, std::chrono::milliseconds limit)
{
    DesktopProxy result;
    if (!inDesktopSession())
        return result;
    result.asked = true;
    const auto ask = [](const std::string &url) -> std::string {
        pxProxyFactory *factory = px_proxy_factory_new();
        if (!factory)
            return std::string();
        std::string lines;
        if (char **proxies = px_proxy_factory_get_proxies(factory, url.c_str())) {
            for (char **p = proxies; *p; ++p)
                lines += std::string(*p) + "\n";
            px_proxy_factory_free_proxies(proxies);
        }
        px_proxy_factory_free(factory);
        // Read here too, where the settings are read afresh each time.
        if (lines == "direct://\n")
            if (const auto pacUrl = desktopPacUrl())
                lines += PAC_LINE + *pacUrl + "\n";
        return lines;
    };
    std::string why;
    // Built where fork is: the child is a copy of this program, and no
    // option starts it.
    const std::string noChildOption;
    auto lines = runBounded(noChildOption, ask, url, limit, why);
    // libproxy's script engine now and then crashes under load (seen with
    // its PAC mode); a crash of the child is asked once more.
    if (!lines && why.rfind(ENDED_ABNORMALLY, 0) == 0)
        lines = runBounded(noChildOption, ask, url, limit, why);
    if (!lines) {
        result.error = "the desktop's proxy settings gave " + why;
        return result;
    }
    std::istringstream in(*lines);
    std::optional<std::string> pacUrl;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(PAC_LINE, 0) == 0)
            pacUrl = line.substr(PAC_LINE.size());
        else if (!line.empty())
            result.entries.push_back(entryOf(line));
    }
    if (result.entries.empty())
        result.error = "the desktop's proxy settings could not be read";
    // libproxy goes direct, without a word, when the script it was told
    // of does not come (a 404, a server that is down): fetched once more
    // here only to say so.
    if (result.entries == std::vector<std::string>{"DIRECT"} && pacUrl) {
        const PacScript fetched = fetchPacScript(*pacUrl);
        if (!fetched.script) {
            std::string why = fetched.error;
            const std::string tail = ": " + *pacUrl;
            if (why.size() > tail.size() && why.compare(why.size() - tail.size(), tail.size(), tail) == 0)
                why.erase(why.size() - tail.size());
            result.notice = "Can not access to pac_url " + remote::maskProxyPassword(*pacUrl) + " ("
                            + remote::maskSecrets(why, *pacUrl)
                            + "): the desktop's proxy script is not used, requests go without a proxy";
        }
    }
    return result;
}

} // namespace winproxy
