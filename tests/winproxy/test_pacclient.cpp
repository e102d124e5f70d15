#include "discovery.h"
#include "listingserver.h"
#include "turkishlocale.h"
#include "winproxy/pacclient.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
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
    std::optional<std::string> address;  // every usable entry, tried in turn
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
        {"list: every usable entry", answering("PROXY a:1; SOCKS b:2"), "http://a:1;socks5h://b:2", {}},
        {"list after garbage", answering("BOGUS x:1;  SOCKS5 s:1080 ;DIRECT"), "socks5h://s:1080;DIRECT", {}},
        {"https proxy", answering("HTTPS secure:443"), "https://secure:443", {}},
        {"socks4", answering("SOCKS4 s4:1080"), "socks4a://s4:1080", {}},
        {"DIRECT first", answering("DIRECT; PROXY a:1"), std::nullopt, {}},
        {"proxy before DIRECT", answering("PROXY a:1; DIRECT"), "http://a:1;DIRECT", {}},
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
        // An answer has no place for credentials; a ";" in a password does
        // not let its first part out.
        {"credentials", answering("PROXY user:S3cr;pw@a:1"), std::nullopt,
         {"Can not get proxy server address",
          "Reason: FindProxyForURL answered \"PROXY user:***@a:1\", which names no usable proxy"}},
        {"credentials, then a proxy", answering("PROXY user:S3cr;pw@a:1; PROXY b:2"), "http://b:2", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.setPage("/proxy.pac", c.script, "application/x-ns-proxy-autoconfig");
        const auto d = discover({{"AutoConfigURL", pacUrl}, {"ProxyEnable", 1ull}, {"ProxyServer", std::string("fixed:1")}});
        EXPECT_EQ(d.address, c.address);
        // The lines name the first entry.
        const std::string first = c.address ? c.address->substr(0, c.address->find(';')) : "None";
        Lines expected{"Downloading pac file from " + pacUrl + " ", "Evaluating pac_script..."};
        expected.insert(expected.end(), c.failure.begin(), c.failure.end());
        expected.push_back("Proxy Address: " + first);
        expected.push_back("Setting proxy to " + first);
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

TEST(PacEvaluation, AScriptThatNeverReturnsIsGivenUp)
{
    const std::pair<const char *, std::string> loops[] = {
        {"in FindProxyForURL", "function FindProxyForURL(url, host) { for (;;) {} }"},
        {"at top level", "for (;;) {}\nfunction FindProxyForURL(url, host) { return 'PROXY a:1'; }"},
    };
    for (const auto &[where, script] : loops) {
        const auto answer = winproxy::findProxyForURL(script, "https://www.3gpp.org", "www.3gpp.org",
                                                      std::chrono::milliseconds(1000));
        EXPECT_FALSE(answer.answer) << where;
        EXPECT_EQ(answer.error, "FindProxyForURL gave no answer within 1 s") << where;
    }
    // The engine is free again afterwards.
    EXPECT_EQ(winproxy::findProxyForURL(answering("PROXY b:2"), "https://x", "x").answer,
              std::optional<std::string>("PROXY b:2"));
}

TEST(PacDiscovery, ALoopingScriptEndsInADirectConnection)
{
    testsupport::ListingServer server;
    const std::string pacUrl = server.baseUrl() + "/proxy.pac";
    server.setPage("/proxy.pac", "function FindProxyForURL(url, host) { while (true) {} }",
                   "application/x-ns-proxy-autoconfig");
    // The program allows 10 s; a second shows the same ending.
    const auto d = discover({{"AutoConfigURL", pacUrl}}, false, std::chrono::seconds(1));
    EXPECT_EQ(d.address, std::nullopt);
    EXPECT_TRUE(sameLines(d.printed, {"Downloading pac file from " + pacUrl + " ", "Evaluating pac_script...",
                                      "Can not get proxy server address",
                                      "Reason: FindProxyForURL gave no answer within 1 s", "Proxy Address: None",
                                      "Setting proxy to None"}));
}

TEST(PacAnswer, KeywordsReadTheSameUnderATurkishLocale)
{
    testsupport::TurkishLocale turkish;
    if (!turkish.failure().empty())
        GTEST_SKIP() << turkish.failure();
    const auto list = winproxy::proxyFromPacAnswer("PROXY a:1; SOCKS s:2; DIRECT");
    EXPECT_EQ(list.entries, (std::vector<std::string>{"http://a:1", "socks5h://s:2", "DIRECT"}));
    EXPECT_TRUE(winproxy::proxyFromPacAnswer("DIRECT").direct);
    EXPECT_EQ(winproxy::localPathOfFileUrl("FILE:///etc/proxy.pac").value_or("-"), "/etc/proxy.pac");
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
    const auto list = winproxy::proxyFromPacAnswer("PROXY a:1; bogus; SOCKS4 s; DIRECT; HTTPS h:8443");
    EXPECT_EQ(list.address(), std::optional<std::string>("http://a:1;socks4a://s:1080;DIRECT;https://h:8443"));
    EXPECT_EQ(winproxy::proxyFromPacAnswer("DIRECT; PROXY a:1").address(), std::nullopt);
    // An answer that is no proxy is shown, but never with a password, raw
    // ";" and "@" in it or not, nor a piece of one.
    for (const auto &[answer, shown] : {std::pair<std::string, std::string>{"PROXY user:secret@h:1", "PROXY user:***@h:1"},
                                        {"PROXY user:S3cr%40t;pw@host:3128", "PROXY user:***@host:3128"},
                                        {"PROXY user:S3cr@t;pw@host:3128", "PROXY user:***@host:3128"},
                                        {"PROXY user:S3cr%40t", "PROXY ***"},
                                        {"PROXY u:p;q@h:1; SOCKS v:w@k:2", "PROXY u:***@h:1;SOCKS v:***@k:2"}})
        EXPECT_EQ(winproxy::proxyFromPacAnswer(answer).error,
                  "FindProxyForURL answered \"" + shown + "\", which names no usable proxy");
}
