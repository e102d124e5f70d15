// The mirror behind a proxy that asks who the user is: each worker's
// connection is authenticated once, and a refusal is a failure with its
// cause, not a passing trouble to try again.
#include "authproxy.h"
#include "enginefixture.h"
#include "mirror/mconfig.h"
#include "net/proxyhealth.h"
#include "squidproxy.h"

using namespace enginetest;
using testsupport::AuthProxy;
using testsupport::SquidProxy;

namespace {

// The mirror's proxy for the length of one test.
struct ProxyFor {
    explicit ProxyFor(const std::string &address) { mconfig::setProxyConfiguration(address); }
    ~ProxyFor() { mconfig::setProxyConfiguration(std::nullopt); }
};

std::string refusal(const AuthProxy &proxy, const std::string &url)
{
    return "The proxy " + proxy.address() + " asks for authentication (Digest) and did not accept this user: " + url;
}

} // namespace

TEST_F(Engine, WorkersAuthenticateTheirConnectionsOnce)
{
    for (int folder = 0; folder < 4; ++folder)
        for (int file = 0; file < 10; ++file)
            server.addFile("/m/f" + std::to_string(folder) + "/doc" + std::to_string(file) + ".zip",
                           std::string(2000 + file, 'x'));
    AuthProxy proxy({AuthProxy::Method::NTLM}, "alice", "pw");
    ProxyFor through("http://alice:pw@" + proxy.address());

    Mirror mirror(rec.statusCallback(), rec.messageCallback());
    run(mirror, "/m");
    EXPECT_EQ(mirror.downloaded(), 40);
    EXPECT_EQ(mirror.failed(), 0);
    EXPECT_EQ(proxy.refusedCount(), 0);
    // 45 requests (5 listings, 40 files) on at most a connection for each
    // of the workers at a time.
    EXPECT_EQ(server.requestCount(), 45);
    EXPECT_EQ(proxy.handshakeCount(), proxy.connectionCount());
    EXPECT_LE(proxy.connectionCount(), 2 * NUM_WORKERS);
}

TEST_F(Engine, ARefusalFailsTheFolderOrFileWithoutRetries)
{
    server.addFile("/r/open/a.zip", "a");
    server.addFile("/r/closed/b.zip", "b");
    server.addFile("/r/c.zip", "c");
    server.addFile("/r/d.zip", "d");
    AuthProxy proxy({AuthProxy::Method::Digest}, "alice", "pw");
    proxy.refuseTargetsWith("/r/closed");
    proxy.refuseTargetsWith("/r/c.zip");
    ProxyFor through("http://alice:pw@" + proxy.address());

    Mirror mirror(rec.statusCallback(), rec.messageCallback());
    run(mirror, "/r");
    EXPECT_EQ(mirror.downloaded(), 2);
    EXPECT_EQ(mirror.failed(), 1);
    EXPECT_EQ(mirror.failedFolders(), 1);
    std::map<std::string, std::string> causes;
    for (const auto &f : mirror.failures())
        causes[f.relativePath] = f.cause;
    EXPECT_EQ(causes, (std::map<std::string, std::string>{
                          {"/closed", refusal(proxy, server.baseUrl() + "/r/closed")},
                          {"/c.zip", refusal(proxy, server.baseUrl() + "/r/c.zip")},
                      }));
    for (const auto &m : rec.messages)
        EXPECT_EQ(m.find("Retrying"), std::string::npos) << m;
    EXPECT_EQ(server.requestsOf("/r/closed"), 0);
    EXPECT_EQ(server.requestsOf("/r/c.zip"), 0);
}

TEST_F(Engine, ThroughARealProxyTheWorkersSignInOnceAndPassOverADeadEntry)
{
    if (!SquidProxy::available())
        GTEST_SKIP() << "squid is not installed (scripts/setup.sh installs it)";
    remote::forgetProxiesDown();
    for (int folder = 0; folder < 4; ++folder)
        for (int file = 0; file < 10; ++file)
            server.addFile("/m/f" + std::to_string(folder) + "/doc" + std::to_string(file) + ".zip",
                           std::string(2000 + file, 'x'));
    SquidProxy::Config config;
    config.auth = SquidProxy::Auth::Digest;
    SquidProxy proxy(config);
    testsupport::SilentPort dead;
    // A PAC answer's kind of list, its first proxy down behind a firewall.
    ProxyFor through("http://" + dead.address() + ";" + proxy.url() + ";DIRECT");

    Mirror mirror(rec.statusCallback(), rec.messageCallback());
    const std::string output = run(mirror, "/m");
    EXPECT_EQ(mirror.downloaded(), 40);
    EXPECT_EQ(mirror.failed(), 0);
    // Said once, whichever workers waited for it at the start.
    size_t said = 0;
    for (size_t at = output.find("did not take the connection"); at != std::string::npos;
         at = output.find("did not take the connection", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << output;
    // 45 answers (5 listings, 40 files); a 407 at most for each worker's
    // client, none for the requests after it.
    EXPECT_EQ(proxy.countStatus(200, 45), 45);
    EXPECT_LE(proxy.countStatus(407), NUM_WORKERS + 1);
    EXPECT_EQ(server.requestCount(), 45);
}
