#include "remote/http.h"
#include "remote/filetime.h"
#include "remote/textutil.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <exception>
#include <mutex>

namespace remote {

namespace {

constexpr long CONNECT_TIMEOUT_S = 30;
constexpr long STALL_LIMIT_BYTES_PER_S = 1;
constexpr long MAX_REDIRECTS = 5;

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Each thread keeps one easy handle, so that the connections it opened stay
// in its cache and are reused by its next requests (keep-alive).
struct ThreadHandle {
    CURL *curl = nullptr;
    ThreadHandle()
    {
        globalInit();
        curl = curl_easy_init();
    }
    ~ThreadHandle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// Each thread also keeps one multi handle to run its transfers on: its own
// wait can be kept short, so that a cancel flag ends even a transfer on
// which nothing arrives at once (libcurl's own loop looks about once a
// second then).
constexpr int CANCEL_POLL_MS = 25;

struct ThreadMulti {
    CURLM *multi = nullptr;
    ThreadMulti()
    {
        globalInit();
        multi = curl_multi_init();
    }
    ~ThreadMulti()
    {
        if (multi)
            curl_multi_cleanup(multi);
    }
};

CURLcode runTransfer(CURL *curl, const std::atomic<bool> *cancel)
{
    thread_local ThreadMulti handle;
    if (!handle.multi)
        return curl_easy_perform(curl);
    if (curl_multi_add_handle(handle.multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(handle.multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(handle.multi, &queued)) {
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
        curl_multi_poll(handle.multi, nullptr, 0, cancel ? CANCEL_POLL_MS : 1000, nullptr);
    }
    curl_multi_remove_handle(handle.multi, curl);
    return result;
}

CURL *threadCurl()
{
    thread_local ThreadHandle handle;
    if (!handle.curl)
        throw HttpError("Can not create an HTTP client");
    curl_easy_reset(handle.curl);
    return handle.curl;
}

struct Transfer {
    HttpResponse response;
    const StreamHandlers *handlers = nullptr;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    bool headersDelivered = false;
    bool dropped = false;
    std::string pending;  // body bytes not yet handed out as a full chunk
    std::exception_ptr error;

    void resetForNextResponse()
    {
        response.headers.clear();
        response.reason.clear();
        response.status = 0;
    }

    // Hands the headers to the reader once, when the first body byte or the
    // end of the transfer shows that the final response has arrived.
    bool deliverHeaders()
    {
        if (headersDelivered)
            return !dropped;
        headersDelivered = true;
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
    if (colon != std::string::npos)
        t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return n;
}

// How a failed transfer is classified for a later attempt. A kept-alive
// connection that the server had closed fails before any answer arrives.
FailureKind failureKind(CURLcode rc, bool reusedWithoutAnswer)
{
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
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
    default:
        return FailureKind::Other;
    }
}

int onProgress(void *userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic<bool> *>(userp);
    return cancel->load() ? 1 : 0;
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

HttpResponse perform(const ProxySettings &proxy, const std::string &url,
                     const RequestOptions &options, const StreamHandlers *handlers)
{
    CURL *curl = threadCurl();
    Transfer t;
    t.handlers = handlers;
    t.maxBody = options.maxBodyBytes;
    t.response.url = url;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_S);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, STALL_LIMIT_BYTES_PER_S);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent().c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (options.acceptCompression)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    if (options.cancel) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, options.cancel);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    if (options.timeoutSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds);
    if (options.freshConnection)
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);

    std::string proxyUrl;
    if (proxy.USEPROXY && proxy.PROXYADDR) {
        proxyUrl = proxyForUrl(*proxy.PROXYADDR, url);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyUrl.c_str());
        // The tool's proxy serves every request, whatever no_proxy says.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    } else if (options.direct) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    // Without a proxy of our own, libcurl's handling of http_proxy,
    // https_proxy, all_proxy and no_proxy stays in force.

    curl_slist *list = nullptr;
    for (const auto &[name, value] : options.headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    if (list)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = runTransfer(curl, options.cancel);
    if (list)
        curl_slist_free_all(list);

    if (t.error)
        std::rethrow_exception(t.error);
    if (rc == CURLE_WRITE_ERROR && t.dropped)
        return t.response;
    if (rc == CURLE_WRITE_ERROR && t.tooLarge)
        throw HttpError("response larger than " + std::to_string(t.maxBody / (1024 * 1024)) + " MiB: " + url);
    if (rc == CURLE_ABORTED_BY_CALLBACK)
        throw HttpError("Transfer cancelled: " + url, FailureKind::Cancelled);
    if (rc != CURLE_OK) {
        std::string cause = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        if (rc == CURLE_OPERATION_TIMEDOUT && options.timeoutSeconds > 0)
            cause = "no complete answer within " + std::to_string(options.timeoutSeconds) + " s (" + cause + ")";
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            cause = "no data received for " + std::to_string(options.stallSeconds) + " s (" + cause + ")";
        long connects = 1;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
        throw HttpError(cause + ": " + url, failureKind(rc, connects == 0 && t.response.status == 0));
    }
    if (handlers && t.deliverHeaders() && !t.pending.empty())
        handlers->onChunk(t.pending.data(), t.pending.size());
    return t.response;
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
    if (std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); }))
        return v.size() > 9 ? std::optional<long>(999999999L) : std::optional<long>(std::stol(v));
    try {
        const std::int64_t when = toEpochSeconds(parseHttpDate(v));
        const std::int64_t now = std::int64_t(std::time(nullptr));
        return long(std::max<std::int64_t>(0, when - now));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

HttpStatusError HttpResponse::statusError() const
{
    const auto retryAfter = header("Retry-After");
    return HttpStatusError(status, reason, url, retryAfter ? parseRetryAfter(*retryAfter) : std::nullopt);
}

std::optional<std::string> HttpResponse::header(const std::string &name) const
{
    const std::string want = lower(name);
    for (const auto &[k, v] : headers)
        if (lower(k) == want)
            return v;
    return std::nullopt;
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
