#include "net/proxyaddress.h"

#include "text/textutil.h"
#include "text/urlencode.h"

#include "text/ascii.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace remote {

namespace {

std::vector<std::string> splitAt(const std::string &s, char sep)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t end = s.find(sep, start);
        items.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

// The per-protocol form names a protocol (a plain word) before its first
// "=", and no "://" comes before that "=".
bool isPerProtocol(const std::string &addr)
{
    const auto eq = addr.find('=');
    if (eq == std::string::npos || eq == 0 || addr.find("://") < eq)
        return false;
    const std::string word = trim(addr.substr(0, std::min(addr.find(';'), eq)));
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return text::isAsciiAlnum(c) || c == '-' || c == '_';
    });
}

const char *const PAC_KEYWORDS[] = {"direct", "proxy", "http", "https", "socks", "socks4", "socks5"};

// The first word of a PAC answer's entry, and what follows it.
std::pair<std::string, std::string> pacWords(const std::string &entry)
{
    const std::string t = trim(entry);
    const auto blank = std::min(t.find_first_of(" \t"), t.size());
    return {t.substr(0, blank), trim(t.substr(blank))};
}

bool beginsEntry(const std::string &piece, ProxyList kind)
{
    const std::string t = trim(piece);
    if (kind == ProxyList::PacAnswer) {
        const std::string word = lower(pacWords(t).first);
        return std::any_of(std::begin(PAC_KEYWORDS), std::end(PAC_KEYWORDS),
                           [&word](const char *k) { return word == k; });
    }
    return t.find("://") != std::string::npos || lower(t) == "direct" || isPerProtocol(t);
}

// Where an entry's host and port stand: after its scheme (or keyword) and
// credentials, up to its path.
std::string hostPortOf(const std::string &entry, ProxyList kind)
{
    std::string rest = trim(entry);
    if (kind == ProxyList::PacAnswer) {
        rest = pacWords(rest).second;
    } else {
        if (isPerProtocol(rest))
            rest = trim(rest.substr(rest.find('=') + 1));
        if (const auto s = rest.find("://"); s != std::string::npos)
            rest = rest.substr(s + 3);
    }
    if (const auto at = rest.rfind('@'); at != std::string::npos)
        rest = rest.substr(at + 1);
    return rest.substr(0, rest.find_first_of("/?#"));
}

bool readable(const std::string &entry, ProxyList kind)
{
    const std::string t = trim(entry);
    if (t.empty() || lower(t) == "direct")
        return true;
    if (kind == ProxyList::PacAnswer && pacWords(t).second.empty())
        return true;  // a keyword alone: the answer's reader refuses it
    return isHostAndPort(hostPortOf(t, kind));
}

std::vector<std::string> splitEntries(const std::string &s)
{
    return splitProxyList(s, ProxyList::Addresses);
}

std::string percentEncoded(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (text::isAsciiAlnum(char(c)) || c == '-' || c == '.' || c == '_' || c == '~')
            out += char(c);
        else
            percent_escape(out, c);
    }
    return out;
}

// Where the text of one entry stands: the scheme part, the credentials and
// what follows them, as written.
struct Parts {
    std::string schemePart;  // "http://" or ""
    std::string userinfo;    // before the last "@", or empty
    bool hasUserinfo = false;
    std::string hostAndRest;
};

Parts partsOf(const std::string &entry)
{
    Parts p;
    std::string rest = entry;
    if (const auto s = entry.find("://"); s != std::string::npos) {
        p.schemePart = entry.substr(0, s + 3);
        rest = entry.substr(s + 3);
    }
    if (const auto at = rest.rfind('@'); at != std::string::npos) {
        p.hasUserinfo = true;
        p.userinfo = rest.substr(0, at);
        rest = rest.substr(at + 1);
    }
    p.hostAndRest = rest;
    return p;
}

ProxyEntry parseEntry(const std::string &text, const std::string &defaultScheme = "http")
{
    ProxyEntry e;
    const std::string entry = trim(text);
    if (lower(entry) == "direct") {
        e.direct = true;
        return e;
    }
    const Parts p = partsOf(entry);
    e.scheme = p.schemePart.empty() ? defaultScheme : lower(p.schemePart.substr(0, p.schemePart.size() - 3));
    const auto hostEnd = std::min(p.hostAndRest.find_first_of("/?#"), p.hostAndRest.size());
    e.hostPort = p.hostAndRest.substr(0, hostEnd);
    e.rest = p.hostAndRest.substr(hostEnd);
    if (!isHostAndPort(e.hostPort)) {
        // What stands there may be a piece of a password: it is masked
        // wherever it appears, and the entry is never guessed at.
        e.unreadable = true;
        e.writtenPassword = entry.substr(p.schemePart.size());
        e.password = e.writtenPassword;
        e.hostPort = "***";
        e.rest.clear();
        return e;
    }
    if (p.hasUserinfo) {
        const auto colon = p.userinfo.find(':');
        e.user = percent_decode(p.userinfo.substr(0, colon));
        if (colon != std::string::npos) {
            e.writtenPassword = p.userinfo.substr(colon + 1);
            e.password = percent_decode(e.writtenPassword);
        }
    }
    return e;
}

// The entries of an address as written: the value of a proxy variable of
// the environment is one URL, whatever it holds.
std::vector<std::string> itemsOf(const std::string &address)
{
    if (isEnvironmentProxy(address))
        return {trim(address)};
    return splitEntries(trim(address));
}

std::vector<std::string> entriesOf(const std::string &address)
{
    std::vector<std::string> out;
    const std::string addr = trim(address);
    for (const auto &item : itemsOf(addr)) {
        std::string value = trim(item);
        if (isPerProtocol(value))
            value = trim(value.substr(value.find('=') + 1));
        if (!value.empty())
            out.push_back(value);
    }
    return out;
}

std::string replaceAll(std::string text, const std::string &what, const std::string &by)
{
    if (what.empty())
        return text;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

const char *const ENVIRONMENT_PROXIES[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? trim(value) : std::string();
}

std::string hostOf(const std::string &url)
{
    std::string rest = url;
    if (const auto s = rest.find("://"); s != std::string::npos)
        rest = rest.substr(s + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string::npos)
        rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[')
        return lower(rest.substr(1, rest.find(']') - 1));
    return lower(rest.substr(0, rest.find(':')));
}

std::optional<unsigned long> ipv4(const std::string &s)
{
    unsigned long value = 0;
    int parts = 0;
    for (const auto &p : splitAt(s, '.')) {
        if (p.empty() || p.size() > 3 || !std::all_of(p.begin(), p.end(), text::isAsciiDigit) || std::stoi(p) > 255)
            return std::nullopt;
        value = value * 256 + std::stoul(p);
        ++parts;
    }
    return parts == 4 ? std::optional<unsigned long>(value) : std::nullopt;
}

// no_proxy as libcurl reads it: "*", names that match the host or a domain
// above it (a leading "." changes nothing), IPv4 addresses and ranges.
bool excluded(const std::string &host, const std::string &noProxy)
{
    for (std::string item : splitAt(noProxy, ',')) {
        item = lower(trim(item));
        if (item == "*")
            return true;
        if (item.empty())
            continue;
        if (const auto slash = item.find('/'); slash != std::string::npos) {
            const auto net = ipv4(item.substr(0, slash));
            const auto addr = ipv4(host);
            const int bits = std::atoi(item.c_str() + slash + 1);
            if (net && addr && bits >= 0 && bits <= 32) {
                const unsigned long mask = bits == 0 ? 0 : (0xFFFFFFFFul << (32 - bits)) & 0xFFFFFFFFul;
                if ((*net & mask) == (*addr & mask))
                    return true;
            }
            continue;
        }
        if (item.front() == '.')
            item.erase(0, 1);
        if (!item.empty() && item.front() == '[' && item.back() == ']')
            item = item.substr(1, item.size() - 2);
        if (host == item || (host.size() > item.size() && host.compare(host.size() - item.size(), item.size(), item) == 0
                             && host[host.size() - item.size() - 1] == '.'))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> splitProxyList(const std::string &list, ProxyList kind)
{
    const std::vector<std::string> pieces = splitAt(list, ';');
    std::vector<std::string> entries;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string entry = pieces[i];
        if (!readable(entry, kind) || beginsEntry(entry, kind)) {
            size_t last = i;
            for (size_t j = i + 1; j < pieces.size() && !beginsEntry(pieces[j], kind); ++j)
                if (pieces[j].find('@') != std::string::npos)
                    last = j;
            for (size_t j = i + 1; j <= last; ++j)
                entry += ';' + pieces[j];
            i = last;
        }
        entries.push_back(entry);
    }
    return entries;
}

bool isHostAndPort(const std::string &hostPort)
{
    if (hostPort.empty())
        return false;
    std::string host = hostPort;
    std::string port;
    const auto colon = host.front() == '[' ? host.find("]:") : host.find(':');
    if (colon != std::string::npos) {
        const std::size_t cut = host.front() == '[' ? colon + 1 : colon;
        port = host.substr(cut + 1);
        host = host.substr(0, cut);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), text::isAsciiDigit)
            || std::stol(port) < 1 || std::stol(port) > 65535)
            return false;
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return std::all_of(host.begin() + 1, host.end() - 1,
                           [](char c) { return text::isAsciiHexDigit(c) || c == ':' || c == '.'; });
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return text::isAsciiAlnum(c) || c == '.' || c == '-' || c == '_';
    });
}

std::string ProxyEntry::url() const
{
    return direct ? std::string() : scheme + "://" + hostPort + rest;
}

std::string ProxyEntry::urlWithCredentials() const
{
    if (direct || !user)
        return url();
    return scheme + "://" + percentEncoded(*user) + (password ? ":" + percentEncoded(*password) : "") + "@"
           + hostPort + rest;
}

std::vector<ProxyEntry> proxyRoute(const std::string &proxyaddr, const std::string &url)
{
    const std::string addr = trim(proxyaddr);
    std::vector<ProxyEntry> route;
    if (isEnvironmentProxy(addr))
        return {parseEntry(addr)};
    if (!isPerProtocol(addr)) {
        for (const auto &item : splitEntries(addr))
            if (!trim(item).empty())
                route.push_back(parseEntry(item));
        return route;
    }

    // Windows per-protocol form: "http=h1:80;https=h2:443;ftp=h3:21".
    std::map<std::string, std::string> byScheme;
    for (const auto &raw : splitEntries(addr)) {
        const std::string item = trim(raw);
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string value = trim(item.substr(eq + 1));
        if (!value.empty())
            byScheme.emplace(lower(trim(item.substr(0, eq))), value);
    }
    const auto colon = url.find("://");
    const std::string scheme = colon == std::string::npos ? "http" : lower(url.substr(0, colon));
    auto it = byScheme.find(scheme);
    if (it == byScheme.end() && scheme == "https")
        it = byScheme.find("http");
    if (it != byScheme.end())
        return {parseEntry(it->second)};
    // Windows sends every protocol without an entry of its own through the
    // SOCKS entry, which speaks SOCKS 4.
    it = byScheme.find("socks");
    if (it != byScheme.end())
        return {parseEntry(it->second, "socks4a")};
    return {};
}

std::string proxyForUrl(const std::string &proxyaddr, const std::string &url)
{
    const auto route = proxyRoute(proxyaddr, url);
    return route.empty() ? std::string() : route.front().urlWithCredentials();
}

std::string maskProxyPassword(const std::string &proxyaddr)
{
    // Each entry of the address may carry "user:password@"; mask every one.
    std::string out;
    const auto items = itemsOf(proxyaddr);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string &item = items[i];
        size_t start = 0;
        if (isPerProtocol(item))
            start = item.find('=') + 1;
        const Parts p = partsOf(item.substr(start));
        const auto colon = p.userinfo.find(':');
        const std::string host = p.hostAndRest.substr(0, p.hostAndRest.find_first_of("/?#"));
        // Texts of other kinds (an error, with blanks) pass as they are.
        const bool address = trim(item).find_first_of(" \t") == std::string::npos;
        // An empty host ("file:///x") hides nothing.
        const bool hidden = !isHostAndPort(trim(host)) && !(trim(host).empty() && !p.hasUserinfo);
        if (address && hidden && !trim(item).empty() && lower(trim(item)) != "direct")
            out += item.substr(0, start) + p.schemePart + "***" + (p.hasUserinfo ? "@" + host : std::string());
        else if (p.hasUserinfo && colon != std::string::npos)
            out += item.substr(0, start) + p.schemePart + p.userinfo.substr(0, colon + 1) + "***@" + p.hostAndRest;
        else
            out += item;
        if (i + 1 < items.size())
            out += ';';
    }
    return out;
}

std::string firstProxyEntry(const std::string &proxyaddr)
{
    const auto items = itemsOf(proxyaddr);
    return items.empty() ? std::string() : items.front();
}

std::string maskSecrets(std::string text, const std::vector<ProxyEntry> &entries)
{
    for (const ProxyEntry &e : entries) {
        if (!e.password || e.password->empty())
            continue;
        const std::string forms[] = {e.writtenPassword, *e.password, percentEncoded(*e.password)};
        const std::string user = e.user.value_or(std::string());
        for (const std::string &form : forms) {
            if (form.empty())
                continue;
            for (const std::string &name : {percentEncoded(user), user})
                text = replaceAll(text, name + ":" + form + "@", name + ":***@");
            if (form.size() >= 4)
                text = replaceAll(text, form, "***");
        }
    }
    return text;
}

std::string maskSecrets(std::string text, const std::string &proxyaddr)
{
    std::vector<ProxyEntry> entries;
    for (const auto &item : entriesOf(proxyaddr))
        entries.push_back(parseEntry(item));
    return maskSecrets(std::move(text), entries);
}

namespace {

// Whether libcurl takes `value` as a proxy: "host:port" or a URL of a
// proxy scheme. libproxy's own forms (a PAC script as "pac+http://...",
// "wpad://", "direct://") are for libproxy alone.
bool proxyUrlForm(const std::string &value)
{
    const std::string t = lower(trim(value));
    const auto colon = t.find("://");
    if (colon == std::string::npos)
        return true;
    const std::string scheme = t.substr(0, colon);
    for (const char *known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"})
        if (scheme == known)
            return true;
    return false;
}

} // namespace

std::optional<std::string> environmentProxyVariable(const std::string &url)
{
    const auto colon = url.find("://");
    const std::string scheme = colon == std::string::npos ? "http" : lower(url.substr(0, colon));
    std::vector<const char *> names;
    if (scheme == "http")
        names = {"http_proxy"};  // never HTTP_PROXY: CGI programs get that from a request header
    else if (scheme == "https")
        names = {"https_proxy", "HTTPS_PROXY"};
    names.push_back("all_proxy");
    names.push_back("ALL_PROXY");
    for (const char *name : names)
        if (const std::string value = environment(name); !value.empty() && proxyUrlForm(value)) {
            std::string noProxy = environment("no_proxy");
            if (noProxy.empty())
                noProxy = environment("NO_PROXY");
            if (excluded(hostOf(url), noProxy))
                return std::nullopt;
            return std::string(name);
        }
    return std::nullopt;
}

std::optional<std::string> environmentProxy(const std::string &url)
{
    const auto name = environmentProxyVariable(url);
    return name ? std::optional<std::string>(environment(name->c_str())) : std::nullopt;
}

bool isEnvironmentProxy(const std::string &proxyaddr)
{
    const std::string addr = trim(proxyaddr);
    return std::any_of(std::begin(ENVIRONMENT_PROXIES), std::end(ENVIRONMENT_PROXIES),
                       [&addr](const char *name) { return !addr.empty() && environment(name) == addr; });
}

} // namespace remote
