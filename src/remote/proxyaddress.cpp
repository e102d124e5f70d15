#include "remote/proxyaddress.h"

#include "remote/textutil.h"
#include "remote/urlencode.h"

#include <algorithm>
#include <cctype>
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
    return !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

// The entries of an address list, split at its ";". A ";" in an entry's
// credentials ("http://user:pa;ss@proxy:3128") stays in the entry: an entry
// written with a scheme and without "@" takes the pieces after it up to the
// last one holding "@", as long as none of them begins an entry of its own
// (a scheme, "DIRECT", a protocol's "name=").
std::vector<std::string> splitEntries(const std::string &s)
{
    const std::vector<std::string> pieces = splitAt(s, ';');
    const auto beginsEntry = [](const std::string &piece) {
        const std::string t = trim(piece);
        return t.find("://") != std::string::npos || lower(t) == "direct" || isPerProtocol(t);
    };
    std::vector<std::string> entries;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string entry = pieces[i];
        const auto scheme = entry.find("://");
        if (scheme != std::string::npos && entry.find('@', scheme) == std::string::npos) {
            size_t last = i;
            for (size_t j = i + 1; j < pieces.size() && !beginsEntry(pieces[j]); ++j)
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

std::string percentEncoded(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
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

std::vector<std::string> entriesOf(const std::string &address)
{
    std::vector<std::string> out;
    const std::string addr = trim(address);
    for (const auto &item : splitEntries(addr)) {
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
        if (p.empty() || p.size() > 3 || !std::all_of(p.begin(), p.end(), ::isdigit) || std::stoi(p) > 255)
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
    if (!isPerProtocol(addr)) {
        for (const auto &item : splitEntries(addr))
            if (!trim(item).empty())
                route.push_back(parseEntry(item));
        return route;
    }

    // Windows per-protocol form: "http=h1:80;https=h2:443;ftp=h3:21".
    std::map<std::string, std::string> byScheme;
    for (const auto &raw : splitAt(addr, ';')) {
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
    const auto items = splitEntries(proxyaddr);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string &item = items[i];
        size_t start = 0;
        if (isPerProtocol(item))
            start = item.find('=') + 1;
        const Parts p = partsOf(item.substr(start));
        const auto colon = p.userinfo.find(':');
        if (p.hasUserinfo && colon != std::string::npos)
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
    const auto items = splitEntries(proxyaddr);
    return items.empty() ? std::string() : items.front();
}

std::string maskSecrets(std::string text, const std::vector<ProxyEntry> &entries)
{
    for (const ProxyEntry &e : entries) {
        if (!e.password || e.password->empty())
            continue;
        const std::string forms[] = {e.writtenPassword, *e.password, percentEncoded(*e.password)};
        for (const std::string &form : forms) {
            if (form.empty())
                continue;
            for (const std::string &user : {percentEncoded(*e.user), *e.user})
                text = replaceAll(text, user + ":" + form + "@", user + ":***@");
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
