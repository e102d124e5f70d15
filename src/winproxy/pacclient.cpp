#include "winproxy/pacclient.h"

#include "platform/paths.h"
#include "net/http.h"
#include "net/proxyaddress.h"
#include "text/ascii.h"
#include "winproxy/bounded.h"

#include <pacparser.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace winproxy {

namespace {

// Real scripts are a few kilobytes; anything far larger is not one.
constexpr std::size_t PAC_MAX_BYTES = 4 * 1024 * 1024;

using text::asciiLower;

bool startsWithNoCase(const std::string &s, const std::string &prefix)
{
    return text::asciiStartsWithNoCase(s, prefix);
}

// Collapses the engine's multi-line diagnostics into one line.
std::string oneLine(const std::string &lines)
{
    std::string out;
    bool blank = false;
    for (const char c : lines) {
        if (text::isAsciiBlank(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += char(c);
    }
    return out;
}

std::string percentDecoded(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && text::isAsciiHexDigit(s[i + 1]) && text::isAsciiHexDigit(s[i + 2])) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

PacScript readFile(const std::string &url)
{
    // Gives nothing for a file URL that names no local path, such as one with a foreign host
    // outside Windows.
    const auto path = localPathOfFileUrl(url);
    if (!path)
        return {std::nullopt, "not a local file URL: " + url};
    std::ifstream in(platform::fromUtf8(*path), std::ios::binary);
    if (!in)
        return {std::nullopt, "can not open " + *path};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {std::nullopt, "can not read " + *path};
    return {text.str(), {}};
}

PacScript download(const std::string &url)
{
    remote::RequestOptions options;
    options.direct = true;
    options.timeoutSeconds = PAC_FETCH_TIMEOUT_S;
    options.maxBodyBytes = PAC_MAX_BYTES;
    try {
        // Direct: the script is what tells which proxy to use.
        const remote::HttpResponse r = remote::http_request(remote::ProxySettings(), url, options);
        // HttpStatusError is built only for its message and is not thrown. Only a 2xx body counts
        // as a script, so an error page never reaches the engine.
        if (r.status < 200 || r.status > 299)
            return {std::nullopt, remote::HttpStatusError(r.status, r.reason, url).what()};
        return {r.body, {}};
    } catch (const std::exception &e) {
        // A failed request ends as a reason in the result, like a bad status does.
        return {std::nullopt, e.what()};
    }
}

// libpacparser keeps one engine for the whole process and reports its
// errors through a global printer; both are used under this lock only.
// Each evaluation runs in a child process of its own, where it is the one
// user; the lock keeps that true for a process that evaluates on two
// threads.
std::timed_mutex engineMutex;
// Global because the printer callback has no parameter that could carry a target. Each run clears
// it first.
std::vector<std::string> engineErrors;

// "pacparser.c: pacparser_find_proxy: Problem ..." -> "Problem ..."
std::string withoutEnginePrefixes(std::string text)
{
    // Each prefix is tried once, in this order, so stacked ones come off together: "JSERROR:
    // NULL:0: bad token" gives "bad token".
    for (const std::string prefix : {"pacparser.c: ", "JSERROR: ", "NULL:0: "}) {
        if (text.rfind(prefix, 0) != 0)
            continue;
        text.erase(0, prefix.size());
        // The engine's function name follows its file name, so the text up to the next ": " goes
        // too.
        if (prefix == "pacparser.c: ")
            if (const auto end = text.find(": "); end != std::string::npos)
                text.erase(0, end + 2);
    }
    return text;
}

// Called back by the engine while findProxyForURL holds the lock, which is what makes the push
// into engineErrors sound.
int collectEngineError(const char *fmt, va_list args)
{
    // Formatting uses up a va_list, so the measuring pass works on a copy and leaves `args` for
    // the real one.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n > 0) {
        // The measured length leaves out the terminating zero, hence the extra byte.
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        const std::string text = withoutEnginePrefixes(oneLine(buf.data()));
        if (!text.empty())
            engineErrors.push_back(text);
    }
    return n;
}

// Appends the collected messages to `what`: two of them give "what: first; second".
std::string engineFailure(const std::string &what)
{
    std::string text = what;
    for (size_t i = 0; i < engineErrors.size(); ++i)
        text += (i == 0 ? ": " : "; ") + engineErrors[i];
    return text;
}

// "host:port" or "host" (the scheme's usual port is added), or nothing.
std::optional<std::string> hostAndPort(const std::string &s, const std::string &defaultPort)
{
    if (!remote::isHostAndPort(s))
        return std::nullopt;
    const bool withPort = s.front() == '[' ? s.find("]:") != std::string::npos : s.find(':') != std::string::npos;
    return withPort ? s : s + ":" + defaultPort;
}

} // namespace

std::optional<std::string> localPathOfFileUrl(const std::string &url)
{
    if (!startsWithNoCase(url, "file:"))
        return std::nullopt;
    std::string rest = url.substr(5);
    if (rest.rfind("//", 0) != 0)
        return std::nullopt;
    rest = percentDecoded(rest.substr(2));
    if (startsWithNoCase(rest, "localhost/"))
        rest = rest.substr(9);
#ifdef _WIN32
    // "file:///C:/dir/proxy.pac" and "file://C:/dir/proxy.pac" name a drive;
    // "file://server/share/proxy.pac" names a network share.
    auto isDrive = [](const std::string &s, size_t at) {
        return s.size() > at + 1 && text::isAsciiAlpha(s[at]) && s[at + 1] == ':';
    };
    if (rest.rfind('/', 0) == 0 && isDrive(rest, 1))
        return rest.substr(1);
    if (isDrive(rest, 0))
        return rest;
    if (rest.rfind('/', 0) != 0)
        return "//" + rest;
    return rest;
#else
    if (rest.rfind('/', 0) != 0)
        return std::nullopt;
    return rest;
#endif
}

PacScript fetchPacScript(const std::string &url)
{
    if (startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://"))
        return download(url);
    if (startsWithNoCase(url, "file:"))
        return readFile(url);
    return {std::nullopt, "unsupported URL scheme: " + url};
}

namespace {

// What the evaluation is given: the URL and the host on a line each, then
// the script. Its answer: "A" and FindProxyForURL's answer, or "E" and the
// failure.
std::string evaluationRequest(const std::string &script, const std::string &url, const std::string &host)
{
    return url + "\n" + host + "\n" + script;
}

std::string evaluate(const std::string &request)
{
    const auto urlEnd = request.find('\n');
    const auto hostEnd = urlEnd == std::string::npos ? urlEnd : request.find('\n', urlEnd + 1);
    if (hostEnd == std::string::npos)
        return "Ethe evaluation was asked for nothing";
    const std::string url = request.substr(0, urlEnd);
    const std::string host = request.substr(urlEnd + 1, hostEnd - urlEnd - 1);
    const std::string script = request.substr(hostEnd + 1);
    std::unique_lock<std::timed_mutex> lock(engineMutex, PAC_EVAL_LIMIT);
    if (!lock)
        return "Ethe pac_script engine is busy";
    engineErrors.clear();
    pacparser_set_error_printer(collectEngineError);
    // Scripts written for Windows may use its extended functions.
    pacparser_enable_microsoft_extensions();
    if (!pacparser_init())
        return "E" + engineFailure("the pac_script engine does not start");
    struct Cleanup {
        ~Cleanup() { pacparser_cleanup(); }
    } cleanup;
    if (!pacparser_parse_pac_string(script.c_str()))
        return "E" + engineFailure("pac_script does not parse");
    // The answer belongs to the engine, which releases it in its
    // clean-up (freeing it here would free it twice): copy it first.
    const char *answer = pacparser_find_proxy(url.c_str(), host.c_str());
    if (!answer)
        return "E" + engineFailure("FindProxyForURL failed");
    return "A" + std::string(answer);
}

} // namespace

PacAnswer findProxyForURL(const std::string &script, const std::string &url, const std::string &host,
                          std::chrono::milliseconds limit)
{
    std::string why;
    const std::optional<std::string> result =
        runBounded(PAC_EVAL_OPTION, evaluate, evaluationRequest(script, url, host), limit, why);
    if (!result || result->empty())
        return {std::nullopt, "FindProxyForURL gave " + (why.empty() ? std::string("no answer") : why)};
    if ((*result)[0] == 'A')
        return {result->substr(1), {}};
    return {std::nullopt, result->substr(1)};
}

int servePacEvaluation()
{
    return serveBoundedChild(evaluate);
}

// Depends on proxyUrl, which is unset when DIRECT comes first; the proxies after it are then left
// out too.
std::optional<std::string> PacProxy::address() const
{
    if (!proxyUrl)
        return std::nullopt;
    std::string joined;
    for (const auto &e : entries)
        joined += (joined.empty() ? "" : ";") + e;
    return joined;
}

namespace {

struct Kind {
    const char *keyword;
    const char *scheme;
    const char *port;
};
const Kind KINDS[] = {
    {"proxy", "http", "80"},      {"http", "http", "80"},        {"https", "https", "443"},
    {"socks", "socks5h", "1080"}, {"socks5", "socks5h", "1080"}, {"socks4", "socks4a", "1080"},
};

// "user:password@host:port" with the password as "***": the credentials
// end at the last "@", and the password may hold anything. A target whose
// host can not be read may be a piece of credentials: "***" alone.
std::string maskedTarget(const std::string &target)
{
    const auto at = target.rfind('@');
    const auto colon = target.find(':');
    const std::string host = at == std::string::npos ? target : target.substr(at + 1);
    if (!remote::isHostAndPort(host))
        return at == std::string::npos ? "***" : "***@" + host;
    if (at == std::string::npos || colon == std::string::npos || colon > at)
        return target;
    return target.substr(0, colon + 1) + "***" + target.substr(at);
}

// The answer as it may be printed: each entry's password masked.
std::string maskedAnswer(const std::string &answer)
{
    std::string out;
    for (const std::string &entry : remote::splitProxyList(answer, remote::ProxyList::PacAnswer)) {
        std::istringstream words(entry);
        std::string keyword, rest;
        words >> keyword;
        std::getline(words, rest);
        const auto start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);
        out += (out.empty() ? "" : ";") + keyword + (rest.empty() ? "" : " " + maskedTarget(rest));
    }
    return out;
}

} // namespace

PacProxy proxyFromPacAnswer(const std::string &answer)
{
    PacProxy result;
    for (const std::string &entry : remote::splitProxyList(answer, remote::ProxyList::PacAnswer)) {
        std::istringstream words(entry);
        std::string keyword, target, extra;
        if (!(words >> keyword))
            continue;
        words >> target >> extra;
        if (!extra.empty())
            continue;
        keyword = asciiLower(keyword);
        if (keyword == "direct") {
            if (target.empty())
                result.entries.push_back("DIRECT");
            continue;
        }
        for (const Kind &k : KINDS) {
            if (keyword != k.keyword)
                continue;
            if (const auto hp = hostAndPort(target, k.port))
                result.entries.push_back(std::string(k.scheme) + "://" + *hp);
            break;
        }
    }
    if (result.entries.empty()) {
        result.error = "FindProxyForURL answered \"" + maskedAnswer(oneLine(answer))
                       + "\", which names no usable proxy";
    } else if (result.entries.front() == "DIRECT") {
        result.direct = true;
    } else {
        result.proxyUrl = result.entries.front();
    }
    return result;
}

} // namespace winproxy
