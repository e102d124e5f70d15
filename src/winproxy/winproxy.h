#pragma once
// Proxy discovery: the proxy named by the current user's Windows Internet
// Settings, through their PAC script or their fixed proxy server.
#include "winproxy/pacclient.h"
#include "winproxy/registry.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace winproxy {

using MessageCallback = std::function<void(const std::string &)>;

inline const std::string IE_SETTINGS = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
// The PAC script is asked once, for the server a window starts on (this
// site unless the command line names another), and its answer serves all.
inline const std::string SERVER_URL = "https://www.3gpp.org";
inline const std::string SERVER_HOST = "www.3gpp.org";

// What the PAC script and the proxy rules are asked for: the scheme and
// host (and port) of `baseurl`, such as "http://127.0.0.1:8080"; SERVER_URL
// when it names no server.
std::string discoveryServer(const std::optional<std::string> &baseurl);

// Every value of the key IE_SETTINGS, each with its registry type.
class Settings {
public:
    Settings();  // the current user's registry
    explicit Settings(const ValueSource &source);

    std::optional<RegistryValue> getValue(const std::string &name) const;

private:
    RegistryValues m_values;
};

// Finds the user's proxy for SERVER_URL: the address, or nothing for a
// direct connection.
std::optional<std::string> check_and_return_proxy(const MessageCallback &_msg = {});
// The same for the server `serverUrl` (see discoveryServer()); a mirror
// started by the explorer takes what the explorer found instead.
std::optional<std::string> discoverProxy(const std::string &serverUrl, const MessageCallback &_msg = {});
// The same with the settings read from `source`; a PAC script, the user's
// or the desktop's, is given up after `pacLimit`.
std::optional<std::string> check_and_return_proxy(const ValueSource &source,
                                                  const MessageCallback &_msg = {},
                                                  std::chrono::milliseconds pacLimit = PAC_EVAL_LIMIT,
                                                  const std::string &serverUrl = SERVER_URL);

// Passes the text to `_msg` when given, else prints it.
void showmsg(const std::string &text, const MessageCallback &_msg = {});

} // namespace winproxy
