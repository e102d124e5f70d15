// Where no registry names a proxy: the proxy variables of the environment,
// then the desktop's settings read through libproxy (GNOME's, here from a
// settings file as GLib's keyfile backend reads it).
#include "authproxy.h"
#include "discovery.h"
#include "listingserver.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

using testwinproxy::discover;
using Lines = std::vector<std::string>;

namespace {

// No proxy of the environment or of a desktop, whatever the machine has.
void clearProxySources(testsupport::ScopedEnv &env)
{
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "KDE_FULL_SESSION", "PX_CONFIG_ORDER"})
        env.set(name, "");
}

std::vector<std::string> listed(const std::optional<std::string> &address, const std::string &baseUrl)
{
    remote::ProxySettings settings;
    settings.setProxyConfiguration(address);
    std::vector<std::string> names;
    for (const auto &e : remote::httpdir(settings, std::string("/"), baseUrl).value_or(
             std::vector<remote::ListingEntry>{}))
        names.push_back(e.name);
    return names;
}

} // namespace

TEST(ProxySources, AnEnvironmentPasswordWithRawSeparatorsSignsInAndNeverShows)
{
    testsupport::ScopedEnv env;
    clearProxySources(env);
    testsupport::ListingServer server;
    server.addFile("/a.doc", "x");
    const struct {
        std::string password;  // as the proxy knows it
        std::string written;   // user and password as the variable holds them, scheme included or not
    } cases[] = {
        {"p;a@ss", "kuser:p;a@ss@"},
        {"S3cr@t;pw", "http://kuser:S3cr@t;pw@"},
        {"p:w;x", "kuser:p:w;x@"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        testsupport::AuthProxy proxy({testsupport::AuthProxy::Method::Basic}, "kuser", c.password);
        const std::string address = c.written + proxy.address();
        env.set("http_proxy", address);
        env.set("https_proxy", address);
        const auto d = discover({});
        EXPECT_EQ(d.address, address);
        const std::string shown = c.written.substr(0, c.written.find("kuser:") + 6) + "***@" + proxy.address();
        EXPECT_EQ(d.printed, (Lines{"Proxy from the environment variable https_proxy", "proxy server: " + shown,
                                    "Setting proxy to " + shown}));
        EXPECT_EQ(listed(d.address, server.baseUrl()), std::vector<std::string>{"a.doc"});
        EXPECT_EQ(proxy.refusedCount(), 0);
        ASSERT_FALSE(proxy.requests().empty());
        EXPECT_EQ(proxy.requests().back().status, 200);
    }
}

TEST(ProxySources, TheEnvironmentsProxyIsReportedAndUsed)
{
    testsupport::ScopedEnv env;
    clearProxySources(env);
    testsupport::ListingServer server;
    server.addFile("/a.doc", "x");
    testsupport::ForwardProxy proxy;
    const std::string address = "http://user:se/cr%40t@" + proxy.address();
    env.set("https_proxy", address);
    env.set("http_proxy", address);

    const auto d = discover({});
    EXPECT_EQ(d.address, address);
    const std::string shown = "http://user:***@" + proxy.address();
    EXPECT_EQ(d.printed, (Lines{"Proxy from the environment variable https_proxy", "proxy server: " + shown,
                                "Setting proxy to " + shown}));
    EXPECT_EQ(listed(d.address, server.baseUrl()), std::vector<std::string>{"a.doc"});
    EXPECT_EQ(proxy.requestedUrls().size(), 1u);

    // A ";" in the password: the lines mask the whole of it.
    const std::string semicolon = "http://user:S3cr%40t;pw@" + proxy.address();
    env.set("https_proxy", semicolon);
    env.set("http_proxy", semicolon);
    const auto s = discover({});
    EXPECT_EQ(s.address, semicolon);
    EXPECT_EQ(s.printed, (Lines{"Proxy from the environment variable https_proxy", "proxy server: " + shown,
                                "Setting proxy to " + shown}));
    EXPECT_EQ(listed(s.address, server.baseUrl()), std::vector<std::string>{"a.doc"});
    EXPECT_EQ(proxy.requestedUrls().size(), 2u);

    env.set("http_proxy", "");
    env.set("https_proxy", "");
    env.set("ALL_PROXY", "socks5h://" + proxy.address());
    EXPECT_EQ(discover({}).printed.front(), "Proxy from the environment variable ALL_PROXY");

    // The home site is excluded: no proxy for it.
    env.set("no_proxy", "localhost,.3gpp.org");
    EXPECT_EQ(discover({}).printed, (Lines{"Proxy server is not used.", "Setting proxy to None"}));
}

TEST(ProxySources, APacScriptInTheEnvironmentIsLibproxysAlone)
{
    // libproxy reads "pac+URL" in a proxy variable; libcurl would take it
    // for a proxy of an unknown scheme and fail every request.
    testsupport::ScopedEnv env;
    clearProxySources(env);
    testsupport::ListingServer server;
    server.addFile("/a.doc", "x");
    const std::string pac = "pac+" + server.baseUrl() + "/proxy.pac";
    server.setPage("/proxy.pac", "function FindProxyForURL(url, host) { return 'DIRECT'; }",
                   "application/x-ns-proxy-autoconfig");
    env.set("https_proxy", pac);
    env.set("http_proxy", pac);

    const auto d = discover({});
    for (const auto &line : d.printed)
        EXPECT_EQ(line.find("environment variable"), std::string::npos) << line;
    EXPECT_EQ(d.printed.back(), "Setting proxy to None");
    EXPECT_EQ(listed(d.address, server.baseUrl()), std::vector<std::string>{"a.doc"});
    EXPECT_EQ(listed(std::nullopt, server.baseUrl()), std::vector<std::string>{"a.doc"});
}

TEST(ProxySources, TheDesktopsSettingsAreReadThroughLibproxy)
{
    testsupport::ScopedEnv env;
    clearProxySources(env);
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QDir(config.path()).mkpath("glib-2.0/settings");
    const auto writeSettings = [&config](const std::string &text) {
        std::ofstream(config.filePath("glib-2.0/settings/keyfile").toStdString())
            << "[system/proxy]\nignore-hosts=@as []\n" << text;
    };
    env.set("XDG_CONFIG_HOME", config.path().toStdString());
    env.set("GSETTINGS_BACKEND", "keyfile");
    env.set("DESKTOP_SESSION", "gnome");

    testsupport::ListingServer server;
    server.addFile("/a.doc", "x");
    testsupport::ForwardProxy proxy;

    // A fixed proxy.
    writeSettings("mode='manual'\n\n[system/proxy/https]\nhost='127.0.0.1'\nport=" + std::to_string(proxy.port())
                  + "\n");
    const auto manual = discover({});
    EXPECT_EQ(manual.address, "http://" + proxy.address());
    EXPECT_EQ(manual.printed, (Lines{"Proxy from the desktop settings (libproxy)", "proxy server: http://" + proxy.address(),
                                     "Setting proxy to http://" + proxy.address()}));

    // A PAC script whose first proxy refuses: the list is kept, the lines
    // name its first entry, the second serves.
    const std::string refused = "127.0.0.1:" + std::to_string(testsupport::closedPort());
    server.setPage("/proxy.pac",
                   "function FindProxyForURL(url, host) { return 'PROXY " + refused + "; PROXY " + proxy.address()
                       + "'; }",
                   "application/x-ns-proxy-autoconfig");
    writeSettings("mode='auto'\nautoconfig-url='" + server.baseUrl() + "/proxy.pac'\n");
    const auto pac = discover({});
    EXPECT_EQ(pac.address, "http://" + refused + ";http://" + proxy.address());
    EXPECT_EQ(pac.printed, (Lines{"Proxy from the desktop settings (libproxy)", "proxy server: http://" + refused,
                                  "Setting proxy to http://" + refused}));
    EXPECT_EQ(listed(pac.address, server.baseUrl()), std::vector<std::string>{"a.doc"});
    EXPECT_EQ(proxy.requestedUrls().size(), 1u);

    // An answer with credentials, which libproxy cuts at the ";" in the
    // password: no piece of it is printed, and what can not be read is not
    // tried.
    server.setPage("/proxy.pac",
                   "function FindProxyForURL(url, host) { return 'PROXY user:S3cr%40t;pw@" + proxy.address() + "'; }",
                   "application/x-ns-proxy-autoconfig");
    const auto withCredentials = discover({});
    for (const auto &line : withCredentials.printed)
        for (const char *secret : {"S3cr", "%40t", "pw@"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    if (withCredentials.address) {
        EXPECT_THROW(listed(withCredentials.address, server.baseUrl()), remote::HttpError) << *withCredentials.address;
    }
    EXPECT_EQ(proxy.requestedUrls().size(), 1u);

    // A script that is not there: libproxy goes direct, and one line says why.
    writeSettings("mode='auto'\nautoconfig-url='" + server.baseUrl() + "/missing.pac'\n");
    const auto missing = discover({});
    EXPECT_EQ(missing.address, std::nullopt);
    ASSERT_EQ(missing.printed.size(), 3u);
    EXPECT_EQ(missing.printed[0].rfind("Can not access to pac_url " + server.baseUrl() + "/missing.pac (", 0), 0u)
        << missing.printed[0];
    EXPECT_NE(missing.printed[0].find("404"), std::string::npos) << missing.printed[0];
    EXPECT_EQ(missing.printed[1], "Proxy server is not used.");

    // No proxy at all.
    writeSettings("mode='none'\n");
    EXPECT_EQ(discover({}).printed, (Lines{"Proxy server is not used.", "Setting proxy to None"}));

    // The environment comes first.
    env.set("https_proxy", "http://" + proxy.address());
    EXPECT_EQ(discover({}).printed.front(), "Proxy from the environment variable https_proxy");
}

// The proxy is asked for the server the window starts on, not the
// archive's: a PAC script or a proxy variable that sends this server
// elsewhere is what its requests and the lines follow.
TEST(ProxySources, TheServerTheWindowStartsOnIsTheOneAskedFor)
{
    testsupport::ScopedEnv env;
    clearProxySources(env);
    testsupport::ListingServer server;
    server.addFile("/a.doc", "x");
    testsupport::ForwardProxy proxy;
    server.setPage("/proxy.pac",
                   "function FindProxyForURL(url, host) { return host == '127.0.0.1' && url.indexOf('http://') == 0"
                   " ? 'PROXY " + proxy.address() + "' : 'DIRECT'; }",
                   "application/x-ns-proxy-autoconfig");
    const winproxy::RegistryValues pacSettings{{"AutoConfigURL", server.baseUrl() + "/proxy.pac"}};
    const std::string base = winproxy::discoveryServer(server.baseUrl() + "/some/folder/");
    EXPECT_EQ(base, server.baseUrl());

    const auto archive = discover(pacSettings);
    EXPECT_EQ(archive.address, std::nullopt);
    const auto here = discover(pacSettings, false, winproxy::PAC_EVAL_LIMIT, base);
    EXPECT_EQ(here.address, "http://" + proxy.address());
    EXPECT_EQ(here.printed.back(), "Setting proxy to http://" + proxy.address());
    EXPECT_EQ(listed(here.address, server.baseUrl()), std::vector<std::string>{"a.doc"});
    EXPECT_EQ(proxy.requestedUrls().size(), 1u);

    // libcurl's rules by scheme: http_proxy serves an http:// server alone,
    // HTTPS_PROXY an https:// one alone, and the lines say the same.
    env.set("http_proxy", "http://" + proxy.address());
    EXPECT_EQ(discover({}, false, winproxy::PAC_EVAL_LIMIT, base).printed,
              (Lines{"Proxy from the environment variable http_proxy", "proxy server: http://" + proxy.address(),
                     "Setting proxy to http://" + proxy.address()}));
    EXPECT_EQ(discover({}).printed, (Lines{"Proxy server is not used.", "Setting proxy to None"}));
    env.set("http_proxy", "");
    env.set("HTTPS_PROXY", "http://" + proxy.address());
    EXPECT_EQ(discover({}, false, winproxy::PAC_EVAL_LIMIT, base).printed,
              (Lines{"Proxy server is not used.", "Setting proxy to None"}));
    EXPECT_EQ(discover({}).printed.front(), "Proxy from the environment variable HTTPS_PROXY");
}
