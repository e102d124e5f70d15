#include "net/http.h"
#include "net/proxyaddress.h"
#include "listingserver.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

namespace {

struct ProxyCase {
    std::string address;
    std::string url;
    std::string proxy;
};

} // namespace

TEST(ProxyAddress, ChoosesTheProxyForTheRequest)
{
    const ProxyCase cases[] = {
        {"http://user:pw@proxy:8080", "https://h/x", "http://user:pw@proxy:8080"},
        {"https://proxy:443", "http://h/x", "https://proxy:443"},
        {"socks5h://proxy:1080", "https://h/x", "socks5h://proxy:1080"},
        {"proxy.example.com:3128", "https://h/x", "http://proxy.example.com:3128"},
        {"  proxy:3128 ", "http://h/x", "http://proxy:3128"},
        {"http://proxy:8080/?a=b", "http://h/x", "http://proxy:8080/?a=b"},
        {"first:80;second:81", "http://h/x", "http://first:80"},
        {"http=h1:80;https=h2:443;ftp=h3:21", "http://h/x", "http://h1:80"},
        {"http=h1:80;https=h2:443;ftp=h3:21", "https://h/x", "http://h2:443"},
        {"HTTP=h1:80; HTTPS = h2:443", "HTTPS://h/x", "http://h2:443"},
        {"http=h1:80;ftp=h3:21", "https://h/x", "http://h1:80"},
        {"http=h1:80;https=;ftp=h3:21", "https://h/x", "http://h1:80"},
        {"https=h2:443", "http://h/x", ""},
        {"ftp=h3:21", "https://h/x", ""},
        {"ftp=h3:21;socks=s:1080", "https://h/x", "socks4a://s:1080"},
        {"https=http://u:p@h2:8443", "https://h/x", "http://u:p@h2:8443"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remote::proxyForUrl(c.address, c.url), c.proxy) << c.address << " for " << c.url;
}

TEST(ProxyAddress, MasksEveryPassword)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://user:secret@proxy:8080", "http://user:***@proxy:8080"},
        {"user:secret@proxy:8080", "user:***@proxy:8080"},
        {"http://user@proxy:8080", "http://user@proxy:8080"},
        {"http://proxy:8080", "http://proxy:8080"},
        {"http=u:s1@h1:80;https=https://v:s2@h2:443", "http=u:***@h1:80;https=https://v:***@h2:443"},
        {"http://u:p@ss@proxy:8080", "http://u:***@proxy:8080"},
        // A password may hold a raw "/", so the credentials end at the last
        // "@": when in doubt, more is hidden.
        {"http://proxy:8080/pac@home:1", "http://proxy:***@home:1"},
        {"http://user:pa/ss#w?o@rd@proxy:8080", "http://user:***@proxy:8080"},
        {"user:p/w#x?y@z:q@proxy:3128", "user:***@proxy:3128"},
        {"http=u:a/b@h1:80;https=v:c#d?e@h2:443", "http=u:***@h1:80;https=v:***@h2:443"},
        {"socks5h://u:s@s:1080", "socks5h://u:***@s:1080"},
        {"http://u:s%40x@h:1;DIRECT", "http://u:***@h:1;DIRECT"},
        {"http://u:s@pacserver/proxy.pac?x=1", "http://u:***@pacserver/proxy.pac?x=1"},
        // A ";" in a password does not split the address into a list,
        // written with a scheme or without.
        {"http://user:pa;ss@proxy:3128", "http://user:***@proxy:3128"},
        {"http://u:a;b;c@h:1;http://v:d;e@k:2;DIRECT", "http://u:***@h:1;http://v:***@k:2;DIRECT"},
        {"kuser:p;a@ss@host:3128", "kuser:***@host:3128"},
        {"http://user:S3cr@t;pw@host:3128", "http://user:***@host:3128"},
        {"http://user:S3cr%40t;pw@host:3128;DIRECT", "http://user:***@host:3128;DIRECT"},
        {"http=u:p;w@h1:80;https=v:q@h2:443", "http=u:***@h1:80;https=v:***@h2:443"},
        // What can not be read is named without what might be a password.
        {"http://user:S3cr%40t", "http://***"},
        {"kuser:p", "***"},
        {"http://a:1;http://user:S3cr", "http://a:1;http://***"},
        {"file:///etc/proxy.pac", "file:///etc/proxy.pac"},
        {"", ""},
    };
    for (const auto &[address, shown] : cases)
        EXPECT_EQ(remote::maskProxyPassword(address), shown) << address;
}

TEST(ProxyAddress, CredentialsEndAtTheLastAtSign)
{
    const struct {
        std::string address;
        std::string url;  // without credentials
        std::string user, password;
    } cases[] = {
        {"http://user:pa/ss#w?o@rd@proxy:8080", "http://proxy:8080", "user", "pa/ss#w?o@rd"},
        {"user:p:w@proxy:3128", "http://proxy:3128", "user", "p:w"},
        {"http://us%65r:p%40ss@proxy:1", "http://proxy:1", "user", "p@ss"},
        {"https://u:100%@proxy:443", "https://proxy:443", "u", "100%"},
        {"http://user:pa;ss@proxy:3128", "http://proxy:3128", "user", "pa;ss"},
    };
    for (const auto &c : cases) {
        const auto route = remote::proxyRoute(c.address, "https://h/x");
        ASSERT_EQ(route.size(), 1u) << c.address;
        EXPECT_EQ(route[0].url(), c.url) << c.address;
        EXPECT_EQ(route[0].user.value_or("-"), c.user) << c.address;
        EXPECT_EQ(route[0].password.value_or("-"), c.password) << c.address;
    }
    const auto list = remote::proxyRoute("http://a:1; b:2 ;DIRECT", "http://h/");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].url(), "http://a:1");
    EXPECT_EQ(list[1].url(), "http://b:2");
    EXPECT_TRUE(list[2].direct);
}

TEST(ProxyAddress, ListsSplitOutsideCredentialsOnly)
{
    using remote::ProxyList;
    const struct {
        std::string list;
        ProxyList kind;
        std::vector<std::string> entries;
    } cases[] = {
        {"a:1;b:2; DIRECT", ProxyList::Addresses, {"a:1", "b:2", " DIRECT"}},
        {"kuser:p;a@ss@host:3128;b:2", ProxyList::Addresses, {"kuser:p;a@ss@host:3128", "b:2"}},
        {"http://u:p;q@h:1;http://v:w@k:2", ProxyList::Addresses, {"http://u:p;q@h:1", "http://v:w@k:2"}},
        {"u:p@h1:80;v:q@h2:80", ProxyList::Addresses, {"u:p@h1:80", "v:q@h2:80"}},
        {"http=u:p;w@h1:80;https=h2:443", ProxyList::Addresses, {"http=u:p;w@h1:80", "https=h2:443"}},
        {"PROXY user:S3cr%40t;pw@host:3128; DIRECT", ProxyList::PacAnswer,
         {"PROXY user:S3cr%40t;pw@host:3128", " DIRECT"}},
        {"PROXY a:1; SOCKS b:2;DIRECT", ProxyList::PacAnswer, {"PROXY a:1", " SOCKS b:2", "DIRECT"}},
        {"proxy u:a;b;c@h:1; direct", ProxyList::PacAnswer, {"proxy u:a;b;c@h:1", " direct"}},
        {"", ProxyList::Addresses, {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remote::splitProxyList(c.list, c.kind), c.entries) << c.list;
}

TEST(ProxyAddress, AFormThatCanNotBeReadIsNeverUsed)
{
    for (const std::string address : {"http://user:S3cr%40t", "kuser:p", "http://u:p@h:port"}) {
        const auto route = remote::proxyRoute(address, "http://h/x");
        ASSERT_EQ(route.size(), 1u) << address;
        EXPECT_TRUE(route[0].unreadable) << address;
        EXPECT_EQ(route[0].hostPort, "***") << address;
        EXPECT_EQ(remote::maskSecrets("proxy " + address, address).find(address), std::string::npos) << address;
    }
    const std::pair<const char *, bool> hosts[] = {
        {"proxy.example", true}, {"proxy:3128", true}, {"10.0.0.1:8080", true}, {"[::1]:3128", true},
        {"[fe80::1]", true},     {"", false},          {"user:p", false},       {"h:0", false},
        {"h:65536", false},      {"h:", false},        {"[::1]x", false},       {"a b:1", false},
        {"h\xC4\xB0:1", false},
    };
    for (const auto &[hostPort, readable] : hosts)
        EXPECT_EQ(remote::isHostAndPort(hostPort), readable) << hostPort;
    EXPECT_FALSE(remote::proxyRoute("http://[::1]:3128", "http://h/x")[0].unreadable);
}

TEST(ProxyAddress, ARequestThroughAnUnreadableAddressIsRefusedByName)
{
    testsupport::ListingServer server;
    server.addFile("/f.txt", "abc");
    remote::ProxySettings proxy;
    proxy.setProxyConfiguration(std::string("http://user:S3cr%40t"));
    try {
        (void)remote::http_request(proxy, server.baseUrl() + "/f.txt");
        ADD_FAILURE() << "no failure";
    } catch (const remote::HttpError &e) {
        EXPECT_EQ(std::string(e.what()),
                  "the proxy address http://*** can not be read (a \";\", \"@\" or \":\" in its user name or password is"
                  " written %3B, %40 or %3A): " + server.baseUrl() + "/f.txt");
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(ProxyAddress, AnEnvironmentVariableHoldsOneUrl)
{
    const struct {
        std::string value, shown, user, password, hostPort;
    } cases[] = {
        {"kuser:p;a@ss@host:3128", "kuser:***@host:3128", "kuser", "p;a@ss", "host:3128"},
        {"http://user:S3cr@t;pw@host:3128", "http://user:***@host:3128", "user", "S3cr@t;pw", "host:3128"},
        {"http://u:a:b@host:1", "http://u:***@host:1", "u", "a:b", "host:1"},
    };
    for (const auto &c : cases) {
        testsupport::ScopedEnv env;
        env.set("http_proxy", c.value);
        env.set("no_proxy", "");
        env.set("NO_PROXY", "");
        EXPECT_EQ(remote::maskProxyPassword(c.value), c.shown);
        EXPECT_EQ(remote::firstProxyEntry(c.value), c.value);
        const auto route = remote::proxyRoute(*remote::environmentProxy("http://h/x"), "http://h/x");
        ASSERT_EQ(route.size(), 1u) << c.value;
        EXPECT_EQ(route[0].user.value_or("-"), c.user) << c.value;
        EXPECT_EQ(route[0].password.value_or("-"), c.password) << c.value;
        EXPECT_EQ(route[0].hostPort, c.hostPort) << c.value;
        EXPECT_EQ(remote::maskSecrets("Setting proxy to " + c.value, c.value).find(c.password), std::string::npos);
    }
}

TEST(ProxyAddress, SecretsAreMaskedInAnyText)
{
    const std::string address = "http://user:pa/ss#w?o@rd@proxy:8080;http=u2:s%2Fcret@h:1";
    const std::string texts[] = {
        "Failed in 'http://user:pa/ss#w?o@rd@proxy:8080'",
        "auth pa/ss#w?o@rd rejected",
        "encoded: pa%2Fss%23w%3Fo%40rd",
        "user:pa%2Fss%23w%3Fo%40rd@proxy",
        "other s/cret and s%2Fcret",
    };
    for (const auto &text : texts) {
        const std::string masked = remote::maskSecrets(text, address);
        for (const char *secret : {"pa/ss", "pa%2Fss", "s/cret", "s%2Fcret"})
            EXPECT_EQ(masked.find(secret), std::string::npos) << masked;
        EXPECT_NE(masked.find("***"), std::string::npos) << masked;
    }
    // A short password is masked only beside its user name.
    EXPECT_EQ(remote::maskSecrets("u:ab@h and ab", "http://u:ab@h:1"), "u:***@h and ab");
}
