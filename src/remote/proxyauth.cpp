#include "remote/proxyauth.h"
#include "remote/textutil.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <vector>

namespace remote {

namespace {

struct Features {
    bool negotiate = false;  // SPNEGO through GSS-API or SSPI
    bool sspi = false;       // Windows: the logon's credentials for Negotiate and NTLM
    bool ntlm = false;
};

Features features()
{
    Features f;
    if (const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW)) {
        f.negotiate = info->features & CURL_VERSION_SPNEGO;
        f.sspi = info->features & CURL_VERSION_SSPI;
        f.ntlm = info->features & CURL_VERSION_NTLM;
    }
    return f;
}

bool tokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
}

// The scheme names in one Proxy-Authenticate value. Challenges and their
// parameters are all separated by commas; a scheme is a token that is not
// followed by "=" (a parameter's name is).
std::vector<std::string> schemesIn(const std::string &value)
{
    std::vector<std::string> out;
    std::string piece;
    bool quoted = false;
    const auto take = [&out](const std::string &p) {
        const std::string s = trim(p);
        size_t n = 0;
        while (n < s.size() && tokenChar(s[n]))
            ++n;
        if (n == 0)
            return;
        const auto next = s.find_first_not_of(" \t", n);
        if (next == std::string::npos || (n < s.size() && s[n] != '=' && s[next] != '='))
            out.push_back(s.substr(0, n));
    };
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\' && i + 1 < value.size()) {
            piece += value[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            take(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    take(piece);
    return out;
}

std::vector<std::string> offered(const Headers &headers)
{
    std::vector<std::string> names;
    for (const auto &[name, value] : headers) {
        if (lower(name) != "proxy-authenticate")
            continue;
        for (const auto &scheme : schemesIn(value)) {
            bool seen = false;
            for (const auto &n : names)
                seen = seen || lower(n) == lower(scheme);
            if (!seen)
                names.push_back(scheme);
        }
    }
    return names;
}

} // namespace

std::string proxyAuthenticationLine()
{
    const Features f = features();
    std::string methods = f.negotiate ? "Negotiate, " : "";
    methods += f.ntlm ? "NTLM, " : "";
    methods += "Digest, Basic";
    std::string logon;
    if (f.sspi)
        logon = "the Windows logon through SSPI for " + std::string(f.ntlm ? "Negotiate and NTLM" : "Negotiate");
    else if (f.negotiate)
        logon = "the logon's Kerberos ticket through GSS-API for Negotiate";
    else
        logon = "only a user name and password in the proxy address";
    return "Proxy authentication: " + methods + " (" + logon + ")";
}

std::string offeredMethods(const Headers &headers)
{
    std::string out;
    for (const auto &n : offered(headers))
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string proxyRefusalText(const std::string &hostPort, const Headers &headers, const std::string &url)
{
    std::string methods = offeredMethods(headers);
    if (methods.empty())
        methods = "no method named";
    return "The proxy " + hostPort + " asks for authentication (" + methods + ") and did not accept this user: " + url;
}

namespace proxyauth {

unsigned long methodsFor(bool withCredentials)
{
    const Features f = features();
    // An explicit set rather than CURLAUTH_ANY: no NTLM through winbind's
    // helper program, no bearer token.
    unsigned long bits = 0;
    if (f.negotiate)
        bits |= CURLAUTH_NEGOTIATE;
    if (f.ntlm && (withCredentials || f.sspi))
        bits |= CURLAUTH_NTLM;
    if (withCredentials)
        bits |= CURLAUTH_DIGEST | CURLAUTH_BASIC;
    return bits;
}

bool negotiateIgnoresPassword()
{
    const Features f = features();
    return f.negotiate && !f.sspi;
}

unsigned long offeredBits(const Headers &headers)
{
    unsigned long bits = 0;
    for (const auto &n : offered(headers)) {
        const std::string s = lower(n);
        if (s == "negotiate")
            bits |= CURLAUTH_NEGOTIATE;
        else if (s == "ntlm")
            bits |= CURLAUTH_NTLM;
        else if (s == "digest")
            bits |= CURLAUTH_DIGEST;
        else if (s == "basic")
            bits |= CURLAUTH_BASIC;
    }
    return bits;
}

unsigned long strongest(unsigned long bits)
{
    for (const unsigned long method : {CURLAUTH_NEGOTIATE, CURLAUTH_DIGEST, CURLAUTH_NTLM, CURLAUTH_BASIC})
        if (bits & method)
            return method;
    return 0;
}

namespace {

struct Memory {
    std::mutex mutex;
    std::map<std::string, unsigned long> methods;
};

Memory &memory()
{
    static Memory *instance = new Memory;  // never destroyed: workers may outlive main
    return *instance;
}

} // namespace

unsigned long remembered(const std::string &proxy)
{
    std::lock_guard<std::mutex> g(memory().mutex);
    const auto it = memory().methods.find(proxy);
    return it == memory().methods.end() ? 0 : it->second;
}

void remember(const std::string &proxy, unsigned long method)
{
    std::lock_guard<std::mutex> g(memory().mutex);
    memory().methods[proxy] = method;
}

void forget(const std::string &proxy)
{
    std::lock_guard<std::mutex> g(memory().mutex);
    memory().methods.erase(proxy);
}

} // namespace proxyauth

} // namespace remote
