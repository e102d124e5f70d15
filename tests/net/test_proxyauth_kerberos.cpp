// Negotiate end to end with a Kerberos realm of its own: the user's ticket
// answers the proxy, with no password anywhere in the proxy address.
#include "authproxy.h"
#include "kerberosrealm.h"
#include "listingserver.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "scopedenv.h"
#include "testcert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using testsupport::AuthProxy;

namespace {

std::string listed(const remote::ProxySettings &proxy, const std::string &baseUrl)
{
    try {
        const auto entries = remote::httpdir(proxy, std::string("/d/"), baseUrl);
        std::string names;
        for (const auto &e : entries.value())
            names += e.name + ";";
        return names;
    } catch (const std::exception &e) {
        return e.what();
    }
}

int countWith(const std::vector<AuthProxy::Request> &requests, int status, const std::string &scheme)
{
    int n = 0;
    for (const auto &r : requests)
        n += r.status == status && r.authorization.rfind(scheme, 0) == 0;
    return n;
}

} // namespace

TEST(KerberosProxy, TheLogonsTicketAnswersNegotiate)
{
    if (!AuthProxy::canAcceptKerberos())
        GTEST_SKIP() << "built without the Kerberos library's headers";
    testsupport::KerberosRealm realm("alice", "kerberos-pw");
    if (!realm.failure().empty())
        GTEST_SKIP() << "no Kerberos realm: " << realm.failure();

    const testsupport::TestPki pki = testsupport::makeTestPki();
    testsupport::ListingServer plain, secure(pki.server);
    for (auto *s : {&plain, &secure})
        s->addFile("/d/a.doc", "x");
    testsupport::ScopedEnv env;
    const std::string caFile = realm.keytab() + ".ca.pem";
    std::ofstream(caFile) << pki.caPem;
    env.set("SSL_CERT_FILE", caFile);

    AuthProxy proxy({AuthProxy::Method::Negotiate}, "alice", "");
    proxy.acceptKerberos(realm.keytab());
    // By this name the proxy's service principal is HTTP/localhost.
    const std::string address = "localhost:" + std::to_string(proxy.port());
    remote::ProxySettings settings;
    settings.setProxyConfiguration(address);

    // No ticket yet: refused, and said so.
    EXPECT_EQ(listed(settings, plain.baseUrl()),
              "The proxy " + address + " asks for authentication (Negotiate) and did not accept the logon: "
                  + plain.baseUrl() + "/d/");

    ASSERT_TRUE(realm.logOn());
    for (int i = 0; i < 5; ++i)
        std::thread([&] { EXPECT_EQ(listed(settings, plain.baseUrl()), "a.doc;"); }).join();
    EXPECT_EQ(listed(settings, secure.baseUrl()), "a.doc;");
    const auto principals = proxy.principals();
    ASSERT_FALSE(principals.empty());
    for (const auto &p : principals)
        EXPECT_EQ(p, std::string("alice@") + testsupport::KerberosRealm::REALM);
    const auto requests = proxy.requests();
    std::string seen;
    for (const auto &r : requests)
        seen += std::to_string(r.connection) + ":" + r.method + ":" + std::to_string(r.status) + ":"
                + r.authorization.substr(0, r.authorization.find(' ')) + " ";
    // Six requests on two connections (one of them a tunnel): one Kerberos
    // exchange for each connection, none for the requests that follow on it.
    EXPECT_EQ(proxy.connectionCount(), 2) << seen;
    EXPECT_EQ(countWith(requests, 200, "Negotiate"), 2) << seen;
    EXPECT_EQ(countWith(requests, 200, ""), 6) << seen;
    EXPECT_EQ(principals.size(), 2u) << seen;

    // The ticket gone, a proxy that has not seen this user refuses it.
    realm.logOff();
    AuthProxy other({AuthProxy::Method::Negotiate}, "alice", "");
    other.acceptKerberos(realm.keytab());
    const std::string otherAddress = "localhost:" + std::to_string(other.port());
    remote::ProxySettings otherSettings;
    otherSettings.setProxyConfiguration(otherAddress);
    EXPECT_EQ(listed(otherSettings, plain.baseUrl()),
              "The proxy " + otherAddress + " asks for authentication (Negotiate) and did not accept the logon: "
                  + plain.baseUrl() + "/d/");
}
