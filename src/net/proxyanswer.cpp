#include "net/proxyanswer.h"

#include "text/textutil.h"

namespace remote {

bool writtenByProxy(const Headers &headers)
{
    for (const auto &[name, value] : headers) {
        const std::string n = lower(name);
        if (n == "proxy-status" || n == "x-squid-error")
            return true;
    }
    return false;
}

namespace {

std::string statusText(long status, const std::string &reason)
{
    return "HTTP Error " + std::to_string(status) + (reason.empty() ? "" : ": " + reason);
}

} // namespace

std::string proxyAnswerText(const std::string &hostPort, long status, const std::string &reason,
                            const std::string &url)
{
    if (status == 403)
        return "The proxy " + hostPort + " refused the request (" + statusText(status, reason) + "): " + url;
    return "The proxy " + hostPort + " answered " + statusText(status, reason) + ": " + url;
}

std::string tunnelRefusalText(const std::string &hostPort, const std::string &target, long status,
                              const std::string &reason, const std::string &url)
{
    return "The proxy " + hostPort + " refused a tunnel to " + target + " (" + statusText(status, reason) + "): " + url;
}

std::string connectTimeoutText(const std::string &who, long seconds)
{
    return who + " did not take the connection within " + std::to_string(seconds) + " s";
}

std::string hostPortOf(const std::string &url)
{
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const std::string scheme = lower(url.substr(0, schemeEnd));
    const size_t start = schemeEnd + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    if (!hasPort)
        authority += scheme == "https" ? ":443" : ":80";
    return authority;
}

} // namespace remote
