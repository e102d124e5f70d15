#include "net/proxyauth.h"
#include "text/textutil.h"
#include "text/ascii.h"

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
    return text::isAsciiAlnum(c) || std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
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

std::string proxyRefusalText(const std::string &hostPort, const Headers &headers, const std::string &url,
                             bool userGiven)
{
    std::string methods = offeredMethods(headers);
    if (methods.empty())
        methods = "no method named";
    if (userGiven)
        return "The proxy " + hostPort + " asks for authentication (" + methods + ") and did not accept this user: "
               + url;
    // What the logon can answer with: Negotiate, and NTLM through SSPI.
    bool logonCould = false;
    const Features f = features();
    for (const auto &n : offered(headers)) {
        const std::string s = lower(n);
        logonCould = logonCould || (s == "negotiate" && f.negotiate) || (s == "ntlm" && f.sspi);
    }
    if (logonCould)
        return "The proxy " + hostPort + " asks for authentication (" + methods + ") and did not accept the logon: "
               + url;
    return "The proxy " + hostPort + " asks for a user name and password (" + methods
           + "), which the logon can not give: the proxy address needs them, as http://user:password@" + hostPort
           + ": " + url;
}

namespace proxyauth {

namespace {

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

// The one of `bits` that libcurl would pick.
unsigned long strongest(unsigned long bits)
{
    for (const unsigned long method : {CURLAUTH_NEGOTIATE, CURLAUTH_DIGEST, CURLAUTH_NTLM, CURLAUTH_BASIC})
        if (bits & method)
            return method;
    return 0;
}

// The method that each proxy accepted last.
struct Memory {
    std::mutex mutex;
    std::map<std::string, unsigned long> methods;
};

Memory &memory()
{
    static Memory *instance = new Memory;  // never destroyed: workers may outlive main
    return *instance;
}

unsigned long remembered(const std::string &proxy)
{
    std::lock_guard<std::mutex> g(memory().mutex);
    const auto it = memory().methods.find(proxy);
    return it == memory().methods.end() ? 0 : it->second;
}

} // namespace

Choice choose(const std::string &proxy, bool withCredentials, const Plan &plan)
{
    Choice c;
    unsigned long methods = methodsFor(withCredentials);
    if (plan.withoutNegotiate)
        methods &= ~CURLAUTH_NEGOTIATE;
    if (!methods)
        return c;
    c.logon = !withCredentials;
    c.negotiateOnlyByTicket = withCredentials && (methods & CURLAUTH_NEGOTIATE) && negotiateIgnoresPassword();
    // Answering with the method the proxy took last saves the round trip
    // in which libcurl learns what it offers.
    const unsigned long known = plan.useRemembered ? remembered(proxy) & methods : 0;
    c.rememberedUsed = known != 0;
    c.methods = known ? known : methods;
    // Negotiate alone would go with every request, a new Kerberos exchange
    // each time; offered so that libcurl asks first, it authenticates a
    // connection once and then sends nothing on it.
    if (c.methods == CURLAUTH_NEGOTIATE)
        c.methods |= CURLAUTH_ONLY;
    return c;
}

std::optional<Plan> nextPlan(const Plan &tried, const Choice &choice, const Headers &offered)
{
    // The method answered at once may no longer be the one the proxy wants.
    if (choice.rememberedUsed)
        return Plan{false, tried.withoutNegotiate};
    // Without a ticket libcurl's Negotiate gives up, although the proxy may
    // offer a method that the password of the address would serve.
    const unsigned long bits = offeredBits(offered);
    if (choice.negotiateOnlyByTicket && !tried.withoutNegotiate && (bits & CURLAUTH_NEGOTIATE)
        && (bits & ~CURLAUTH_NEGOTIATE & methodsFor(true)))
        return Plan{false, true};
    return std::nullopt;
}

void learn(const std::string &proxy, const Choice &choice, unsigned long offered, bool refused)
{
    std::lock_guard<std::mutex> g(memory().mutex);
    if (refused)
        memory().methods.erase(proxy);
    else if (const unsigned long method = strongest(offered & choice.methods))
        memory().methods[proxy] = method;
}

bool negotiateIgnoresPassword()
{
    const Features f = features();
    return f.negotiate && !f.sspi;
}

} // namespace proxyauth

} // namespace remote
