#pragma once
// A throw-away Kerberos realm on 127.0.0.1: a KDC of its own with its
// database in a temporary folder, one user and the service principals of a
// proxy on this machine (HTTP/localhost, HTTP/127.0.0.1) in a keytab. The
// environment points the Kerberos library at it while the realm lives.
#include "scopedenv.h"

#include <string>

namespace testsupport {

class KerberosRealm {
public:
    static constexpr const char *REALM = "KESTRUNE.TEST";

    KerberosRealm(const std::string &user, const std::string &password);
    ~KerberosRealm();
    KerberosRealm(const KerberosRealm &) = delete;
    KerberosRealm &operator=(const KerberosRealm &) = delete;

    // Empty when the realm runs; else why not (the programs are missing).
    const std::string &failure() const { return m_failure; }
    // The keytab that holds the proxy's keys.
    std::string keytab() const;
    // Gets the user's ticket into the realm's credential cache (kinit);
    // false when the KDC refused.
    bool logOn();
    // Removes the ticket (kdestroy).
    void logOff();

private:
    bool run(const std::string &command, const std::string &input = {});

    std::string m_dir;  // removed with everything in it at the end
    ScopedEnv m_env;
    std::string m_user;
    std::string m_password;
    std::string m_failure;
    int m_kdc = -1;  // the KDC's process id
};

} // namespace testsupport
