#include "authproxy.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

#ifdef KESTRUNE_TEST_KERBEROS
#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Bytes = std::string;  // raw bytes

const char REALM[] = "kestrune";

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string base64(const Bytes &in)
{
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(in.data()), int(in.size()));
    out.resize(size_t(n));
    return out;
}

Bytes unbase64(const std::string &in)
{
    if (in.empty() || in.size() % 4 != 0)
        return {};
    Bytes out(in.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(in.data()), int(in.size()));
    if (n < 0)
        return {};
    const size_t padding = size_t(std::count(in.end() - 2, in.end(), '='));
    out.resize(size_t(n) - padding);
    return out;
}

std::string hex(const Bytes &b)
{
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
    return out;
}

Bytes digestOf(const EVP_MD *md, const Bytes &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out, &n, md, nullptr);
    return Bytes(reinterpret_cast<char *>(out), n);
}

std::string md5hex(const std::string &s)
{
    return hex(digestOf(EVP_md5(), s));
}

Bytes hmacMd5(const Bytes &key, const Bytes &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_md5(), key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(data.data()), data.size(),
         out, &n);
    return Bytes(reinterpret_cast<char *>(out), n);
}

// MD4 and DES live in OpenSSL's legacy provider, loaded into a context of
// its own so that nothing else in the process sees a changed set of providers.
OSSL_LIB_CTX *legacy()
{
    static OSSL_LIB_CTX *ctx = [] {
        OSSL_LIB_CTX *c = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(c, "legacy");
        OSSL_PROVIDER_load(c, "default");
        return c;
    }();
    return ctx;
}

Bytes md4(const Bytes &data)
{
    EVP_MD *md = EVP_MD_fetch(legacy(), "MD4", nullptr);
    if (!md)
        return {};
    const Bytes out = digestOf(md, data);
    EVP_MD_free(md);
    return out;
}

// One DES block under a key of 7 bytes (spread over 8 with parity bits).
Bytes des(const Bytes &key7, const Bytes &block)
{
    const auto b = [&key7](int i) { return uint8_t(key7[size_t(i)]); };
    const unsigned char key[8] = {
        b(0), uint8_t(b(0) << 7 | b(1) >> 1), uint8_t(b(1) << 6 | b(2) >> 2), uint8_t(b(2) << 5 | b(3) >> 3),
        uint8_t(b(3) << 4 | b(4) >> 4), uint8_t(b(4) << 3 | b(5) >> 5), uint8_t(b(5) << 2 | b(6) >> 6),
        uint8_t(b(6) << 1)};
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(legacy(), "DES-ECB", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    unsigned char out[16];
    int n = 0;
    const bool ok = cipher && EVP_EncryptInit_ex2(ctx, cipher, key, nullptr, nullptr)
        && EVP_CIPHER_CTX_set_padding(ctx, 0)
        && EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char *>(block.data()), 8);
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return ok && n == 8 ? Bytes(reinterpret_cast<char *>(out), 8) : Bytes();
}

Bytes utf16le(const std::string &ascii)
{
    Bytes out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string le16(unsigned v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string le32(unsigned v) { return le16(v & 0xffff) + le16(v >> 16); }
unsigned readLe16(const Bytes &b, size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; }
unsigned readLe32(const Bytes &b, size_t at) { return readLe16(b, at) | readLe16(b, at + 2) << 16; }

// A field of an NTLM message: length and offset at `at`.
bool ntlmField(const Bytes &msg, size_t at, Bytes &out)
{
    if (msg.size() < at + 8)
        return false;
    const size_t len = readLe16(msg, at);
    const size_t offset = readLe32(msg, at + 4);
    if (offset > msg.size() || len > msg.size() - offset)
        return false;
    out = msg.substr(offset, len);
    return true;
}

Bytes randomBytes(size_t n)
{
    Bytes b(n, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(b.data()), int(n));
    return b;
}

// The challenge message: the server's nonce and the target information that
// makes the client answer with NTLMv2.
Bytes ntlmChallenge(const Bytes &nonce)
{
    const Bytes name = utf16le("KESTRUNE");
    const Bytes info = le16(2) + le16(unsigned(name.size())) + name + le16(0) + le16(0);
    const unsigned flags = 0x00000001 | 0x00000004 | 0x00000200 | 0x00008000 | 0x00010000 | 0x00800000;
    Bytes m = std::string("NTLMSSP\0", 8) + le32(2);
    m += le16(unsigned(name.size())) + le16(unsigned(name.size())) + le32(48);
    m += le32(flags) + nonce + Bytes(8, '\0');
    m += le16(unsigned(info.size())) + le16(unsigned(info.size())) + le32(48 + unsigned(name.size()));
    return m + name + info;
}

// "key=value, key="quoted, value"" as a map with lower-case keys.
std::map<std::string, std::string> authParams(const std::string &s)
{
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ',' || std::isspace(static_cast<unsigned char>(s[i]))))
            ++i;
        const size_t eq = s.find('=', i);
        if (eq == std::string::npos)
            break;
        const std::string key = lower(trim(s.substr(i, eq - i)));
        i = eq + 1;
        while (i < s.size() && s[i] == ' ')
            ++i;
        std::string value;
        if (i < s.size() && s[i] == '"') {
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size())
                    ++i;
                value += s[i];
            }
            ++i;
        } else {
            const size_t end = std::min(s.find(',', i), s.size());
            value = trim(s.substr(i, end - i));
            i = end;
        }
        out[key] = value;
    }
    return out;
}

bool sendAll(int fd, const std::string &data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// Reads up to the end of a request head; what came after it stays in `buffer`.
bool readHead(int fd, std::string &buffer, std::string &head)
{
    for (;;) {
        const auto end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = buffer.substr(0, end);
            buffer.erase(0, end + 4);
            return true;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
}

std::string response(int status, const std::string &reason, const std::vector<std::string> &fields,
                     const std::string &body)
{
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto &f : fields)
        r += f + "\r\n";
    return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies bytes both ways until one side closes.
void relay(int a, int b)
{
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buf[16384];
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
            if (n <= 0 || !sendAll(fds[1 - i].fd, std::string(buf, size_t(n))))
                return;
        }
    }
}

// "127.0.0.1:PORT" or "localhost:PORT": the port; 0 for any other host, so
// that the proxy never reaches beyond this machine.
int loopbackPort(const std::string &hostPort)
{
    const auto colon = hostPort.rfind(':');
    if (colon == std::string::npos)
        return 0;
    const std::string host = hostPort.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost")
        return 0;
    return std::atoi(hostPort.c_str() + colon + 1);
}

} // namespace

struct AuthProxy::Connection {
    bool authenticated = false;  // by a connection-based method
    bool negotiateSeen = false;
    Bytes ntlmNonce;             // set while an NTLM handshake is under way
};

AuthProxy::AuthProxy(std::vector<Method> methods, std::string user, std::string password)
    : m_methods(std::move(methods)), m_user(std::move(user)), m_password(std::move(password))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    ::listen(m_listen, 64);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

AuthProxy::~AuthProxy()
{
    m_stopping = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listen);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        for (int fd : m_openSockets)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto &t : m_workers)
        t.join();
    for (int fd : m_openSockets)
        ::close(fd);
}

std::string AuthProxy::address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void AuthProxy::refuseTargetsWith(const std::string &part)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_refusedParts.push_back(part);
}

bool AuthProxy::canAcceptKerberos()
{
#ifdef KESTRUNE_TEST_KERBEROS
    return true;
#else
    return false;
#endif
}

void AuthProxy::acceptKerberos(const std::string &keytab)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_keytab = keytab;
}

std::vector<std::string> AuthProxy::principals() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_principals;
}

bool AuthProxy::checkNegotiate(Connection &c, const std::string &token)
{
    std::string keytab;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        keytab = m_keytab;
    }
#ifdef KESTRUNE_TEST_KERBEROS
    if (keytab.empty())
        return false;
    OM_uint32 minor = 0;
    gss_key_value_element_desc element{"keytab", keytab.c_str()};
    gss_key_value_set_desc store{1, &element};
    gss_cred_id_t cred = GSS_C_NO_CREDENTIAL;
    if (gss_acquire_cred_from(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, GSS_C_NO_OID_SET, GSS_C_ACCEPT, &store, &cred,
                              nullptr, nullptr)
        != GSS_S_COMPLETE)
        return false;
    Bytes in = unbase64(token);
    gss_buffer_desc input{in.size(), in.data()};
    gss_buffer_desc output{0, nullptr};
    gss_ctx_id_t ctx = GSS_C_NO_CONTEXT;
    gss_name_t client = GSS_C_NO_NAME;
    const OM_uint32 major = gss_accept_sec_context(&minor, &ctx, cred, &input, GSS_C_NO_CHANNEL_BINDINGS, &client,
                                                   nullptr, &output, nullptr, nullptr, nullptr);
    std::string who;
    if (major == GSS_S_COMPLETE) {
        gss_buffer_desc name{0, nullptr};
        if (gss_display_name(&minor, client, &name, nullptr) == GSS_S_COMPLETE)
            who.assign(static_cast<const char *>(name.value), name.length);
        gss_release_buffer(&minor, &name);
    }
    gss_release_buffer(&minor, &output);
    gss_release_name(&minor, &client);
    gss_delete_sec_context(&minor, &ctx, GSS_C_NO_BUFFER);
    gss_release_cred(&minor, &cred);
    if (who.rfind(m_user + "@", 0) != 0)
        return false;
    std::lock_guard<std::mutex> g(m_mutex);
    m_principals.push_back(who);
    c.authenticated = true;
    return true;
#else
    (void)c;
    (void)token;
    return false;
#endif
}

std::vector<AuthProxy::Request> AuthProxy::requests() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_requests;
}

void AuthProxy::acceptLoop()
{
    for (;;) {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0 || m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        std::lock_guard<std::mutex> g(m_mutex);
        m_openSockets.push_back(fd);
        m_workers.emplace_back([this, fd, number = ++m_connections] { serve(fd, number); });
    }
}

std::string AuthProxy::challenges()
{
    std::string out;
    for (Method m : m_methods) {
        std::string c;
        switch (m) {
        case Method::Basic: c = std::string("Basic realm=\"") + REALM + "\""; break;
        case Method::Digest: {
            const std::string nonce = hex(randomBytes(16));
            std::lock_guard<std::mutex> g(m_mutex);
            m_nonces.push_back(nonce);
            c = std::string("Digest realm=\"") + REALM + "\", qop=\"auth\", nonce=\"" + nonce + "\", algorithm=MD5";
            break;
        }
        case Method::NTLM: c = "NTLM"; break;
        case Method::Negotiate: c = "Negotiate"; break;
        }
        out += (out.empty() ? "" : "\n") + c;
    }
    return out;
}

bool AuthProxy::checkDigest(const std::string &method, const std::string &fields)
{
    auto p = authParams(fields);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (std::find(m_nonces.begin(), m_nonces.end(), p["nonce"]) == m_nonces.end())
            return false;
    }
    if (p["username"] != m_user || p["realm"] != REALM)
        return false;
    const std::string ha1 = md5hex(m_user + ":" + REALM + ":" + m_password);
    const std::string ha2 = md5hex(method + ":" + p["uri"]);
    const std::string want = p.count("qop")
        ? md5hex(ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":" + p["qop"] + ":" + ha2)
        : md5hex(ha1 + ":" + p["nonce"] + ":" + ha2);
    return lower(p["response"]) == want;
}

bool AuthProxy::checkNtlm(Connection &c, const std::string &token, std::string &challenge)
{
    const Bytes msg = unbase64(token);
    if (msg.size() < 12 || msg.compare(0, 8, std::string("NTLMSSP\0", 8)) != 0)
        return false;
    const unsigned type = readLe32(msg, 8);
    if (type == 1) {
        ++m_handshakes;
        c.ntlmNonce = randomBytes(8);
        challenge = "NTLM " + base64(ntlmChallenge(c.ntlmNonce));
        return false;
    }
    Bytes nt, domain, user;
    if (type != 3 || c.ntlmNonce.empty() || !ntlmField(msg, 20, nt) || !ntlmField(msg, 28, domain)
        || !ntlmField(msg, 36, user) || nt.size() < 24)
        return false;
    const Bytes nonce = c.ntlmNonce;
    c.ntlmNonce.clear();
    if (upper(user) != utf16le(upper(m_user)))
        return false;
    const Bytes hash = md4(utf16le(m_password));
    if (hash.size() != 16)
        return false;
    bool proven = false;
    if (nt.size() > 24) {
        // NTLMv2: an HMAC over the nonce and the client's blob, keyed by the
        // password's hash and the upper-case user name.
        const Bytes v2hash = hmacMd5(hash, utf16le(upper(m_user)) + domain);
        proven = hmacMd5(v2hash, nonce + nt.substr(16)) == nt.substr(0, 16);
    } else {
        // NTLMv1: the nonce under three DES keys cut from the password's hash.
        const Bytes key = hash + Bytes(5, '\0');
        proven = des(key.substr(0, 7), nonce) + des(key.substr(7, 7), nonce) + des(key.substr(14, 7), nonce) == nt;
    }
    if (proven)
        c.authenticated = true;
    return proven;
}

bool AuthProxy::authorised(Connection &c, const std::string &method, const std::string &authorization,
                           std::string &challenge)
{
    if (m_methods.empty())
        return true;  // a proxy that asks nobody
    if (authorization.empty()) {
        if (c.authenticated)
            return true;
        challenge = challenges();
        return false;
    }
    const auto sp = authorization.find(' ');
    const std::string scheme = lower(authorization.substr(0, sp));
    const std::string token = sp == std::string::npos ? std::string() : trim(authorization.substr(sp + 1));
    const auto offers = [this](Method m) { return std::find(m_methods.begin(), m_methods.end(), m) != m_methods.end(); };
    bool ok = false;
    if (scheme == "basic" && offers(Method::Basic)) {
        ok = token == base64(m_user + ":" + m_password);
    } else if (scheme == "digest" && offers(Method::Digest)) {
        ok = checkDigest(method, token);
    } else if (scheme == "ntlm" && offers(Method::NTLM)) {
        ok = checkNtlm(c, token, challenge);
        if (!ok && !challenge.empty())
            return false;  // the handshake goes on
    } else if (scheme == "negotiate" && offers(Method::Negotiate)) {
        if (!c.negotiateSeen)
            ++m_handshakes;
        c.negotiateSeen = true;
        ok = checkNegotiate(c, token);
    }
    if (!ok) {
        ++m_refused;
        challenge = challenges();
    }
    return ok;
}

void AuthProxy::serve(int fd, int number)
{
    Connection c;
    std::string buffer, head;
    while (!m_stopping && readHead(fd, buffer, head)) {
        std::vector<std::string> lines;
        for (size_t start = 0; start <= head.size();) {
            const size_t end = std::min(head.find("\r\n", start), head.size());
            lines.push_back(head.substr(start, end - start));
            start = end + 2;
        }
        Request r;
        r.connection = number;
        std::istringstream first(lines.front());
        first >> r.method >> r.target;
        for (size_t i = 1; i < lines.size(); ++i) {
            const auto colon = lines[i].find(':');
            if (colon != std::string::npos && lower(lines[i].substr(0, colon)) == "proxy-authorization")
                r.authorization = trim(lines[i].substr(colon + 1));
        }
        std::string challenge;
        bool ok = authorised(c, r.method, r.authorization, challenge);
        if (ok) {
            std::lock_guard<std::mutex> g(m_mutex);
            for (const auto &part : m_refusedParts)
                ok = ok && r.target.find(part) == std::string::npos;
        }
        if (!ok && challenge.empty())
            challenge = challenges();
        r.status = ok ? 200 : 407;
        std::string reply;
        int upstream = -1;
        if (!ok) {
            std::vector<std::string> fields;
            for (size_t start = 0; start <= challenge.size();) {
                const size_t end = std::min(challenge.find('\n', start), challenge.size());
                fields.push_back("Proxy-Authenticate: " + challenge.substr(start, end - start));
                start = end + 1;
            }
            fields.push_back("Content-Type: text/html");
            reply = response(407, "Proxy Authentication Required", fields,
                             "<html><body>Proxy authentication required</body></html>");
        } else if (r.method == "CONNECT") {
            const int port = loopbackPort(r.target);
            upstream = port ? connectLoopback(port) : -1;
            r.status = upstream >= 0 ? 200 : 502;
            reply = upstream >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                  : response(502, "Bad Gateway", {}, "");
        } else {
            // Absolute form: http://host:port/path
            const auto hostStart = r.target.find("://");
            const auto pathStart = hostStart == std::string::npos ? hostStart : r.target.find('/', hostStart + 3);
            const int port = hostStart == std::string::npos
                ? 0 : loopbackPort(r.target.substr(hostStart + 3, pathStart - hostStart - 3));
            std::unique_ptr<httplib::Response> got;
            if (port) {
                httplib::Client cli("127.0.0.1", port);
                if (auto res = cli.Get(pathStart == std::string::npos ? "/" : r.target.substr(pathStart)))
                    got = std::make_unique<httplib::Response>(res.value());
            }
            if (got) {
                r.status = got->status;
                std::vector<std::string> fields;
                for (const char *name : {"Content-Type", "Last-Modified"})
                    if (got->has_header(name))
                        fields.push_back(std::string(name) + ": " + got->get_header_value(name));
                reply = response(got->status, got->reason.empty() ? "Status" : got->reason, fields, got->body);
            } else {
                r.status = 502;
                reply = response(502, "Bad Gateway", {}, "");
            }
        }
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_requests.push_back(r);
            if (upstream >= 0)
                m_openSockets.push_back(upstream);
        }
        if (!sendAll(fd, reply))
            break;
        if (upstream >= 0) {
            relay(fd, upstream);
            ::shutdown(upstream, SHUT_RDWR);
            break;
        }
    }
    // The sockets are closed when the proxy goes, so that no descriptor is
    // reused while the destructor may still shut it down.
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace testsupport
