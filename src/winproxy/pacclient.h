#pragma once
// The proxy auto-config client: fetches a PAC script, runs its
// FindProxyForURL and turns the answer into one proxy URL.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace winproxy {

// Time allowed for fetching a PAC script over HTTP.
constexpr long PAC_FETCH_TIMEOUT_S = 10;
// Time allowed for running it: a script that loops is given up then.
constexpr std::chrono::milliseconds PAC_EVAL_LIMIT{10000};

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

// Runs FindProxyForURL(url, host) of `script` once, in a child process that
// is ended after `limit` (the engine can not be interrupted). Safe to call
// from any thread: each call has a child of its own.
PacAnswer findProxyForURL(const std::string &script, const std::string &url, const std::string &host,
                          std::chrono::milliseconds limit = PAC_EVAL_LIMIT);

// The option with which the program is started as that child (Windows):
// not one of the command line's, and never given by people.
inline const std::string PAC_EVAL_OPTION = "--pac-eval";
// The child's side: the request on standard input, the answer on standard
// output; gives the exit status.
int servePacEvaluation();

struct PacProxy {
    std::optional<std::string> proxyUrl;  // the first usable entry, when it is a proxy
    bool direct = false;                  // DIRECT came first
    std::string error;                    // no usable entry at all
    std::vector<std::string> entries;     // every usable entry in order ("DIRECT" for DIRECT)

    // The entries as one address to try in turn ("http://a:1;http://b:2;DIRECT"),
    // or nothing when DIRECT comes first or nothing is usable.
    std::optional<std::string> address() const;
};

// "PROXY h:p" -> http://h:p, "HTTPS h:p" -> https://h:p, "SOCKS h:p" and
// "SOCKS5 h:p" -> socks5h://h:p, "SOCKS4 h:p" -> socks4a://h:p, "DIRECT";
// entries that are none of these are skipped.
PacProxy proxyFromPacAnswer(const std::string &answer);

// The local path that a file URL names, or nothing for another URL.
std::optional<std::string> localPathOfFileUrl(const std::string &url);

} // namespace winproxy
