#pragma once
// Certificates made on the spot for TLS tests: a private certificate
// authority and a server certificate for 127.0.0.1 signed by it.
#include "listingserver.h"

#include <string>

namespace testsupport {

struct TestPki {
    std::string caPem;     // the authority's certificate, to be trusted
    TlsIdentity server;    // for 127.0.0.1 and localhost, signed by the authority
    std::string caSubjectHash;  // OpenSSL's hash name for a certificate folder ("%08lx")
};

TestPki makeTestPki();

} // namespace testsupport
