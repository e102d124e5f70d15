#include "winproxy/winproxy.h"

#include "remote/proxyaddress.h"
#include "remote/proxyhandover.h"
#include "winproxy/desktopproxy.h"
#include "winproxy/pacclient.h"

#include <iostream>

namespace winproxy {

namespace {

void print(const std::string &text)
{
    std::cout << text << std::endl;
}

std::string shown(const std::optional<std::string> &address)
{
    return address ? remote::maskProxyPassword(*address) : "None";
}

// The first entry of a list that is tried in turn: the one a PAC answer or
// the desktop names first, which the lines show. A ";" in a password does
// not cut it, so that the masking sees the whole credentials.
std::optional<std::string> firstOf(const std::optional<std::string> &address)
{
    if (!address)
        return address;
    return remote::firstProxyEntry(*address);
}

std::string joined(const std::vector<std::string> &entries)
{
    std::string out;
    for (const auto &e : entries)
        out += (out.empty() ? "" : ";") + e;
    return out;
}

bool isBlank(const std::string &s)
{
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A value of another type than expected counts as not set.
std::optional<std::string> textIfSet(const std::optional<RegistryValue> &value)
{
    if (!value)
        return std::nullopt;
    const auto *text = std::get_if<std::string>(&*value);
    if (!text || isBlank(*text))
        return std::nullopt;
    return *text;
}

bool numberIsSet(const std::optional<RegistryValue> &value)
{
    if (!value)
        return false;
    const auto *number = std::get_if<std::uint64_t>(&*value);
    return number && *number != 0;
}

std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::optional<std::string> proxyFromPac(const std::string &pacUrl, const MessageCallback &_msg,
                                        std::chrono::milliseconds limit)
{
    showmsg("Downloading pac file from " + remote::maskProxyPassword(pacUrl) + " ", _msg);
    const PacScript fetched = fetchPacScript(pacUrl);
    if (!fetched.script) {
        print("Can not access to pac_url " + remote::maskProxyPassword(pacUrl));
        print("Reason: " + remote::maskSecrets(fetched.error, pacUrl));
        return std::nullopt;
    }
    showmsg("Evaluating pac_script...", _msg);
    const PacAnswer answer = findProxyForURL(*fetched.script, SERVER_URL, SERVER_HOST, limit);
    if (!answer.answer || isBlank(*answer.answer)) {
        print("Can not get proxy server address");
        if (!answer.error.empty())
            print("Reason: " + remote::maskProxyPassword(answer.error));
        return std::nullopt;
    }
    const PacProxy proxy = proxyFromPacAnswer(*answer.answer);
    if (proxy.entries.empty()) {
        print("Can not get proxy server address");
        print("Reason: " + proxy.error);
    }
    // The whole list, so that the next entry serves when one fails.
    return proxy.address();
}

// Where neither a PAC script nor a fixed proxy is set: the proxy variables
// of the environment, then the desktop's settings. One line names the
// source; the proxy is reported as a fixed proxy is.
std::optional<std::string> proxyFromElsewhere(const MessageCallback &_msg, std::chrono::milliseconds pacLimit)
{
    if (const auto variable = remote::environmentProxyVariable(SERVER_URL)) {
        const auto address = remote::environmentProxy(SERVER_URL);
        showmsg("Proxy from the environment variable " + *variable, _msg);
        showmsg("proxy server: " + shown(address), _msg);
        return address;
    }
    const DesktopProxy desktop = desktopProxyFor(SERVER_URL, pacLimit);
    if (!desktop.asked)
        return std::nullopt;
    if (desktop.entries.empty()) {
        print("Can not get proxy server address");
        print("Reason: " + remote::maskProxyPassword(desktop.error));
        return std::nullopt;
    }
    if (desktop.entries.front() == "DIRECT") {
        if (!desktop.notice.empty())
            print(desktop.notice);
        return std::nullopt;
    }
    const std::string address = joined(desktop.entries);
    showmsg("Proxy from the desktop settings (libproxy)", _msg);
    showmsg("proxy server: " + shown(firstOf(address)), _msg);
    return address;
}

} // namespace

Settings::Settings() : Settings(currentUserRegistry())
{
}

Settings::Settings(const ValueSource &source) : m_values(source.readValues(IE_SETTINGS))
{
}

std::optional<RegistryValue> Settings::getValue(const std::string &name) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

void showmsg(const std::string &text, const MessageCallback &_msg)
{
    if (_msg)
        _msg(text);
    else
        std::cout << text << std::endl;
}

std::optional<std::string> check_and_return_proxy(const MessageCallback &_msg)
{
    // A mirror started by the explorer takes what the explorer found.
    if (const auto handed = remote::takeHandedProxy()) {
        showmsg("Proxy found by the explorer: " + shown(firstOf(*handed)), _msg);
        showmsg("Setting proxy to " + shown(firstOf(*handed)), _msg);
        return *handed;
    }
    return check_and_return_proxy(currentUserRegistry(), _msg);
}

std::optional<std::string> check_and_return_proxy(const ValueSource &source, const MessageCallback &_msg,
                                                  std::chrono::milliseconds pacLimit)
{
    const Settings settings(source);
    const auto autoConfigUrl = textIfSet(settings.getValue("AutoConfigURL"));
    const bool proxyEnable = numberIsSet(settings.getValue("ProxyEnable"));
    const auto proxyServer = textIfSet(settings.getValue("ProxyServer"));

    std::optional<std::string> address;
    std::optional<std::string> first;  // what the lines show of it
    if (autoConfigUrl) {
        address = proxyFromPac(trimmed(*autoConfigUrl), _msg, pacLimit);
        first = firstOf(address);
        showmsg("Proxy Address: " + shown(first), _msg);
    } else if (proxyEnable && proxyServer) {
        showmsg("proxy server: " + shown(proxyServer), _msg);
        address = first = proxyServer;
    } else if ((address = proxyFromElsewhere(_msg, pacLimit))) {
        first = firstOf(address);
    } else {
        showmsg("Proxy server is not used.", _msg);
    }
    showmsg("Setting proxy to " + shown(first), _msg);
    return address;
}

} // namespace winproxy
