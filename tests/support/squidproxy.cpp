#include "squidproxy.h"

#include "loopback.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

const char *const SQUID = "/usr/sbin/squid";
const char *const BASIC_HELPER = "/usr/lib/squid/basic_ncsa_auth";
const char *const DIGEST_HELPER = "/usr/lib/squid/digest_file_auth";

using Clock = std::chrono::steady_clock;
// squid is up in about a second; a loaded machine gets more.
constexpr auto START_DEADLINE = std::chrono::seconds(30);
constexpr auto LOG_DEADLINE = std::chrono::seconds(10);
constexpr auto POLL_STEP = std::chrono::milliseconds(20);

bool executable(const char *path)
{
    return ::access(path, X_OK) == 0;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("SquidProxy: can not write " + path);
}

std::string basicLine(const std::string &user, const std::string &password)
{
    crypt_data data{};
    const char *hash = crypt_r(password.c_str(), "$6$kestrunesalt$", &data);
    if (!hash || hash[0] == '*')
        throw std::runtime_error("SquidProxy: crypt() can not hash a password");
    return user + ":" + hash + "\n";
}

} // namespace

bool SquidProxy::available()
{
    return executable(SQUID) && executable(BASIC_HELPER) && executable(DIGEST_HELPER);
}

SquidProxy::SquidProxy(Config config) : m_config(std::move(config))
{
    char pattern[] = "/tmp/kestrune-squid-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("SquidProxy: no temporary folder");
    m_dir = pattern;
    // Started as root, squid works as the user "proxy", which writes its
    // logs here.
    ::chmod(m_dir.c_str(), 0777);
    for (int tries = 0; tries < 3; ++tries)
        if (start())
            return;
    const std::string log = cacheLog();
    stop();
    throw std::runtime_error("SquidProxy: squid did not start:\n" + log);
}

SquidProxy::~SquidProxy()
{
    stop();
    for (const char *name : {"squid.conf", "squid.pid", "cache.log", "access.log", "passwd", "out.txt"})
        ::unlink((m_dir + "/" + name).c_str());
    ::rmdir(m_dir.c_str());
}

bool SquidProxy::start()
{
    m_port = testsupport::freeLoopbackPort();
    std::ostringstream conf;
    conf << "http_port 127.0.0.1:" << m_port << "\n"
         << "pid_filename " << m_dir << "/squid.pid\n"
         << "cache_log " << m_dir << "/cache.log\n"
         << "access_log stdio:" << m_dir << "/access.log\n"
         << "coredump_dir " << m_dir << "\n"
         << "cache deny all\n"
         << "cache_mem 4 MB\n"
         << "shutdown_lifetime 0 seconds\n"
         << "pinger_enable off\n"
         << "netdb_filename none\n"
         << "visible_hostname kestrune-test\n"
         << "max_filedescriptors 1024\n";
    const std::string passwd = m_dir + "/passwd";
    if (m_config.auth == Auth::Basic) {
        writeFile(passwd, basicLine(m_config.user, m_config.password));
        conf << "auth_param basic program " << BASIC_HELPER << " " << passwd << "\n"
             << "auth_param basic realm kestrune\n"
             << "auth_param basic children 3\n";
    } else if (m_config.auth == Auth::Digest) {
        writeFile(passwd, m_config.user + ":" + m_config.password + "\n");
        // Set high, every 407 left is one that a client could have saved.
        conf << "auth_param digest program " << DIGEST_HELPER << " " << passwd << "\n"
             << "auth_param digest realm kestrune\n"
             << "auth_param digest children 3\n"
             << "auth_param digest nonce_max_count " << m_config.digestNonceMaxCount << "\n";
    }
    ::chmod(passwd.c_str(), 0644);
    conf << "acl CONNECT method CONNECT\n";
    if (m_config.denyConnect)
        conf << "http_access deny CONNECT\n";
    if (!m_config.deniedPathPrefix.empty())
        conf << "acl refusedpath urlpath_regex ^" << m_config.deniedPathPrefix << "\n"
             << "http_access deny refusedpath\n";
    if (m_config.auth != Auth::Open)
        conf << "acl signedin proxy_auth REQUIRED\n"
             << "http_access allow signedin\n"
             << "http_access deny all\n";
    else
        conf << "http_access allow all\n";
    const std::string confPath = m_dir + "/squid.conf";
    writeFile(confPath, conf.str());
    ::unlink((m_dir + "/cache.log").c_str());

    const std::string out = m_dir + "/out.txt";
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("SquidProxy: fork failed");
    if (m_pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execl(SQUID, SQUID, "-N", "-f", confPath.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    const auto deadline = Clock::now() + START_DEADLINE;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;  // ended: the port was taken meanwhile, or worse (cache.log says)
        }
        if (testsupport::acceptsConnections(m_port))
            return true;
        std::this_thread::sleep_for(POLL_STEP);
    }
    stop();
    return false;
}

void SquidProxy::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
    m_pid = -1;
}

std::string SquidProxy::address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string SquidProxy::url(bool withCredentials) const
{
    if (!withCredentials || m_config.auth == Auth::Open)
        return "http://" + address();
    return "http://" + m_config.user + ":" + m_config.password + "@" + address();
}

std::vector<SquidProxy::Entry> SquidProxy::log() const
{
    std::vector<Entry> entries;
    std::istringstream in(readFile(m_dir + "/access.log"));
    std::string line;
    while (std::getline(in, line)) {
        // time elapsed client code/status bytes method target user hierarchy type
        std::istringstream fields(line);
        std::string time, elapsed, client, codeStatus, bytes;
        Entry e;
        if (!(fields >> time >> elapsed >> client >> codeStatus >> bytes >> e.method >> e.target))
            continue;
        const auto slash = codeStatus.find('/');
        e.code = codeStatus.substr(0, slash);
        e.status = slash == std::string::npos ? 0 : std::atoi(codeStatus.c_str() + slash + 1);
        // The connections that asked whether squid was up carried no request.
        if (e.method != "-")
            entries.push_back(e);
    }
    return entries;
}

int SquidProxy::countStatus(int status, std::size_t atLeast) const
{
    const auto deadline = Clock::now() + LOG_DEADLINE;
    std::vector<Entry> entries = log();
    while (entries.size() < atLeast && Clock::now() < deadline) {
        std::this_thread::sleep_for(POLL_STEP);
        entries = log();
    }
    int n = 0;
    for (const auto &e : entries)
        n += e.status == status;
    return n;
}

std::string SquidProxy::cacheLog() const
{
    return readFile(m_dir + "/cache.log") + readFile(m_dir + "/out.txt");
}

SilentPort::SilentPort()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // A queue of length 0 holds one connection that is never accepted; once
    // it is there, Linux drops every further SYN.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::listen(m_listen, 0) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &length) != 0)
        throw std::runtime_error("SilentPort: no loopback port");
    m_port = ntohs(a.sin_port);
    // Fill the queue: connect until an attempt stays unanswered.
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        m_fillers.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            continue;
        if (errno != EINPROGRESS)
            throw std::runtime_error("SilentPort: can not fill the queue");
        pollfd p{fd, POLLOUT, 0};
        // An attempt that the kernel takes is answered at once on loopback;
        // one that is dropped is retried only after a second.
        if (::poll(&p, 1, 500) == 0)
            return;
    }
    throw std::runtime_error("SilentPort: the queue does not fill");
}

SilentPort::~SilentPort()
{
    for (const int fd : m_fillers)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
}

std::string SilentPort::address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

} // namespace testsupport
