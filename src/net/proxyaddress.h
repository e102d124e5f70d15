#pragma once
// Proxy addresses taken apart: the entries to try for a request, the
// credentials that go to the HTTP client on their own, and the masking that
// keeps passwords out of every text.
#include <optional>
#include <string>
#include <vector>

namespace remote {

struct ProxyEntry {
    bool direct = false;        // "DIRECT" in a list: no proxy
    // Written so that its host and port can not be told from its
    // credentials ("user:p;ss" cut at a ";", a raw "@" before a host that
    // is no name): never used, and named as `hostPort` ("***") only.
    bool unreadable = false;
    std::string scheme;         // "http", "https", "socks5h", ...
    std::string hostPort;       // "proxy.example:3128", as written
    std::string rest;           // anything written after the host
    std::optional<std::string> user;      // percent-decoded
    std::optional<std::string> password;  // percent-decoded
    std::string writtenPassword;          // as it stood in the address

    // scheme://host:port and the rest, without credentials; empty for DIRECT.
    std::string url() const;
    // The same with the credentials, percent-encoded.
    std::string urlWithCredentials() const;
};

// How the entries of a list begin: an address list's with a scheme
// ("http://"), "DIRECT" or a protocol's "name="; a PAC answer's with a
// keyword ("PROXY", "SOCKS5", "DIRECT", ...).
enum class ProxyList { Addresses, PacAnswer };

// The entries of a list, split at its ";". A ";" in an entry's credentials
// does not end it: an entry whose host and port can not be read as they
// stand ("http://user:pa" of "http://user:pa;ss@proxy:3128"), or that
// begins as an entry does, takes the pieces after it up to the last one
// holding "@", as long as none of them begins an entry of its own.
std::vector<std::string> splitProxyList(const std::string &list, ProxyList kind);

// Whether `hostPort` is a host name, an IPv4 address or a bracketed IPv6
// address, with or without ":port".
bool isHostAndPort(const std::string &hostPort);

// The entries to try, in order, for a request of `url`. An address is a URL
// ("http://user:password@host:port"), "host:port", a list of these and
// "DIRECT" separated by ";", or the Windows per-protocol form
// ("http=h1:80;https=h2:443;socks=h3:1080"), which yields the one entry for
// the request's scheme. A password may hold raw "/", "#", "?", "@" or ":":
// the credentials end at the last "@" of an entry. The value of a proxy
// variable of the environment is one URL, never a list, as for libcurl.
std::vector<ProxyEntry> proxyRoute(const std::string &proxyaddr, const std::string &url);

// `text` with every password that `proxyaddr` holds replaced by "***": as
// written, percent-encoded and decoded. A password shorter than 4 characters
// is replaced only where it stands after its user name.
std::string maskSecrets(std::string text, const std::string &proxyaddr);
std::string maskSecrets(std::string text, const std::vector<ProxyEntry> &entries);

// The proxy URL for a request of `url`'s scheme, from an address written as
// a URL, as "host:port", or in the per-protocol form "http=h:p;https=h:p".
std::string proxyForUrl(const std::string &proxyaddr, const std::string &url);

// The address with any password replaced by "***", for printing; an entry
// that can not be read is shown as "***" and the host after its last "@".
std::string maskProxyPassword(const std::string &proxyaddr);
// The first entry of an address list as written: a ";" in an entry's
// credentials does not end it.
std::string firstProxyEntry(const std::string &proxyaddr);

// The proxy that the environment names for a request of `url`, as libcurl
// picks it (http_proxy for http, https_proxy or HTTPS_PROXY for https, else
// all_proxy or ALL_PROXY), unless no_proxy or NO_PROXY covers its host.
// A value that only libproxy reads ("pac+http://...", "wpad://") is no
// proxy here: the desktop's proxy discovery takes it.
std::optional<std::string> environmentProxy(const std::string &url);
// The name of the variable environmentProxy took its value from.
std::optional<std::string> environmentProxyVariable(const std::string &url);
// Whether `proxyaddr` is the value of one of those variables: a proxy taken
// from the environment keeps the environment's per-scheme choice and no_proxy.
bool isEnvironmentProxy(const std::string &proxyaddr);

} // namespace remote
