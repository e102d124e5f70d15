#pragma once
// The proxy auto-config client: fetches a PAC script, runs its
// FindProxyForURL and turns the answer into one proxy URL.
#include <optional>
#include <string>

namespace winproxy {

// Time allowed for fetching a PAC script over HTTP.
constexpr long PAC_FETCH_TIMEOUT_S = 10;

struct PacScript {
    std::optional<std::string> script;  // absent when it could not be fetched
    std::string error;                  // why not
};

// Fetches the script at an http, https or file URL, without a proxy.
PacScript fetchPacScript(const std::string &url);

struct PacAnswer {
    std::optional<std::string> answer;  // absent when the script failed
    std::string error;                  // why
};

// Runs FindProxyForURL(url, host) of `script` once. Safe to call from any
// thread: the engine is global, so calls take turns.
PacAnswer findProxyForURL(const std::string &script, const std::string &url, const std::string &host);

struct PacProxy {
    std::optional<std::string> proxyUrl;  // the first usable proxy entry
    bool direct = false;                  // DIRECT came first
    std::string error;                    // no usable entry at all
};

// "PROXY h:p" -> http://h:p, "HTTPS h:p" -> https://h:p, "SOCKS h:p" and
// "SOCKS5 h:p" -> socks5h://h:p, "SOCKS4 h:p" -> socks4a://h:p; in a ";"
// list the first usable entry counts.
PacProxy proxyFromPacAnswer(const std::string &answer);

// The local path that a file URL names, or nothing for another URL.
std::optional<std::string> localPathOfFileUrl(const std::string &url);

} // namespace winproxy
