#include "remote/http.h"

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
        {"http://proxy:8080/pac@home:1", "http://proxy:8080/pac@home:1"},
        {"http://u:s@pacserver/proxy.pac?x=1", "http://u:***@pacserver/proxy.pac?x=1"},
        {"", ""},
    };
    for (const auto &[address, shown] : cases)
        EXPECT_EQ(remote::maskProxyPassword(address), shown) << address;
}
