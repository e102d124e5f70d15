#include "discovery.h"
#include "listingserver.h"
#include "winproxy/pacclient.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using testwinproxy::discover;
using testwinproxy::sameLines;
using Lines = std::vector<std::string>;

namespace {

std::string answering(const std::string &answer)
{
    return "function FindProxyForURL(url, host) { return \"" + answer + "\"; }\n";
}

struct PacCase {
    const char *name;
    std::string script;
    std::optional<std::string> address;
    Lines failure;  // printed between "Evaluating pac_script..." and "Proxy Address: ..."
};

} // namespace

TEST(PacDiscovery, TheScriptsAnswerBecomesTheAddress)
{
    testsupport::ListingServer server;
    const std::string pacUrl = server.baseUrl() + "/proxy.pac";
    const PacCase cases[] = {
        {"single proxy", answering("PROXY 10.0.0.1:3128"), "http://10.0.0.1:3128", {}},
        {"asked for the home site",
         "function FindProxyForURL(url, host) {\n"
         "  if (url == 'https://www.3gpp.org' && shExpMatch(host, '*.3gpp.org')) return 'PROXY right:1';\n"
         "  return 'PROXY wrong:2';\n}\n",
         "http://right:1", {}},
        {"list: first usable entry", answering("PROXY a:1; SOCKS b:2"), "http://a:1", {}},
        {"list after garbage", answering("BOGUS x:1;  SOCKS5 s:1080 ;DIRECT"), "socks5h://s:1080", {}},
        {"https proxy", answering("HTTPS secure:443"), "https://secure:443", {}},
        {"socks4", answering("SOCKS4 s4:1080"), "socks4a://s4:1080", {}},
        {"DIRECT first", answering("DIRECT; PROXY a:1"), std::nullopt, {}},
        {"proxy before DIRECT", answering("PROXY a:1; DIRECT"), "http://a:1", {}},
        {"empty answer", answering(""), std::nullopt, {"Can not get proxy server address"}},
        {"garbage answer", answering("PROXY"), std::nullopt,
         {"Can not get proxy server address",
          "Reason: FindProxyForURL answered \"PROXY\", which names no usable proxy"}},
        {"undefined answer", "function FindProxyForURL(url, host) {}\n", std::nullopt,
         {"Can not get proxy server address", "Reason: FindProxyForURL answered \"undefined\"*"}},
        {"does not parse", "function FindProxyForURL(url, host) { return 'PROXY a:1'", std::nullopt,
         {"Can not get proxy server address", "Reason: pac_script does not parse*"}},
        {"throws", "function FindProxyForURL(url, host) { throw 'boom'; }\n", std::nullopt,
         {"Can not get proxy server address", "Reason: FindProxyForURL failed*"}},
        {"no FindProxyForURL", "var x = 1;\n", std::nullopt,
         {"Can not get proxy server address", "Reason: FindProxyForURL failed*"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.setPage("/proxy.pac", c.script, "application/x-ns-proxy-autoconfig");
        const auto d = discover({{"AutoConfigURL", pacUrl}, {"ProxyEnable", 1ull}, {"ProxyServer", std::string("fixed:1")}});
        EXPECT_EQ(d.address, c.address);
        Lines expected{"Downloading pac file from " + pacUrl + " ", "Evaluating pac_script..."};
        expected.insert(expected.end(), c.failure.begin(), c.failure.end());
        expected.push_back("Proxy Address: " + c.address.value_or("None"));
        expected.push_back("Setting proxy to " + c.address.value_or("None"));
        EXPECT_TRUE(sameLines(d.printed, expected));
    }
}

TEST(PacDiscovery, WithACallbackTheMissingAnswerIsStillPrinted)
{
    testsupport::ListingServer server;
    const std::string pacUrl = server.baseUrl() + "/proxy.pac";
    server.setPage("/proxy.pac", answering(""), "application/x-ns-proxy-autoconfig");
    const auto d = discover({{"AutoConfigURL", pacUrl}}, true);
    EXPECT_EQ(d.printed, Lines{"Can not get proxy server address"});
    EXPECT_EQ(d.reported, (Lines{"Downloading pac file from " + pacUrl + " ", "Evaluating pac_script...",
                                 "Proxy Address: None", "Setting proxy to None"}));
}

TEST(PacDiscovery, AScriptThatCanNotBeFetchedGivesNoProxy)
{
    testsupport::ListingServer server;
    std::string gone;
    {
        testsupport::ListingServer closed;
        gone = closed.baseUrl() + "/proxy.pac";
    }
    const std::string missing = server.baseUrl() + "/missing.pac";
    const std::pair<std::string, std::string> cases[] = {
        {gone, "Reason: *"},
        {missing, "Reason: HTTP Error 404: Not Found: " + missing},
        {"ftp://127.0.0.1/proxy.pac", "Reason: unsupported URL scheme: ftp://127.0.0.1/proxy.pac"},
    };
    for (const auto &[url, reason] : cases) {
        SCOPED_TRACE(url);
        const auto d = discover({{"AutoConfigURL", url}, {"ProxyEnable", 1ull}, {"ProxyServer", std::string("fixed:1")}});
        EXPECT_EQ(d.address, std::nullopt);
        EXPECT_TRUE(sameLines(d.printed, {"Downloading pac file from " + url + " ", "Can not access to pac_url " + url,
                                          reason, "Proxy Address: None", "Setting proxy to None"}));
    }
}

TEST(PacDiscovery, ReadsAScriptFromAFileUrl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/my proxy.pac";
    std::ofstream(path) << answering("PROXY filed:8080");
    const std::string url = "file://" + dir.path().toStdString() + "/my%20proxy.pac";

    const auto d = discover({{"AutoConfigURL", url}});
    EXPECT_EQ(d.address, "http://filed:8080");

    const auto missing = discover({{"AutoConfigURL", url + ".gone"}});
    EXPECT_EQ(missing.address, std::nullopt);
    EXPECT_TRUE(sameLines(missing.printed, {"Downloading pac file from " + url + ".gone ",
                                            "Can not access to pac_url " + url + ".gone",
                                            "Reason: can not open " + path + ".gone", "Proxy Address: None",
                                            "Setting proxy to None"}));
}

TEST(PacAnswer, EntriesBecomeProxyUrls)
{
    const std::pair<std::string, std::string> cases[] = {
        {"proxy p:1", "http://p:1"},
        {"PROXY p", "http://p:80"},
        {"HTTPS p", "https://p:443"},
        {"SOCKS p", "socks5h://p:1080"},
        {"PROXY [::1]:3128", "http://[::1]:3128"},
        {"PROXY p:0; PROXY p:99999; PROXY a b; PROXY q:2", "http://q:2"},
        {"PROXY http://p:1", ""},
        {"DIRECT", ""},
        {";;", ""},
    };
    for (const auto &[answer, url] : cases)
        EXPECT_EQ(winproxy::proxyFromPacAnswer(answer).proxyUrl.value_or(""), url) << answer;
    EXPECT_TRUE(winproxy::proxyFromPacAnswer("DIRECT").direct);
    EXPECT_FALSE(winproxy::proxyFromPacAnswer(";;").direct);
}
