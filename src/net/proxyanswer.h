#pragma once
// The words for what a proxy itself answered or failed to do: its own
// refusals and error pages, a tunnel it would not open, a connection that
// was not taken in time. Each names who it was, the proxy or the server.
#include "net/headers.h"

#include <string>

namespace remote {

// Whether an answer that came through a proxy was written by the proxy
// itself: it says so in Proxy-Status (RFC 9209), or in squid's own field.
bool writtenByProxy(const Headers &headers);

// "The proxy {hostPort} refused the request (HTTP Error 403: Forbidden): {url}"
// for a 403, else "The proxy {hostPort} answered HTTP Error {status}: {reason}: {url}".
std::string proxyAnswerText(const std::string &hostPort, long status, const std::string &reason,
                            const std::string &url);

// "The proxy {hostPort} refused a tunnel to {target} (HTTP Error 403: Forbidden): {url}"
std::string tunnelRefusalText(const std::string &hostPort, const std::string &target, long status,
                              const std::string &reason, const std::string &url);

// "{who} did not take the connection within {seconds} s", who being
// "proxy host:port" or "server host:port".
std::string connectTimeoutText(const std::string &who, long seconds);

// host:port of an http or https URL, the port written out.
std::string hostPortOf(const std::string &url);

} // namespace remote
