// Discovery beside the window: the start goes on after a short wait, and
// requests through the tool's settings wait for the proxy instead of
// going out by another route.
#include "listingserver.h"
#include "net/http.h"
#include "net/httperror.h"
#include "winproxy/backgrounddiscovery.h"
#include "winproxy/winproxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

// Discovery that ends when the test says so.
struct HeldDiscovery {
    // Guards released and answer. released is never reset, so one object serves one discovery.
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    std::optional<std::string> answer;

    // The function returned holds this object by pointer and blocks its thread until release().
    // The flag is tested under the lock, so a release before the wait is not missed.
    winproxy::Discovery discovery()
    {
        return [this] {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait(lock, [this] { return released; });
            return answer;
        };
    }
    void release(const std::optional<std::string> &found)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            answer = found;
            released = true;
        }
        // After unlocking, so a woken thread finds the mutex free.
        cv.notify_all();
    }
};

} // namespace

TEST(BackgroundDiscovery, RequestsWaitForTheProxyAndACancelEndsTheWait)
{
    testsupport::ListingServer server;
    server.addFile("/a.doc", "x");
    testsupport::ForwardProxy proxy;

    // Static: a discovery thread outlives nothing it writes into.
    static remote::ProxySettings settings;
    static HeldDiscovery held;
    // Discovery is held, so the 50 ms pass and the start goes on with it still running.
    winproxy::discoverInBackground(settings, held.discovery(), std::chrono::milliseconds(50));
    EXPECT_TRUE(settings.discovering());

    std::atomic<bool> cancel{false};
    auto cancelled = std::async(std::launch::async, [&] {
        remote::RequestOptions options;
        options.cancel = &cancel;
        try {
            remote::http_request(settings, server.baseUrl() + "/a.doc", options);
            return std::string("answered");
        } catch (const remote::HttpError &e) {
            return std::string(e.kind() == remote::FailureKind::Cancelled ? "cancelled" : e.what());
        }
    });
    auto waiting = std::async(std::launch::async,
                              [&] { return remote::http_request(settings, server.baseUrl() + "/a.doc").body; });
    // Whether the request already waits or has yet to begin, the flag ends it as cancelled.
    cancel = true;
    EXPECT_EQ(cancelled.get(), "cancelled");
    // A poll without waiting: the cancel of one request leaves the other, which has no cancel
    // flag, waiting.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    held.release("http://" + proxy.address());
    EXPECT_EQ(waiting.get(), "x");
    EXPECT_FALSE(settings.discovering());
    // It went through the proxy discovery found, not by the route of before.
    EXPECT_EQ(proxy.requestedUrls().size(), 1u);
}

TEST(BackgroundDiscovery, AQuickDiscoveryHasEndedWhenTheStartGoesOn)
{
    static remote::ProxySettings settings;
    // No wait is given, so the default applies; this discovery returns at once and ends within it.
    // Nothing here connects to the address.
    winproxy::discoverInBackground(settings, [] { return std::optional<std::string>("http://127.0.0.1:9"); });
    EXPECT_FALSE(settings.discovering());
    EXPECT_EQ(settings.PROXYADDR, "http://127.0.0.1:9");
}

TEST(BackgroundDiscovery, TheServerAskedForIsTheStartAddresssOrigin)
{
    // Only the origin is kept: user:pw, path, query and fragment go, port 8080 stays, and scheme
    // and host become lower case. No address, another scheme such as ftp, or text that is no
    // address gives SERVER_URL.
    const struct {
        std::optional<std::string> baseurl;
        std::string server;
    } cases[] = {
        {std::nullopt, winproxy::SERVER_URL},
        {"https://www.3gpp.org/ftp", "https://www.3gpp.org"},
        {"http://user:pw@127.0.0.1:8080/a/b/?q#f", "http://127.0.0.1:8080"},
        {"HTTP://Example.ORG/x", "http://example.org"},
        {"ftp://example.org/", winproxy::SERVER_URL},
        {"not an address", winproxy::SERVER_URL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(winproxy::discoveryServer(c.baseurl), c.server) << c.baseurl.value_or("(none)");
}
