#include "net/http.h"
#include "net/clientpool.h"
#include "net/datetime.h"
#include "net/netplatform.h"
#include "text/printline.h"
#include "net/proxyaddress.h"
#include "net/proxyanswer.h"
#include "net/proxyauth.h"
#include "net/proxyhealth.h"
#include "text/textutil.h"
#include "text/ascii.h"

#include <curl/curl.h>
#ifndef _WIN32
#include <openssl/ssl.h>
#include <openssl/x509.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

namespace remote {

namespace {

constexpr long MAX_REDIRECTS = 5;
// Room set aside for a body by its Content-Length when no limit is given.
constexpr std::size_t MAX_RESERVE_BYTES = 64 * 1024 * 1024;

// Transfers run on a multi handle with a wait of our own, kept short, so
// that a cancel flag ends even a transfer on which nothing arrives at once
// (libcurl's own loop looks about once a second then).
constexpr int CANCEL_POLL_MS = 25;

CURLcode runTransfer(const Client &client, const std::atomic<bool> *cancel)
{
    CURL *curl = client.curl;
    if (!client.multi)
        return curl_easy_perform(curl);
    if (curl_multi_add_handle(client.multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(client.multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(client.multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (cancel && cancel->load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(client.multi, nullptr, 0, cancel ? CANCEL_POLL_MS : 1000, nullptr);
    }
    curl_multi_remove_handle(client.multi, curl);
    return result;
}

// A refusal that another plan may turn: the request goes once more with it.
struct TryAgain {
    proxyauth::Plan plan;
};

struct Transfer {
    HttpResponse response;
    const StreamHandlers *handlers = nullptr;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    bool headersDelivered = false;
    bool dropped = false;
    std::string pending;  // body bytes not yet handed out as a full chunk
    std::exception_ptr error;
    // The proxy of a request that it forwards rather than tunnels: its 407
    // is the response itself.
    const ProxyEntry *forwardingProxy = nullptr;
    const std::vector<ProxyEntry> *route = nullptr;
    // What a refusal leads to (see proxyauth::nextPlan()).
    proxyauth::Plan plan;
    proxyauth::Choice auth;
    std::optional<proxyauth::Plan> retry;
    bool finalNoted = false;

    // Room for the whole body at once: growing a large body step by step
    // would hold the old and the new copy at the same time.
    void reserveBody(const std::string &length)
    {
        const auto n = std::strtoull(length.c_str(), nullptr, 10);
        const std::size_t limit = maxBody ? maxBody : MAX_RESERVE_BYTES;
        if (n > response.body.capacity())
            response.body.reserve(std::size_t(std::min<unsigned long long>(n, limit)));
    }

    void resetForNextResponse()
    {
        response.headers.clear();
        response.reason.clear();
        response.status = 0;
    }

    // The final response is known (libcurl has tried every method it may):
    // a proxy's 407 gets the text of its refusal, or is to be tried again.
    void noteFinal()
    {
        if (finalNoted || !forwardingProxy || response.status != 407)
            return;
        finalNoted = true;
        retry = proxyauth::nextPlan(plan, auth, response.headers);
        if (retry)
            return;
        response.proxyRefusal = maskSecrets(proxyRefusalText(forwardingProxy->hostPort, response.headers, response.url,
                                                             forwardingProxy->user.has_value()),
                                            *route);
    }

    // Hands the headers to the reader once, when the first body byte or the
    // end of the transfer shows that the final response has arrived.
    bool deliverHeaders()
    {
        if (headersDelivered)
            return !dropped;
        headersDelivered = true;
        noteFinal();
        if (retry) {
            dropped = true;  // nothing of this answer reaches the reader
            return false;
        }
        if (handlers && handlers->onResponse && !handlers->onResponse(response))
            dropped = true;
        return !dropped;
    }
};

size_t onHeader(char *data, size_t size, size_t nitems, void *userp)
{
    auto *t = static_cast<Transfer *>(userp);
    const size_t n = size * nitems;
    const std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: a redirect or a 1xx response came before.
        t->resetForNextResponse();
        const auto sp1 = line.find(' ');
        if (sp1 != std::string::npos) {
            t->response.status = std::strtol(line.c_str() + sp1 + 1, nullptr, 10);
            const auto sp2 = line.find(' ', sp1 + 1);
            if (sp2 != std::string::npos)
                t->response.reason = trim(line.substr(sp2 + 1));
        }
        return n;
    }
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        if (!t->handlers && lower(t->response.headers.back().first) == "content-length")
            t->reserveBody(t->response.headers.back().second);
    }
    return n;
}

// How a failed transfer is classified for a later attempt. A kept-alive
// connection that the server had closed fails before any answer arrives.
FailureKind failureKind(CURLcode rc, bool reusedWithoutAnswer)
{
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
    // The TLS handshake broke off (a reset while connecting); a certificate
    // that is not trusted has a code of its own and is not retried.
    case CURLE_SSL_CONNECT_ERROR:
        return FailureKind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return FailureKind::TimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return reusedWithoutAnswer ? FailureKind::StaleReuse : FailureKind::Broken;
    // Bytes that a server left after an earlier body on a kept-alive
    // connection come before the next status line ("Received HTTP/0.9").
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
        return reusedWithoutAnswer ? FailureKind::StaleReuse : FailureKind::Other;
    default:
        return FailureKind::Other;
    }
}

// What the progress callback looks at: the caller's cancel flag, and the
// limit for reaching a proxy at all. libcurl's own connect limit covers
// the tunnel and the server's TLS handshake as well, which a slow link may
// take seconds over; only the proxy's taking of the connection is held to
// the short limit, so that a proxy that is down is passed over quickly.
struct ProgressWatch {
    const std::atomic<bool> *cancel = nullptr;
    CURL *curl = nullptr;
    bool throughProxy = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::seconds proxyLimit{0};
    bool proxyNotTaken = false;  // set when the limit ended the transfer
};

int onProgress(void *userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *watch = static_cast<ProgressWatch *>(userp);
    if (watch->cancel && watch->cancel->load())
        return 1;
    if (watch->throughProxy && std::chrono::steady_clock::now() - watch->started >= watch->proxyLimit) {
        curl_off_t connectedAfter = 0;
        curl_easy_getinfo(watch->curl, CURLINFO_CONNECT_TIME_T, &connectedAfter);
        if (connectedAfter == 0) {
            watch->proxyNotTaken = true;
            return 1;
        }
        watch->throughProxy = false;  // taken: the rest is libcurl's limits'
    }
    return 0;
}

size_t onBody(char *data, size_t size, size_t nmemb, void *userp)
{
    auto *t = static_cast<Transfer *>(userp);
    const size_t n = size * nmemb;
    if (!t->handlers) {
        if (t->maxBody && t->response.body.size() + n > t->maxBody) {
            t->tooLarge = true;
            return 0;
        }
        t->response.body.append(data, n);
        return n;
    }
    try {
        if (!t->deliverHeaders())
            return 0;
        t->pending.append(data, n);
        size_t pos = 0;
        while (t->pending.size() - pos >= CHUNK_SIZE) {
            t->handlers->onChunk(t->pending.data() + pos, CHUNK_SIZE);
            pos += CHUNK_SIZE;
        }
        t->pending.erase(0, pos);
    } catch (...) {
        t->error = std::current_exception();
        return 0;
    }
    return n;
}

#ifndef _WIN32
// Windows' libcurl speaks Schannel, which trusts the system's store, company
// authorities included; elsewhere the environment may name more.
// The trusted certificates that the environment adds to the system's:
// CURL_CA_BUNDLE and SSL_CERT_FILE name files, SSL_CERT_DIR folders (as
// OpenSSL reads them). A company proxy that inspects TLS signs with its own
// authority, which its users name here.
struct ExtraTrust {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    bool empty() const { return files.empty() && folders.empty(); }
};

ExtraTrust extraTrust()
{
    ExtraTrust trust;
    for (const char *name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"})
        if (const char *v = std::getenv(name); v && *v)
            trust.files.emplace_back(v);
    if (const char *v = std::getenv("SSL_CERT_DIR"); v && *v) {
        const char separator = PATH_LIST_SEPARATOR;
        std::string dirs = v;
        for (size_t start = 0; start <= dirs.size();) {
            const size_t end = std::min(dirs.find(separator, start), dirs.size());
            if (end > start)
                trust.folders.push_back(dirs.substr(start, end - start));
            start = end + 1;
        }
    }
    return trust;
}

CURLcode addTrust(CURL *, void *sslctx, void *userp)
{
    const auto *trust = static_cast<const ExtraTrust *>(userp);
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslctx));
    // A file or folder that can not be read adds nothing; the certificate
    // check then says what is missing.
    for (const auto &file : trust->files)
        X509_STORE_load_locations(store, file.c_str(), nullptr);
    for (const auto &folder : trust->folders)
        X509_STORE_load_locations(store, nullptr, folder.c_str());
    return CURLE_OK;
}

bool tlsIsOpenSsl()
{
    static const bool openssl = [] {
        const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
        return info && info->ssl_version && std::strncmp(info->ssl_version, "OpenSSL", 7) == 0;
    }();
    return openssl;
}
#endif

// The proxies a request goes through, in the order they are tried.
std::vector<ProxyEntry> routeFor(const ProxySettings &proxy, const std::string &url, const RequestOptions &options)
{
    ProxyEntry direct;
    direct.direct = true;
    if (proxy.USEPROXY && proxy.PROXYADDR && !isEnvironmentProxy(*proxy.PROXYADDR)) {
        auto route = proxyRoute(*proxy.PROXYADDR, url);
        return route.empty() ? std::vector<ProxyEntry>{direct} : route;
    }
    // A proxy of the environment (found at start or not): chosen for each
    // request by its scheme and no_proxy, as libcurl would.
    if (!options.direct)
        if (const auto fromEnvironment = environmentProxy(url)) {
            auto route = proxyRoute(*fromEnvironment, url);
            if (!route.empty())
                return route;
        }
    return {direct};
}

// A proxy that could not be reached: the next entry of the route is tried.
struct ProxyUnreachable {
    std::string cause;
};

HttpResponse attempt(Client &client, const ProxyEntry &hop, const std::string &url, const RequestOptions &options,
                     const StreamHandlers *handlers, const std::vector<ProxyEntry> &route, const proxyauth::Plan &plan)
{
    if (hop.unreadable)
        throw ProxyUnreachable{"the proxy address " + hop.url()
                               + " can not be read (a \";\", \"@\" or \":\" in its user name or password is written"
                                 " %3B, %40 or %3A)"};
    prepareClient(client);
    CURL *curl = client.curl;
    const auto fail = [&route](const std::string &text, FailureKind kind) {
        return HttpError(maskSecrets(text, route), kind);
    };
    Transfer t;
    t.handlers = handlers;
    t.maxBody = options.maxBodyBytes;
    t.response.url = url;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connectSeconds);
    ProgressWatch watch;
    watch.cancel = options.cancel;
    watch.curl = curl;
    watch.throughProxy = !hop.direct;
    watch.started = std::chrono::steady_clock::now();
    watch.proxyLimit = std::chrono::seconds(options.proxyConnectSeconds);
    // Only http and https are followed: a redirect elsewhere (ftp:, file:)
    // would fetch something the listing never named.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.stallFloor);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (SYSTEM_CERTIFICATE_STORE) {
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
        curl_easy_setopt(curl, CURLOPT_PROXY_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
    }
#ifndef _WIN32
    const ExtraTrust trust = extraTrust();
    const bool addsTrust = !trust.empty() && tlsIsOpenSsl();
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addsTrust ? addTrust : nullptr);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, addsTrust ? &trust : nullptr);
#endif
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent().c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // The handle keeps its options from one request to the next (see
    // ClientPool::take()): each of them is set here, on or off.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, options.acceptCompression ? "gzip, deflate" : nullptr);
    const bool watched = options.cancel || !hop.direct;
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watched ? onProgress : nullptr);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, watched ? &watch : nullptr);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, watched ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds > 0 ? options.timeoutSeconds : 0L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, options.freshConnection ? 1L : 0L);

    // The route was chosen already: libcurl reads no proxy variable itself.
    const std::string proxyUrl = hop.url();
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    // The credentials go on their own, so that no URL and none of libcurl's
    // texts hold them, and any character may stand in them.
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, hop.user ? hop.user->c_str() : nullptr);
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, hop.password ? hop.password->c_str() : nullptr);
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    if (!hop.direct && (hop.scheme == "http" || hop.scheme == "https")) {
        // libcurl asks the proxy first and answers with the strongest
        // method it offers. Without a user name in the address only the
        // logon can answer: an empty user and password tell libcurl to take
        // it (the Kerberos ticket through GSS-API, the Windows logon through
        // SSPI). Nothing is ever asked of the user.
        t.plan = plan;
        t.auth = proxyauth::choose(hop.hostPort, hop.user.has_value(), plan);
        if (t.auth.methods) {
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, t.auth.methods);
            if (t.auth.logon)
                curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, ":");
        }
        if (lower(url.substr(0, 5)) == "http:") {
            t.forwardingProxy = &hop;
            t.route = &route;
        }
    }

    curl_slist *list = nullptr;
    for (const auto &[name, value] : options.headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = runTransfer(client, options.cancel);
    // Nothing of this request's stays pointed at by the kept handle.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (list)
        curl_slist_free_all(list);

    if (t.auth.methods & CURLAUTH_NEGOTIATE) {
        long offered = 0;
        curl_easy_getinfo(curl, CURLINFO_PROXYAUTH_AVAIL, &offered);
        client.resetBeforeUse = (offered & CURLAUTH_NEGOTIATE) != 0 || rc != CURLE_OK;
    }
    if (t.error)
        std::rethrow_exception(t.error);
    t.noteFinal();
    const char *effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        t.response.finalUrl = effective;
    if (t.retry)
        throw TryAgain{*t.retry};
    long connectCode = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (!hop.direct && connectCode == 407) {
        // The tunnel was refused: libcurl has tried what it could.
        if (const auto again = proxyauth::nextPlan(plan, t.auth, t.response.headers))
            throw TryAgain{*again};
        proxyauth::learn(hop.hostPort, t.auth, 0, true);
        throw HttpStatusError::withText(
            407, maskSecrets(proxyRefusalText(hop.hostPort, t.response.headers, url, hop.user.has_value()), route));
    }
    if (!hop.direct && connectCode >= 400) {
        // The proxy would not open the tunnel (its rules, or the server
        // out of its reach): its answer is the failure, with its status.
        const std::string reason = t.response.status == connectCode ? t.response.reason : std::string();
        const auto retryAfter = t.response.header("Retry-After");
        throw HttpStatusError::withText(
            connectCode, maskSecrets(tunnelRefusalText(hop.hostPort, hostPortOf(url), connectCode, reason, url), route),
            retryAfter ? parseRetryAfter(*retryAfter) : std::nullopt);
    }
    if (t.forwardingProxy && t.response.isError() && writtenByProxy(t.response.headers))
        t.response.fromProxy = hop.hostPort;
    if (t.auth.methods && rc == CURLE_OK) {
        long offered = 0;
        curl_easy_getinfo(curl, CURLINFO_PROXYAUTH_AVAIL, &offered);
        proxyauth::learn(hop.hostPort, t.auth, static_cast<unsigned long>(offered), t.response.proxyRefusal.has_value());
    }
    if (rc == CURLE_WRITE_ERROR && t.dropped)
        return t.response;
    if (rc == CURLE_WRITE_ERROR && t.tooLarge)
        throw fail("response larger than " + std::to_string(t.maxBody / (1024 * 1024)) + " MiB: " + url,
                   FailureKind::Other);
    if (rc == CURLE_ABORTED_BY_CALLBACK && watch.proxyNotTaken)
        throw ProxyUnreachable{connectTimeoutText("proxy " + hop.hostPort, options.proxyConnectSeconds)};
    if (rc == CURLE_ABORTED_BY_CALLBACK)
        throw fail("Transfer cancelled: " + url, FailureKind::Cancelled);
    if (rc == CURLE_OPERATION_TIMEDOUT && t.response.status == 0) {
        // No answer at all: was the connection (to the proxy or the server)
        // never taken, rather than a transfer that stalled?
        curl_off_t connectedAfter = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectedAfter);
        curl_off_t waited = 0;
        curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &waited);
        const long seconds = std::max(1L, long((waited + 500000) / 1000000));
        // libcurl checks the rate only once connected; a connection kept
        // from before may show a connect time of 0.
        const bool slow = std::strncmp(errbuf, "Operation too slow", 18) == 0;
        const bool connecting =
            !slow && (connectedAfter == 0 || std::strncmp(errbuf, "Connection timed out", 20) == 0);
        if (connecting && !hop.direct && connectedAfter == 0)
            throw ProxyUnreachable{connectTimeoutText("proxy " + hop.hostPort, seconds)};
        if (connecting && !hop.direct)
            throw fail("The proxy " + hop.hostPort + " opened no tunnel to " + hostPortOf(url) + " within "
                           + std::to_string(seconds) + " s: " + url,
                       FailureKind::TimedOut);
        if (connecting)
            throw fail(connectTimeoutText("server " + hostPortOf(url), seconds) + ": " + url, FailureKind::TimedOut);
    }
    if (!hop.direct && !t.headersDelivered && t.response.status == 0) {
        if (rc == CURLE_COULDNT_RESOLVE_PROXY)
            throw ProxyUnreachable{"proxy " + hop.hostPort + " could not be resolved"};
        if (rc == CURLE_COULDNT_CONNECT) {
            long osErrno = 0;
            curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
            // The error number may be left from an earlier transfer of the handle.
            const bool refused = osErrno == CONNECTION_REFUSED && std::strncmp(errbuf, "Failed to connect", 17) == 0;
            throw ProxyUnreachable{"proxy " + hop.hostPort
                                   + (refused ? " refused the connection"
                                              : " can not be reached (" + maskSecrets(errbuf, route) + ")")};
        }
    }
    if (rc != CURLE_OK) {
        std::string cause = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        if (rc == CURLE_OPERATION_TIMEDOUT && options.timeoutSeconds > 0)
            cause = "no complete answer within " + std::to_string(options.timeoutSeconds) + " s (" + cause + ")";
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            cause = "transfer stalled: no data received, or less than " + std::to_string(options.stallFloor)
                    + " bytes/s, for " + std::to_string(options.stallSeconds) + " s (" + cause + ")";
        else if (rc == CURLE_UNSUPPORTED_PROTOCOL && t.response.status >= 300 && t.response.status < 400)
            cause = "redirected to " + t.response.header("Location").value_or("?")
                    + ", which is neither http nor https; not followed (" + cause + ")";
        else if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)
            cause = "the server's certificate is not trusted (" + cause
                    + "); a company's certificate authority can be named in SSL_CERT_FILE";
        long connects = 1;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
        throw fail(cause + ": " + url, failureKind(rc, connects == 0 && t.response.status == 0));
    }
    if (handlers && t.deliverHeaders() && !t.pending.empty())
        handlers->onChunk(t.pending.data(), t.pending.size());
    return t.response;
}

HttpResponse perform(const ProxySettings &proxy, const std::string &url,
                     const RequestOptions &options, const StreamHandlers *handlers)
{
    // A window shows before the proxy is known; its requests wait for it.
    if (!proxy.awaitDiscovery(options.cancel))
        throw HttpError("Transfer cancelled: " + url, FailureKind::Cancelled);
    // Entries that could not be reached lately come last.
    const std::vector<ProxyEntry> route = workingFirst(routeFor(proxy, url, options));
    PooledClient client;
    std::string causes;
    bool reachable = false;  // some entry could be tried at all
    for (const ProxyEntry &hop : route) {
        try {
            // Each plan tried after a refusal leaves out something that the
            // one before it used (proxyauth::nextPlan()), so this ends.
            proxyauth::Plan plan;
            for (;;) {
                try {
                    HttpResponse response = attempt(client.get(), hop, url, options, handlers, route, plan);
                    markProxyUp(hop);
                    return response;
                } catch (const TryAgain &again) {
                    plan = again.plan;
                } catch (const HttpError &) {
                    markProxyUp(hop);  // it was reached: the failure is another's
                    throw;
                }
            }
        } catch (const ProxyUnreachable &e) {
            // The next entry of a list (a PAC answer's), if any; the whole
            // process passes over this one for a while, said once.
            causes += (causes.empty() ? "" : "; ") + e.cause;
            if (hop.unreadable)
                continue;
            reachable = true;
            if (route.size() > 1 && markProxyDown(hop))
                printLine(maskSecrets(e.cause, route) + ": the other entries of the proxy list go first for the next "
                          + std::to_string(PROXY_DOWN_FOR.count()) + " minutes");
        }
    }
    // An address that can not be read stays so: trying again can not help.
    throw HttpError(maskSecrets(causes + ": " + url, route), reachable ? FailureKind::Connect : FailureKind::Other);
}

} // namespace

HttpStatusError::HttpStatusError(long status, const std::string &reason, const std::string &url,
                                 std::optional<long> retryAfterSeconds)
    : HttpError("HTTP Error " + std::to_string(status) + (reason.empty() ? "" : ": " + reason)
                    + ": " + url,
                FailureKind::Status),
      m_status(status),
      m_retryAfter(retryAfterSeconds)
{
}

bool HttpStatusError::transient() const
{
    switch (m_status) {
    case 408: case 429: case 500: case 502: case 503: case 504:
        return true;
    default:
        return false;
    }
}

std::optional<long> parseRetryAfter(const std::string &value)
{
    const std::string v = trim(value);
    if (v.empty())
        return std::nullopt;
    if (std::all_of(v.begin(), v.end(), text::isAsciiDigit))
        return v.size() > 9 ? std::optional<long>(999999999L) : std::optional<long>(std::stol(v));
    try {
        const std::int64_t when = toEpochSeconds(parseHttpDate(v));
        const std::int64_t now = std::int64_t(std::time(nullptr));
        return long(std::max<std::int64_t>(0, when - now));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

HttpStatusError::HttpStatusError(const std::string &text, long status, std::optional<long> retryAfterSeconds)
    : HttpError(text, FailureKind::Status), m_status(status), m_retryAfter(retryAfterSeconds)
{
}

HttpStatusError HttpStatusError::withText(long status, const std::string &text, std::optional<long> retryAfterSeconds)
{
    return HttpStatusError(text, status, retryAfterSeconds);
}

HttpStatusError HttpResponse::statusError() const
{
    if (proxyRefusal)
        return HttpStatusError::withText(status, *proxyRefusal);
    const auto retryAfter = header("Retry-After");
    const auto seconds = retryAfter ? parseRetryAfter(*retryAfter) : std::nullopt;
    if (fromProxy)
        return HttpStatusError::withText(status, proxyAnswerText(*fromProxy, status, reason, url), seconds);
    return HttpStatusError(status, reason, url, seconds);
}

std::optional<std::string> HttpResponse::header(const std::string &name) const
{
    const std::string want = lower(name);
    for (const auto &[k, v] : headers)
        if (lower(k) == want)
            return v;
    return std::nullopt;
}

void initNetwork()
{
    initClientPool();
}

std::string userAgent()
{
    return std::string("Kestrune/") + KESTRUNE_VERSION;
}

HttpResponse http_request(const ProxySettings &proxy, const std::string &url,
                          const RequestOptions &options)
{
    return perform(proxy, url, options, nullptr);
}

HttpResponse http_request(const ProxySettings &proxy, const std::string &url,
                          const RequestOptions &options, const StreamHandlers &handlers)
{
    return perform(proxy, url, options, &handlers);
}

} // namespace remote
