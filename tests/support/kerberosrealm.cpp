/*
 * Builds a Kerberos realm in a fresh temporary folder: it writes two configuration files, runs the
 * administration programs to fill the database and keytab, and starts a KDC on a free loopback
 * port. Construction stops at the first step that fails and leaves the reason in m_failure, which
 * logOn() checks before it runs kinit. The programs find the realm only through the variables in
 * m_env, so these are set before the first command. The destructor ends the KDC before it removes
 * the folder.
 */
#include "kerberosrealm.h"

#include "loopback.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The administration programs live in sbin, which a user's PATH may lack.
std::string program(const std::string &name)
{
    for (const char *dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/", "/usr/local/sbin/", "/usr/local/bin/"})
        if (::access((dir + name).c_str(), X_OK) == 0)
            return dir + name;
    // An empty result means that no folder holds an executable of that name; the constructor takes
    // it as missing.
    return {};
}

} // namespace

KerberosRealm::KerberosRealm(const std::string &user, const std::string &password)
    : m_user(user), m_password(password)
{
    // Gathers the absent programs into one text, such as "missing: kinit, kdestroy", instead of
    // stopping at the first.
    for (const char *name : {"kdb5_util", "kadmin.local", "krb5kdc", "kinit", "kdestroy"})
        if (program(name).empty())
            m_failure += std::string(m_failure.empty() ? "missing: " : ", ") + name;
    if (!m_failure.empty())
        return;
    char folder[] = "/tmp/kestrune-realm.XXXXXX";
    if (!::mkdtemp(folder)) {
        m_failure = "no temporary folder";
        return;
    }
    // Set only once mkdtemp has succeeded, so the destructor has nothing to remove after an
    // earlier return.
    m_dir = folder;
    const int port = testsupport::freeLoopbackPort();
    const std::string kdc = "127.0.0.1:" + std::to_string(port);
    // No lookups in DNS, no reverse names: everything is said here.
    std::ofstream(m_dir + "/krb5.conf")
        << "[libdefaults]\n default_realm = " << REALM
        << "\n dns_lookup_realm = false\n dns_lookup_kdc = false\n rdns = false\n"
           " dns_canonicalize_hostname = false\n udp_preference_limit = 1\n"
        << "[realms]\n " << REALM << " = {\n  kdc = " << kdc << "\n }\n"
        << "[domain_realm]\n localhost = " << REALM << "\n 127.0.0.1 = " << REALM << "\n";
    std::ofstream(m_dir + "/kdc.conf")
        << "[kdcdefaults]\n kdc_listen = " << kdc << "\n kdc_tcp_listen = " << kdc << "\n"
        << "[realms]\n " << REALM << " = {\n  database_name = " << m_dir << "/principal\n  key_stash_file = "
        << m_dir << "/stash\n  acl_file = " << m_dir << "/kadm5.acl\n }\n"
        << "[logging]\n kdc = FILE:" << m_dir << "/kdc.log\n";
    m_env.set("KRB5_CONFIG", m_dir + "/krb5.conf");
    m_env.set("KRB5_KDC_PROFILE", m_dir + "/kdc.conf");
    m_env.set("KRB5CCNAME", "FILE:" + m_dir + "/ccache");
    m_env.set("KRB5_KTNAME", "FILE:" + keytab());
    m_env.set("KRB5RCACHETYPE", "none");  // no replay cache written outside the folder

    const std::string admin = program("kadmin.local") + " -r " + REALM + " -q ";
    // The order matters: the database comes first, then the principals, and ktadd last, since it
    // exports keys of principals that must exist. The -s option stashes the master key, so that
    // the KDC can start without asking for it.
    if (!run(program("kdb5_util") + " create -s -r " + REALM + " -P throwaway-master")
        || !run(admin + "'addprinc -pw " + m_password + " " + m_user + "'")
        || !run(admin + "'addprinc -randkey HTTP/localhost'") || !run(admin + "'addprinc -randkey HTTP/127.0.0.1'")
        || !run(admin + "'ktadd -k " + keytab() + " HTTP/localhost HTTP/127.0.0.1'")) {
        m_failure = "the realm's database could not be made";
        return;
    }

    const std::string kdcProgram = program("krb5kdc");
    // With -n the KDC stays in the foreground, so the spawned pid is the KDC itself and the
    // destructor can signal it and wait for it.
    char *const argv[] = {const_cast<char *>(kdcProgram.c_str()), const_cast<char *>("-n"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, kdcProgram.c_str(), &actions, nullptr, argv, environ) == 0)
        m_kdc = pid;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_kdc > 0 && !testsupport::acceptsConnections(port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_kdc <= 0 || !testsupport::acceptsConnections(port))
        m_failure = "the KDC did not start";
}

KerberosRealm::~KerberosRealm()
{
    // Waiting after the signal reaps the child and ensures that it no longer writes to the folder
    // removed below.
    if (m_kdc > 0) {
        ::kill(m_kdc, SIGTERM);
        ::waitpid(m_kdc, nullptr, 0);
    }
    if (!m_dir.empty()) {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

std::string KerberosRealm::keytab() const
{
    return m_dir + "/proxy.keytab";
}

bool KerberosRealm::run(const std::string &command, const std::string &input)
{
    // The pipe is the command's standard input, through which logOn() passes the password; the
    // output is discarded.
    FILE *p = ::popen((command + " >/dev/null 2>&1").c_str(), "w");
    if (!p)
        return false;
    if (!input.empty())
        std::fputs(input.c_str(), p);
    const int status = ::pclose(p);
    // A command ended by a signal counts as failed, as does any exit code other than 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool KerberosRealm::logOn()
{
    return m_failure.empty() && run(program("kinit") + " " + m_user, m_password + "\n");
}

void KerberosRealm::logOff()
{
    run(program("kdestroy"));
}

} // namespace testsupport
