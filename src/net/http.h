#pragma once
#include "net/headers.h"
#include "net/httperror.h"
#include "net/proxysettings.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace remote {

struct HttpResponse {
    std::string url;      // the URL that was asked for
    std::string finalUrl; // the URL that answered, after any redirects
    long status = 0;
    std::string reason;   // reason phrase of the status line
    Headers headers;      // header fields of the final response, in order
    std::string body;     // empty for a streamed request
    // Set when a proxy answered 407 after every method libcurl could use
    // here: the failure's text, naming the proxy and what it offered.
    std::optional<std::string> proxyRefusal;
    // The proxy ("host:port") that wrote this answer itself rather than
    // passing on the server's (its own refusal, its error page).
    std::optional<std::string> fromProxy;

    // The value of a header field, matched in any letter case.
    std::optional<std::string> header(const std::string &name) const;
    bool isError() const { return status >= 400 && status <= 599; }
    // The failure that an error status stands for, with its Retry-After
    // (for a proxy's refusal, the text that says so).
    HttpStatusError statusError() const;
};

// Size of the pieces in which a streamed body is handed to its reader.
constexpr std::size_t CHUNK_SIZE = 8192;

// A transfer that stays under this rate for STALL_SECONDS fails as stalled
// (FailureKind::TimedOut): a server that drips a few bytes a second would
// otherwise hold a worker for hours.
constexpr long STALL_FLOOR_BYTES_PER_S = 1024;
constexpr long STALL_SECONDS = 60;

// How long a connection may take to open: to a server (its TLS handshake
// included, and through a proxy the tunnel too), and how long a proxy may
// take to accept the connection at all, which on a company's network it does
// in milliseconds when it is up. Short for a proxy, so that a list of three
// whose first two are down is through within half a minute.
constexpr long SERVER_CONNECT_SECONDS = 30;
constexpr long PROXY_CONNECT_SECONDS = 5;

struct StreamHandlers {
    // Called once status and header fields are known. Returning false drops
    // the response without reading its body.
    std::function<bool(const HttpResponse &)> onResponse;
    // Called for each piece of the body, CHUNK_SIZE bytes except the last.
    std::function<void(const char *, std::size_t)> onChunk;
};

struct RequestOptions {
    Headers headers;
    // Listings may come compressed; file bodies must not, so that
    // Content-Length is the size of the file.
    bool acceptCompression = true;
    // Limit for the whole transfer; 0 leaves only the stall limit.
    long timeoutSeconds = 0;
    // A body larger than this fails the request (0: no limit).
    std::size_t maxBodyBytes = 0;
    // The request fails when less than stallFloor bytes/s arrive for
    // stallSeconds (waiting for the answer included).
    long stallSeconds = STALL_SECONDS;
    long stallFloor = STALL_FLOOR_BYTES_PER_S;
    // Limits for opening a connection (see PROXY_CONNECT_SECONDS).
    long connectSeconds = SERVER_CONNECT_SECONDS;
    long proxyConnectSeconds = PROXY_CONNECT_SECONDS;
    // Connect directly even when the environment names a proxy.
    bool direct = false;
    // When set, the transfer is aborted at once (even while it stalls).
    const std::atomic<bool> *cancel = nullptr;
    // Open a new connection instead of reusing a kept-alive one: the retry
    // after a kept-alive connection turned out to be closed.
    bool freshConnection = false;
};

// One GET through `proxy`, whole body read. Connection failures are raised
// as HttpError; the response is returned whatever its status.
HttpResponse http_request(const ProxySettings &proxy, const std::string &url,
                          const RequestOptions &options = {});

// One GET through `proxy` with the body streamed to `handlers`. Returns the
// response (without body). An exception thrown by a handler aborts the
// transfer and is raised again to the caller.
HttpResponse http_request(const ProxySettings &proxy, const std::string &url,
                          const RequestOptions &options, const StreamHandlers &handlers);

// Sets up the HTTP client library once. Call it on the main thread before
// any other thread sends a request (the first request calls it otherwise).
void initNetwork();

// The User-Agent sent with every request.
std::string userAgent();

} // namespace remote
