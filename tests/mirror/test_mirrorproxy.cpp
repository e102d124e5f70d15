// The mirror behind a proxy that asks who the user is: each worker's
// connection is authenticated once, and a refusal is a failure with its
// cause, not a passing trouble to try again.
#include "authproxy.h"
#include "enginefixture.h"
#include "mirror/mconfig.h"

using namespace enginetest;
using testsupport::AuthProxy;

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
