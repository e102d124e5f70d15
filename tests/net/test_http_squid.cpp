// Requests through a real forward proxy (Debian's squid): a sign-in that is
// not asked again for every request, an entry of a list that does not answer
// and is passed over, and refusals that name the proxy.
#include "listingserver.h"
#include "net/http.h"
#include "listing/listing.h"
#include "net/proxyhealth.h"
#include "scopedenv.h"
#include "squidproxy.h"

#include <gtest/gtest.h>

using remote::ProxySettings;
using testsupport::SquidProxy;

namespace {

ProxySettings through(const std::string &address)
{
    ProxySettings s;
    s.setProxyConfiguration(address);
    return s;
}

class Squid : public testing::Test {
protected:
    void SetUp() override
    {
        if (!SquidProxy::available())
            GTEST_SKIP() << "squid is not installed (scripts/setup.sh installs it)";
        remote::forgetProxiesDown();
    }
};

// The text of the failure, or "(no failure)".
std::string failureOf(const ProxySettings &proxy, const std::string &url, const remote::RequestOptions &options = {},
                      bool *transient = nullptr)
{
    try {
        const auto r = remote::http_request(proxy, url, options);
        if (!r.isError())
            return "(no failure)";
        const auto e = r.statusError();
        if (transient)
            *transient = e.transient();
        return e.what();
    } catch (const remote::HttpError &e) {
        if (transient)
            *transient = e.transient();
        return e.what();
    }
}

} // namespace

TEST_F(Squid, ASignInServesEveryLaterRequestAndConnection)
{
    testsupport::ListingServer server;
    server.addFile("/d/a.doc", "a");
    for (const auto auth : {SquidProxy::Auth::Basic, SquidProxy::Auth::Digest}) {
        SquidProxy::Config config;
        config.auth = auth;
        SquidProxy proxy(config);
        SCOPED_TRACE(proxy.url());
        // One request after another on a kept connection, then on new ones:
        // the first learns what the proxy asks for, and no other is refused.
        remote::RequestOptions fresh;
        fresh.freshConnection = true;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(remote::http_request(through(proxy.url()), server.baseUrl() + "/d/", i < 8 ? remote::RequestOptions()
                                                                                                 : fresh)
                          .status,
                      200);
        EXPECT_EQ(proxy.countStatus(407, 13), 1);
        EXPECT_EQ(proxy.countStatus(200), 12);

        const std::string method = auth == SquidProxy::Auth::Basic ? "Basic" : "Digest";
        const std::string url = server.baseUrl() + "/d/";
        bool transient = true;
        EXPECT_EQ(failureOf(through("http://alice:wrong@" + proxy.address()), url, {}, &transient),
                  "The proxy " + proxy.address() + " asks for authentication (" + method
                      + ") and did not accept this user: " + url);
        EXPECT_FALSE(transient);
        // No user at all: the address needs one, which no logon stands in for.
        EXPECT_EQ(failureOf(through(proxy.url(false)), url, {}, &transient),
                  "The proxy " + proxy.address() + " asks for a user name and password (" + method
                      + "), which the logon can not give: the proxy address needs them, as http://user:password@"
                      + proxy.address() + ": " + url);
        EXPECT_FALSE(transient);
    }
}

TEST_F(Squid, AnEntryThatDoesNotAnswerIsPassedOverForAWhile)
{
    testsupport::ListingServer server;
    server.addFile("/d/a.doc", "a");
    SquidProxy proxy;
    testsupport::SilentPort dead;
    const std::string list = "http://" + dead.address() + ";" + proxy.url() + ";DIRECT";
    const std::string url = server.baseUrl() + "/d/";

    // The first request waits for the dead entry's connect time-out, says
    // so once, and is served by the next entry.
    testing::internal::CaptureStdout();
    EXPECT_EQ(remote::http_request(through(list), url).status, 200);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "proxy " + dead.address() + " did not take the connection within "
                  + std::to_string(remote::PROXY_CONNECT_SECONDS)
                  + " s: the other entries of the proxy list go first for the next 30 minutes\n");
    remote::ProxyEntry deadEntry;
    deadEntry.scheme = "http";
    deadEntry.hostPort = dead.address();
    EXPECT_TRUE(remote::proxyIsDown(deadEntry));
    // The later ones go to the working entry first, from any thread.
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { EXPECT_EQ(remote::http_request(through(list), url).status, 200); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(proxy.countStatus(200, 5), 5);
    EXPECT_EQ(server.requestsOf("/d"), 5);

    // Alone, an entry that does not answer, or a server that does not: a
    // connect time-out of its own, naming who and how long, not a stall.
    remote::RequestOptions quick;
    quick.proxyConnectSeconds = 1;
    quick.connectSeconds = 1;
    bool transient = false;
    EXPECT_EQ(failureOf(through("http://" + dead.address()), url, quick, &transient),
              "proxy " + dead.address() + " did not take the connection within 1 s: " + url);
    EXPECT_TRUE(transient);
    const std::string deadServer = "http://" + dead.address() + "/d/";
    EXPECT_EQ(failureOf(ProxySettings(), deadServer, quick, &transient),
              "server " + dead.address() + " did not take the connection within 1 s: " + deadServer);
    EXPECT_TRUE(transient);
}

TEST_F(Squid, ARefusalByTheProxyNamesItAndIsFinal)
{
    testsupport::ListingServer server;
    server.addFile("/d/a.doc", "a");
    server.setStatus("/own", 403);
    SquidProxy::Config config;
    config.denyConnect = true;
    config.deniedPathPrefix = "/forbidden";
    SquidProxy proxy(config);
    const ProxySettings settings = through(proxy.url());
    const std::string secure = "https://127.0.0.1:" + std::to_string(server.port()) + "/d/";
    struct Case {
        std::string url;
        std::string text;
    };
    const Case cases[] = {
        {secure, "The proxy " + proxy.address() + " refused a tunnel to 127.0.0.1:" + std::to_string(server.port())
                     + " (HTTP Error 403: Forbidden): " + secure},
        {server.baseUrl() + "/forbidden/",
         "The proxy " + proxy.address() + " refused the request (HTTP Error 403: Forbidden): " + server.baseUrl()
             + "/forbidden/"},
        // The server's own refusal, passed on, is the server's.
        {server.baseUrl() + "/own", "HTTP Error 403: Forbidden: " + server.baseUrl() + "/own"},
    };
    for (const auto &c : cases) {
        bool transient = true;
        EXPECT_EQ(failureOf(settings, c.url, {}, &transient), c.text);
        EXPECT_FALSE(transient) << c.url;
    }
    // One attempt each: nothing asked again.
    std::string seen;
    for (const auto &e : proxy.log())
        seen += e.code + "/" + std::to_string(e.status) + " " + e.method + " " + e.target + "\n";
    EXPECT_EQ(proxy.countStatus(403, 3), 3) << seen;
    EXPECT_EQ(proxy.log().size(), 3u) << seen;
}
