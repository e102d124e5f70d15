// Requests through proxies: credentials of any form, failures that name the
// proxy and never its password, lists tried in turn, the environment's proxy.
#include "listingserver.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "net/proxyaddress.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

using remote::ProxySettings;

namespace {

const std::string USER = "user";
const std::string PASSWORD = "p/a#s?s@w:rd";
const std::string PASSWORD_ENCODED = "p%2Fa%23s%3Fs%40w%3Ard";

ProxySettings through(const std::string &address)
{
    ProxySettings s;
    s.setProxyConfiguration(address);
    return s;
}

std::string names(const std::optional<std::vector<remote::ListingEntry>> &entries)
{
    std::string s;
    for (const auto &e : entries.value_or(std::vector<remote::ListingEntry>{}))
        s += e.name + ";";
    return s;
}

// The raised text, with all that was printed meanwhile.
std::string failureOf(const ProxySettings &proxy, const std::string &url)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string text = "(no failure)";
    try {
        remote::httpdir(proxy, std::string("/"), url);
    } catch (const std::exception &e) {
        text = e.what();
    }
    text += "\n" + testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    return text;
}

void expectNoSecret(const std::string &text)
{
    for (const std::string &secret : {PASSWORD, PASSWORD_ENCODED, std::string("s?s@w"), std::string("p/a#s")})
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
}

} // namespace

TEST(ProxyRequests, CredentialsInEveryFormReachTheProxy)
{
    testsupport::ListingServer server;
    server.addFile("/f.doc", "x");
    testsupport::ForwardProxy proxy;
    proxy.requireCredentials(USER, PASSWORD);
    const std::string forms[] = {
        "http://" + USER + ":" + PASSWORD + "@" + proxy.address(),
        USER + ":" + PASSWORD + "@" + proxy.address(),
        "http://" + USER + ":" + PASSWORD_ENCODED + "@" + proxy.address(),
        "http=" + USER + ":" + PASSWORD + "@" + proxy.address() + ";https=other:1",
    };
    for (const auto &address : forms) {
        EXPECT_EQ(names(remote::httpdir(through(address), std::string("/"), server.baseUrl())), "f.doc;") << address;
        expectNoSecret(remote::maskProxyPassword(address));
    }
    // The first request learns what the proxy asks for (no password is sent
    // unasked); the others answer with Basic at once.
    EXPECT_EQ(proxy.refusedCount(), 1);
    EXPECT_EQ(proxy.requestedUrls().size(), 5u);
}

TEST(ProxyRequests, FailuresNameTheProxyButNeverThePassword)
{
    testsupport::ListingServer server;
    testsupport::ForwardProxy proxy;
    proxy.requireCredentials(USER, PASSWORD);
    const int closed = testsupport::closedPort();
    const std::string refused = "127.0.0.1:" + std::to_string(closed);
    const std::string at = USER + ":" + PASSWORD + "@";

    // Nothing listens where the proxy should be.
    const std::string noProxy = failureOf(through("http://" + at + refused), server.baseUrl());
    EXPECT_EQ(noProxy.substr(0, noProxy.find('\n')),
              "proxy " + refused + " refused the connection: " + server.baseUrl() + "/");
    expectNoSecret(noProxy);
    // A ";" in a password does not make a list of the address.
    const std::string semi = failureOf(through("http://" + USER + ":semi;colon-secret@" + refused), server.baseUrl());
    EXPECT_EQ(semi.substr(0, semi.find('\n')), noProxy.substr(0, noProxy.find('\n')));
    for (const char *part : {"semi;colon", "colon-secret"})
        EXPECT_EQ(semi.find(part), std::string::npos) << semi;

    const std::string cases[] = {
        // Wrong password: the proxy answers 407.
        failureOf(through("http://" + USER + ":wrong-" + PASSWORD + "@" + proxy.address()), server.baseUrl()),
        // HTTPS through a proxy that does not tunnel.
        failureOf(through("http://" + at + proxy.address()), "https://127.0.0.1:" + std::to_string(server.port())),
        // An address libcurl can not use at all.
        failureOf(through("http://" + at + "127.0.0.1:notaport"), server.baseUrl()),
        failureOf(through("bogus://" + at + proxy.address()), server.baseUrl()),
        // The target can not be reached by the proxy.
        failureOf(through("http://" + at + proxy.address()), "http://" + refused),
    };
    for (const auto &text : cases) {
        EXPECT_EQ(text.rfind("(no failure)", 0), std::string::npos) << text;
        expectNoSecret(text);
    }
}

TEST(ProxyRequests, AListIsTriedInTurn)
{
    testsupport::ListingServer server;
    server.addFile("/f.doc", "x");
    testsupport::ForwardProxy proxy;
    const std::string refused1 = "127.0.0.1:" + std::to_string(testsupport::closedPort());
    const std::string refused2 = "127.0.0.1:" + std::to_string(testsupport::closedPort());

    // The first proxy refuses: the second serves.
    EXPECT_EQ(names(remote::httpdir(through("http://" + refused1 + ";http://" + proxy.address()), std::string("/"),
                                    server.baseUrl())),
              "f.doc;");
    EXPECT_EQ(proxy.requestedUrls().size(), 1u);
    // DIRECT at the end: no proxy at all.
    EXPECT_EQ(names(remote::httpdir(through("http://" + refused1 + ";DIRECT"), std::string("/"), server.baseUrl())),
              "f.doc;");
    EXPECT_EQ(proxy.requestedUrls().size(), 1u);
    // None serves: every one is named, the one that was down already last.
    try {
        remote::httpdir(through(refused1 + ";" + refused2), std::string("/"), server.baseUrl());
        FAIL() << "no failure raised";
    } catch (const remote::HttpError &e) {
        EXPECT_EQ(std::string(e.what()), "proxy " + refused2 + " refused the connection; proxy " + refused1
                                             + " refused the connection: " + server.baseUrl() + "/");
        EXPECT_TRUE(e.transient());
    }
}

TEST(ProxyRequests, TheEnvironmentsProxyIsChosenPerRequest)
{
    testsupport::ListingServer server;
    server.addFile("/f.doc", "x");
    testsupport::ForwardProxy proxy;
    proxy.requireCredentials(USER, PASSWORD);
    testsupport::ScopedEnv env;
    const std::string address = "http://" + USER + ":" + PASSWORD_ENCODED + "@" + proxy.address();
    env.set("http_proxy", address);
    env.set("no_proxy", "");
    env.set("NO_PROXY", "");

    // Found at start or not, the environment's proxy serves http requests...
    EXPECT_EQ(names(remote::httpdir(ProxySettings(), std::string("/"), server.baseUrl())), "f.doc;");
    EXPECT_EQ(names(remote::httpdir(through(address), std::string("/"), server.baseUrl())), "f.doc;");
    EXPECT_EQ(proxy.requestedUrls().size(), 3u);  // the first one was asked for credentials
    // ... but not the hosts that no_proxy names, nor when told to go direct.
    env.set("no_proxy", "example.org, 127.0.0.0/8");
    EXPECT_EQ(names(remote::httpdir(through(address), std::string("/"), server.baseUrl())), "f.doc;");
    remote::RequestOptions direct;
    direct.direct = true;
    env.set("no_proxy", "");
    EXPECT_EQ(remote::http_request(ProxySettings(), server.baseUrl() + "/", direct).status, 200);
    EXPECT_EQ(proxy.requestedUrls().size(), 3u);
}
