// Proxies that ask who the client is: the method libcurl answers with, the
// logon used when the address holds no password, and the text of a refusal.
#include "authproxy.h"
#include "listingserver.h"
#include "remote/download.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "net/proxyauth.h"
#include "scopedenv.h"
#include "testcert.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using testsupport::AuthProxy;
using Method = testsupport::AuthProxy::Method;

namespace {

const std::string USER = "alice";
const std::string PASSWORD = "s3cr#t:pw";
const std::string PASSWORD_ENCODED = "s3cr%23t%3Apw";

remote::ProxySettings through(const std::string &address)
{
    remote::ProxySettings s;
    s.setProxyConfiguration(address);
    return s;
}

std::string withCredentials(const AuthProxy &proxy, const std::string &password = PASSWORD_ENCODED)
{
    return "http://" + USER + ":" + password + "@" + proxy.address();
}

std::string refusal(const AuthProxy &proxy, const std::string &methods, const std::string &url)
{
    return "The proxy " + proxy.address() + " asks for authentication (" + methods
           + ") and did not accept this user: " + url;
}

// The refusal when the address names no user: the logon was refused, or
// the proxy wants a password that only the address could give.
std::string logonRefusal(const AuthProxy &proxy, const std::string &methods, bool logonCould, const std::string &url)
{
    if (logonCould)
        return "The proxy " + proxy.address() + " asks for authentication (" + methods
               + ") and did not accept the logon: " + url;
    return "The proxy " + proxy.address() + " asks for a user name and password (" + methods
           + "), which the logon can not give: the proxy address needs them, as http://user:password@"
           + proxy.address() + ": " + url;
}

std::string listed(const remote::ProxySettings &proxy, const std::string &baseUrl)
{
    try {
        std::string names;
        const auto entries = remote::httpdir(proxy, std::string("/d/"), baseUrl);
        for (const auto &e : entries.value())
            names += e.name + ";";
        return names;
    } catch (const remote::HttpError &e) {
        EXPECT_FALSE(e.transient()) << e.what();
        return e.what();
    }
}

std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The Proxy-Authorization fields the proxy received, with the methods'
// names only: "-" for none.
std::string schemesSent(const AuthProxy &proxy)
{
    std::string out;
    for (const auto &r : proxy.requests())
        out += (out.empty() ? "" : " ") + (r.authorization.empty() ? "-" : r.authorization.substr(0, r.authorization.find(' ')));
    return out;
}

bool isNtlmNegotiateMessage(const std::string &authorization)
{
    // "NTLMSSP\0" and message type 1, base64-encoded.
    return authorization.rfind("NTLM TlRMTVNTUAABAAAA", 0) == 0;
}

// A listing server over plain HTTP and one over HTTPS (reached through a
// tunnel), with the authority of the second trusted.
class AuthFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string caFile = dir.filePath("ca.pem").toStdString();
        std::ofstream(caFile) << pki.caPem;
        env.set("SSL_CERT_FILE", caFile);
        // No Kerberos ticket and no realm to look up.
        env.set("KRB5CCNAME", "FILE:" + dir.filePath("no-ticket").toStdString());
        const std::string krb5conf = dir.filePath("krb5.conf").toStdString();
        std::ofstream(krb5conf) << "[libdefaults]\n dns_lookup_realm = false\n dns_lookup_kdc = false\n";
        env.set("KRB5_CONFIG", krb5conf);
        for (auto *s : {&plain, &secure}) {
            s->addFile("/d/a.doc", "first document");
            s->addFile("/d/b.doc", "second");
        }
    }

    std::vector<std::string> baseUrls() const { return {plain.baseUrl(), secure.baseUrl()}; }

    QTemporaryDir dir;
    testsupport::TestPki pki = testsupport::makeTestPki();
    testsupport::ListingServer plain;
    testsupport::ListingServer secure{pki.server};
    testsupport::ScopedEnv env;
};

} // namespace

TEST_F(AuthFixture, DigestServesListingsAndFiles)
{
    AuthProxy proxy({Method::Digest}, USER, PASSWORD);
    for (const auto &base : baseUrls()) {
        SCOPED_TRACE(base);
        EXPECT_EQ(listed(through(withCredentials(proxy)), base), "a.doc;b.doc;");
        const std::string into = (dir.path() + "/").toStdString();
        const auto got = remote::download(through(withCredentials(proxy)), base, "/d/a.doc", into, {}, remote::DownloadOptions());
        EXPECT_TRUE(got.inPlace()) << got.cause;
        EXPECT_EQ(fileText(into + "a.doc"), "first document");
        std::remove((into + "a.doc").c_str());
    }
    EXPECT_EQ(proxy.refusedCount(), 0);
    // The password itself never went out.
    EXPECT_EQ(schemesSent(proxy).find("Basic"), std::string::npos) << schemesSent(proxy);
    EXPECT_NE(schemesSent(proxy).find("Digest"), std::string::npos) << schemesSent(proxy);
}

TEST_F(AuthFixture, BasicStillServes)
{
    AuthProxy proxy({Method::Basic}, USER, PASSWORD);
    for (const auto &base : baseUrls())
        EXPECT_EQ(listed(through(withCredentials(proxy)), base), "a.doc;b.doc;") << base;
    EXPECT_EQ(proxy.refusedCount(), 0);
}

TEST_F(AuthFixture, TheStrongestMethodOfferedIsUsed)
{
    // Negotiate, offered first, needs a Kerberos ticket that this user lacks:
    // the password of the address then serves the next method offered.
    const std::pair<std::vector<Method>, std::string> cases[] = {
        {{Method::Basic, Method::Digest}, "Digest"},
        {{Method::Basic, Method::NTLM}, "NTLM"},
        {{Method::Negotiate, Method::NTLM, Method::Basic}, "NTLM"},
        {{Method::Negotiate, Method::Basic}, "Basic"},
    };
    for (const auto &[offered, used] : cases) {
        AuthProxy proxy(offered, USER, PASSWORD);
        for (const auto &base : baseUrls())
            EXPECT_EQ(listed(through(withCredentials(proxy)), base), "a.doc;b.doc;") << used << " " << base;
        const auto requests = proxy.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().authorization.substr(0, used.size()), used) << schemesSent(proxy);
        EXPECT_EQ(proxy.refusedCount(), 0) << schemesSent(proxy);
    }
}

TEST_F(AuthFixture, NtlmBeginsWithANegotiateMessageAndCompletes)
{
    AuthProxy proxy({Method::NTLM}, USER, PASSWORD);
    EXPECT_EQ(listed(through(withCredentials(proxy)), plain.baseUrl()), "a.doc;b.doc;");
    std::vector<std::string> sent;
    for (const auto &r : proxy.requests())
        if (!r.authorization.empty())
            sent.push_back(r.authorization);
    ASSERT_EQ(sent.size(), 2u) << schemesSent(proxy);
    EXPECT_TRUE(isNtlmNegotiateMessage(sent[0])) << sent[0];
    EXPECT_EQ(sent[1].rfind("NTLM TlRMTVNTUAADAAAA", 0), 0u) << sent[1];  // the answer to the challenge
    EXPECT_EQ(proxy.handshakeCount(), 1);

    // Once the proxy is known to want NTLM, a new connection begins with the
    // negotiate message at once.
    remote::RequestOptions fresh;
    fresh.freshConnection = true;
    EXPECT_EQ(remote::http_request(through(withCredentials(proxy)), plain.baseUrl() + "/d/", fresh).status, 200);
    const auto requests = proxy.requests();
    ASSERT_EQ(proxy.connectionCount(), 2);
    const auto second = std::find_if(requests.begin(), requests.end(), [](const auto &r) { return r.connection == 2; });
    ASSERT_NE(second, requests.end());
    EXPECT_TRUE(isNtlmNegotiateMessage(second->authorization)) << schemesSent(proxy);
    EXPECT_EQ(proxy.handshakeCount(), 2);
}

TEST_F(AuthFixture, ARefusalNamesTheProxyAndWhatItOffered)
{
    const std::string wrong = "http://" + USER + ":not-" + PASSWORD_ENCODED + "@";
    struct Case {
        std::vector<Method> offered;
        std::string methods;
    };
    const Case cases[] = {
        {{Method::Basic}, "Basic"},
        {{Method::Digest}, "Digest"},
        {{Method::NTLM}, "NTLM"},
        {{Method::Negotiate, Method::NTLM, Method::Digest}, "Negotiate, NTLM, Digest"},
    };
    for (const auto &c : cases) {
        AuthProxy proxy(c.offered, USER, PASSWORD);
        for (const auto &base : baseUrls()) {
            SCOPED_TRACE(c.methods + " " + base);
            const std::string text = listed(through(wrong + proxy.address()), base);
            EXPECT_EQ(text, refusal(proxy, c.methods, base + "/d/"));
            EXPECT_EQ(text.find("not-"), std::string::npos);
            const auto got = remote::download(through(wrong + proxy.address()), base, "/d/a.doc",
                                              (dir.path() + "/").toStdString(), [](const std::string &) {}, remote::DownloadOptions());
            EXPECT_FALSE(got.inPlace());
            EXPECT_FALSE(got.transient);
            EXPECT_EQ(got.cause, refusal(proxy, c.methods, base + "/d/a.doc"));
        }
        EXPECT_GT(proxy.refusedCount(), 0);
    }
}

TEST_F(AuthFixture, WithoutAPasswordOnlyTheLogonAnswers)
{
    // No Kerberos ticket: Negotiate fails at once, without asking anybody.
    // A proxy that wants a password gets none: no Basic with an empty one.
    struct Case {
        std::vector<Method> offered;
        std::string methods;
        bool logonCould;  // a method the logon answers with is among them
    };
    const Case cases[] = {
        {{Method::Negotiate}, "Negotiate", true},
        {{Method::Basic}, "Basic", false},
        {{Method::NTLM, Method::Digest}, "NTLM, Digest", false},
    };
    for (const auto &c : cases) {
        AuthProxy proxy(c.offered, USER, PASSWORD);
        for (const auto &base : baseUrls()) {
            SCOPED_TRACE(c.methods + " " + base);
            remote::RequestOptions bounded;
            bounded.timeoutSeconds = 20;  // a hang shows as a time-out, not as the refusal
            std::string text;
            try {
                const auto r = remote::http_request(through(proxy.address()), base + "/d/", bounded);
                text = r.statusError().what();
            } catch (const remote::HttpError &e) {
                text = e.what();
            }
            EXPECT_EQ(text, logonRefusal(proxy, c.methods, c.logonCould, base + "/d/"));
        }
        if (remote::proxyauth::negotiateIgnoresPassword()) {
            EXPECT_EQ(proxy.refusedCount(), 0) << schemesSent(proxy);
        }
    }
}

TEST_F(AuthFixture, PooledClientsAuthenticateEachConnectionOnce)
{
    AuthProxy proxy({Method::NTLM}, USER, PASSWORD);
    const auto settings = through(withCredentials(proxy));
    // One request after another, each from a thread of its own.
    int listedCount = 0;
    for (int i = 0; i < 10; ++i)
        std::thread([&] { listedCount += listed(settings, plain.baseUrl()) == "a.doc;b.doc;"; }).join();
    EXPECT_EQ(listedCount, 10);
    EXPECT_EQ(proxy.connectionCount(), 1);
    EXPECT_EQ(proxy.handshakeCount(), 1);

    // Requests at the same time: a handshake for each connection, no more.
    plain.setLatencyMs(30);
    std::atomic<int> together{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 4; ++k)
                together += listed(settings, plain.baseUrl()) == "a.doc;b.doc;";
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(together, 24);
    EXPECT_EQ(proxy.handshakeCount(), proxy.connectionCount());
    EXPECT_LE(proxy.connectionCount(), 7);
    EXPECT_EQ(proxy.refusedCount(), 0);
}

TEST(ProxyAuthentication, OfferedMethodsAreReadFromEveryChallenge)
{
    const std::pair<remote::Headers, std::string> cases[] = {
        {{{"Proxy-Authenticate", "Negotiate"}, {"Proxy-Authenticate", "NTLM"}}, "Negotiate, NTLM"},
        {{{"proxy-authenticate", "Digest realm=\"a, b\", qop=\"auth,auth-int\", nonce=\"x\", Basic realm=\"c\""}},
         "Digest, Basic"},
        {{{"Proxy-Authenticate", "Negotiate YIIBhg=="}, {"Proxy-Authenticate", "negotiate"}}, "Negotiate"},
        {{{"Proxy-Authenticate", "Basic realm = \"x\""}, {"WWW-Authenticate", "Bearer"}}, "Basic"},
        {{{"Content-Type", "text/html"}}, ""},
    };
    for (const auto &[headers, methods] : cases)
        EXPECT_EQ(remote::offeredMethods(headers), methods);
    EXPECT_EQ(remote::proxyRefusalText("p:1", {}, "http://h/"),
              "The proxy p:1 asks for authentication (no method named) and did not accept this user: http://h/");
}
