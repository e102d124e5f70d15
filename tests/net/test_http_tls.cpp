// HTTPS against a server whose certificate comes from a private authority:
// untrusted by default, trusted once the environment names the authority.
#include "listingserver.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "scopedenv.h"
#include "testcert.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

namespace {

std::string listingOrFailure(const std::string &baseUrl)
{
    try {
        const auto entries = remote::httpdir(remote::ProxySettings(), std::string("/"), baseUrl);
        return entries && entries->size() == 1 ? (*entries)[0].name : "(wrong listing)";
    } catch (const std::exception &e) {
        return e.what();
    }
}

} // namespace

TEST(PrivateAuthority, TrustedOnlyWhenNamed)
{
    const testsupport::TestPki pki = testsupport::makeTestPki();
    testsupport::ListingServer server(pki.server);
    server.addFile("/a.doc", "x");
    ASSERT_EQ(server.baseUrl().rfind("https://", 0), 0u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string caFile = dir.filePath("company-ca.pem").toStdString();
    std::ofstream(caFile) << pki.caPem;
    QDir(dir.path()).mkdir("certs");
    const std::string certs = dir.filePath("certs").toStdString();
    std::ofstream(certs + "/" + pki.caSubjectHash + ".0") << pki.caPem;

    testsupport::ScopedEnv env;
    for (const char *name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE", "SSL_CERT_DIR"})
        env.set(name, "");

    const std::string untrusted = listingOrFailure(server.baseUrl());
    EXPECT_EQ(untrusted.rfind("the server's certificate is not trusted (", 0), 0u) << untrusted;
    EXPECT_NE(untrusted.find(server.baseUrl() + "/"), std::string::npos) << untrusted;

    const std::pair<const char *, std::string> ways[] = {
        {"CURL_CA_BUNDLE", caFile},
        {"SSL_CERT_FILE", caFile},
        {"SSL_CERT_DIR", "/nonexistent:" + certs},
    };
    for (const auto &[name, value] : ways) {
        env.set(name, value);
        EXPECT_EQ(listingOrFailure(server.baseUrl()), "a.doc") << name;
        env.set(name, "");
    }
    // A file that holds no certificate trusts nothing more (a server of its
    // own: a connection verified before may be kept and reused).
    testsupport::ListingServer other(pki.server);
    env.set("SSL_CERT_FILE", dir.filePath("missing.pem").toStdString());
    EXPECT_EQ(listingOrFailure(other.baseUrl()).rfind("the server's certificate is not trusted", 0), 0u);
}
