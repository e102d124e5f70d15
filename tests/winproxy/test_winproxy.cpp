#include "discovery.h"

#include <gtest/gtest.h>

using testwinproxy::discover;
using winproxy::RegistryValues;
using Lines = std::vector<std::string>;

namespace {

// A PAC address that nothing answers: the fetch fails at once.
const std::string DEAD_PAC = "http://127.0.0.1:1/proxy.pac";

struct SettingsCase {
    const char *name;
    RegistryValues values;
    std::optional<std::string> address;
    Lines printed;
};

} // namespace

TEST(Discovery, AddressAndLinesFollowTheSettings)
{
    const SettingsCase cases[] = {
        {"no values", {}, std::nullopt, {"Proxy server is not used.", "Setting proxy to None"}},
        {"PAC set with a fixed proxy enabled",
         {{"AutoConfigURL", std::string(DEAD_PAC)}, {"ProxyEnable", 1ull}, {"ProxyServer", std::string("fixed:8080")}},
         std::nullopt,
         {"Downloading pac file from " + DEAD_PAC + " ", "Can not access to pac_url " + DEAD_PAC,
          "Reason: *", "Proxy Address: None", "Setting proxy to None"}},
        {"PAC empty",
         {{"AutoConfigURL", std::string()}, {"ProxyEnable", 1ull}, {"ProxyServer", std::string("fixed:8080")}},
         "fixed:8080",
         {"proxy server: fixed:8080", "Setting proxy to fixed:8080"}},
        {"ProxyEnable 0",
         {{"ProxyEnable", 0ull}, {"ProxyServer", std::string("fixed:8080")}},
         std::nullopt,
         {"Proxy server is not used.", "Setting proxy to None"}},
        {"ProxyServer missing", {{"ProxyEnable", 1ull}}, std::nullopt,
         {"Proxy server is not used.", "Setting proxy to None"}},
        {"ProxyServer empty", {{"ProxyEnable", 1ull}, {"ProxyServer", std::string()}}, std::nullopt,
         {"Proxy server is not used.", "Setting proxy to None"}},
        {"host:port passed unchanged",
         {{"ProxyEnable", 1ull}, {"ProxyServer", std::string("proxy.corp.example:3128")}},
         "proxy.corp.example:3128",
         {"proxy server: proxy.corp.example:3128", "Setting proxy to proxy.corp.example:3128"}},
        {"per-protocol form passed unchanged",
         {{"ProxyEnable", 1ull}, {"ProxyServer", std::string("http=h1:80;https=h2:443")}},
         "http=h1:80;https=h2:443",
         {"proxy server: http=h1:80;https=h2:443", "Setting proxy to http=h1:80;https=h2:443"}},
        {"names in any letter case",
         {{"proxyenable", 1ull}, {"PROXYSERVER", std::string("p:1")}},
         "p:1",
         {"proxy server: p:1", "Setting proxy to p:1"}},
        {"ProxyEnable as text is not set",
         {{"ProxyEnable", std::string("1")}, {"ProxyServer", std::string("p:1")}},
         std::nullopt,
         {"Proxy server is not used.", "Setting proxy to None"}},
        {"ProxyServer as binary is not set",
         {{"ProxyEnable", 1ull}, {"ProxyServer", std::vector<std::uint8_t>{'p', ':', '1'}}},
         std::nullopt,
         {"Proxy server is not used.", "Setting proxy to None"}},
        {"AutoConfigURL as a number is not set",
         {{"AutoConfigURL", 1ull}, {"ProxyEnable", 1ull}, {"ProxyServer", std::string("p:1")}},
         "p:1",
         {"proxy server: p:1", "Setting proxy to p:1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = discover(c.values);
        EXPECT_EQ(d.address, c.address);
        EXPECT_TRUE(testwinproxy::sameLines(d.printed, c.printed));
    }
}

TEST(Discovery, CallbackGetsReportsWhileFailuresStillPrint)
{
    const auto fixed = discover({{"ProxyEnable", 1ull}, {"ProxyServer", std::string("p:1")}}, true);
    EXPECT_EQ(fixed.reported, (Lines{"proxy server: p:1", "Setting proxy to p:1"}));
    EXPECT_TRUE(fixed.printed.empty());

    const auto pac = discover({{"AutoConfigURL", std::string(DEAD_PAC)}}, true);
    EXPECT_EQ(pac.reported, (Lines{"Downloading pac file from " + DEAD_PAC + " ", "Proxy Address: None",
                                   "Setting proxy to None"}));
    EXPECT_TRUE(testwinproxy::sameLines(pac.printed, {"Can not access to pac_url " + DEAD_PAC, "Reason: *"}));
}

TEST(Discovery, PasswordsAreMaskedInEveryLineButKeptInTheAddress)
{
    const std::string server = "http://user:secret@proxy:8080";
    const auto d = discover({{"ProxyEnable", 1ull}, {"ProxyServer", server}});
    EXPECT_EQ(d.address, server);
    EXPECT_EQ(d.printed, (Lines{"proxy server: http://user:***@proxy:8080",
                                "Setting proxy to http://user:***@proxy:8080"}));

    const std::string pac = "http://user:secret@127.0.0.1:1/proxy.pac";
    const auto p = discover({{"AutoConfigURL", pac}});
    for (const auto &line : p.printed)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(p.printed.at(0), "Downloading pac file from http://user:***@127.0.0.1:1/proxy.pac ");

    // Passwords holding raw "/", "#", "?" and "@", in every form of address.
    const std::pair<std::string, std::string> forms[] = {
        {"http://user:se/cr#et?x@y@proxy:8080", "http://user:***@proxy:8080"},
        {"user:se/cr#et?x@y@proxy:8080", "user:***@proxy:8080"},
        {"http=user:se/cr#et?x@y@h1:80;https=user:se/cr#et?x@y@h2:443",
         "http=user:***@h1:80;https=user:***@h2:443"},
    };
    for (const auto &[address, masked] : forms) {
        const auto f = discover({{"ProxyEnable", 1ull}, {"ProxyServer", address}});
        EXPECT_EQ(f.address, address);
        EXPECT_EQ(f.printed, (Lines{"proxy server: " + masked, "Setting proxy to " + masked}));
    }
    const std::string encoded = "http://user:se%2Fcr%23et@127.0.0.1:1/proxy.pac";
    const auto e = discover({{"AutoConfigURL", encoded}});
    ASSERT_GE(e.printed.size(), 3u);
    for (const auto &line : e.printed)
        for (const char *secret : {"se%2Fcr", "se/cr"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(Discovery, SettingsKeepEveryValueWithItsType)
{
    const winproxy::MemoryValueSource source({{"ProxyEnable", 1ull},
                                              {"ProxyServer", std::string("p:1")},
                                              {"DefaultConnectionSettings", std::vector<std::uint8_t>{1, 2}}});
    const winproxy::Settings settings(source);
    EXPECT_EQ(settings.getValue("ProxyEnable"), winproxy::RegistryValue(1ull));
    EXPECT_EQ(settings.getValue("proxyserver"), winproxy::RegistryValue(std::string("p:1")));
    EXPECT_EQ(settings.getValue("DefaultConnectionSettings"),
              winproxy::RegistryValue(std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(settings.getValue("AutoConfigURL"), std::nullopt);
}

#ifndef _WIN32
TEST(Discovery, WithoutARegistryNoProxyIsUsed)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(winproxy::check_and_return_proxy(), std::nullopt);
    EXPECT_EQ(testwinproxy::lines(testing::internal::GetCapturedStdout()),
              (Lines{"Proxy server is not used.", "Setting proxy to None"}));
}
#endif
