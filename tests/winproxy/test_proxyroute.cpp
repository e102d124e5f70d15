// The road of a discovered proxy: discovery, the tool's proxy settings, a
// listing request through the tool's utilities.
#include "discovery.h"
#include "listingserver.h"
#include "scopedenv.h"
#include "mirror/mconfig.h"
#include "mirror/mutil.h"
#include "veltrane/veltraneconfig.h"
#include "veltrane/veltraneutil.h"

#include <gtest/gtest.h>

using testwinproxy::discover;

namespace {

std::vector<std::string> names(const std::optional<std::vector<remote::ListingEntry>> &entries)
{
    std::vector<std::string> out;
    for (const auto &e : entries.value_or(std::vector<remote::ListingEntry>{}))
        out.push_back(e.name);
    return out;
}

} // namespace

TEST(ProxyRoute, ExplorerListingGoesThroughTheFixedProxy)
{
    testsupport::ListingServer server;
    server.addFile("/ftp/a.zip", "zip");
    testsupport::ForwardProxy proxy;

    // No address: the tool keeps its start values and goes direct.
    const auto none = discover({});
    veltraneconfig::setProxyConfiguration(none.address);
    EXPECT_FALSE(veltraneconfig::proxy().USEPROXY);
    EXPECT_EQ(names(veltraneutil::httpdir(std::string("/"), server.baseUrl() + "/ftp")), std::vector<std::string>{"a.zip"});
    EXPECT_TRUE(proxy.requestedUrls().empty());

    const auto fixed = discover({{"ProxyEnable", 1ull}, {"ProxyServer", proxy.address()}});
    ASSERT_EQ(fixed.address, proxy.address());
    veltraneconfig::setProxyConfiguration(fixed.address);
    EXPECT_EQ(names(veltraneutil::httpdir(std::string("/"), server.baseUrl() + "/ftp")), std::vector<std::string>{"a.zip"});
    EXPECT_EQ(proxy.requestedUrls(), std::vector<std::string>{server.baseUrl() + "/ftp/"});
    // The mirror's settings are its own and were not touched.
    EXPECT_FALSE(mconfig::proxy().USEPROXY);
}

TEST(ProxyRoute, MirrorListingGoesThroughThePacProxyWithCredentials)
{
    testsupport::ListingServer server;
    server.addFolder("/ftp/Specs");
    testsupport::ForwardProxy proxy;
    server.setPage("/proxy.pac",
                   "function FindProxyForURL(url, host) { return 'PROXY " + proxy.address() + "'; }",
                   "application/x-ns-proxy-autoconfig");

    const auto pac = discover({{"AutoConfigURL", server.baseUrl() + "/proxy.pac"}});
    ASSERT_EQ(pac.address, "http://" + proxy.address());
    mconfig::setProxyConfiguration(pac.address);
    EXPECT_EQ(names(mutil::httpdir(std::string("/"), server.baseUrl() + "/ftp")), std::vector<std::string>{"Specs"});
    EXPECT_EQ(proxy.requestedUrls(), std::vector<std::string>{server.baseUrl() + "/ftp/"});

    // A password goes to the proxy but never to the printed lines.
    const std::string withPassword = "http://user:secret@" + proxy.address();
    const auto fixed = discover({{"ProxyEnable", 1ull}, {"ProxyServer", withPassword}});
    EXPECT_EQ(fixed.address, withPassword);
    for (const auto &line : fixed.printed)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    mconfig::setProxyConfiguration(fixed.address);
    EXPECT_EQ(names(mutil::httpdir(std::string("/Specs/"), server.baseUrl() + "/ftp")), std::vector<std::string>{});
    EXPECT_EQ(proxy.requestedUrls().size(), 2u);
}

TEST(ProxyRoute, APacListGoesOnWhenItsFirstProxyRefuses)
{
    testsupport::ListingServer server;
    server.addFolder("/ftp/Specs");
    testsupport::ForwardProxy proxy;
    const std::string refused = "127.0.0.1:" + std::to_string(testsupport::closedPort());
    server.setPage("/proxy.pac",
                   "function FindProxyForURL(url, host) { return 'PROXY " + refused + "; PROXY " + proxy.address()
                       + "; DIRECT'; }",
                   "application/x-ns-proxy-autoconfig");

    const auto pac = discover({{"AutoConfigURL", server.baseUrl() + "/proxy.pac"}});
    EXPECT_EQ(pac.address, "http://" + refused + ";http://" + proxy.address() + ";DIRECT");
    EXPECT_EQ(pac.printed.at(2), "Proxy Address: http://" + refused);
    mconfig::setProxyConfiguration(pac.address);
    EXPECT_EQ(names(mutil::httpdir(std::string("/"), server.baseUrl() + "/ftp")), std::vector<std::string>{"Specs"});
    EXPECT_EQ(proxy.requestedUrls(), std::vector<std::string>{server.baseUrl() + "/ftp/"});
}
