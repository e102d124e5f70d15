#include "winproxy/winproxy.h"

#include "remote/http.h"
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

// The text with every copy of `url` shown without its password.
std::string masked(std::string text, const std::string &url)
{
    const std::string safe = remote::maskProxyPassword(url);
    for (auto at = text.find(url); at != std::string::npos; at = text.find(url, at + safe.size()))
        text.replace(at, url.size(), safe);
    return text;
}

std::optional<std::string> proxyFromPac(const std::string &pacUrl, const MessageCallback &_msg)
{
    showmsg("Downloading pac file from " + remote::maskProxyPassword(pacUrl) + " ", _msg);
    const PacScript fetched = fetchPacScript(pacUrl);
    if (!fetched.script) {
        print("Can not access to pac_url " + remote::maskProxyPassword(pacUrl));
        print("Reason: " + masked(fetched.error, pacUrl));
        return std::nullopt;
    }
    showmsg("Evaluating pac_script...", _msg);
    const PacAnswer answer = findProxyForURL(*fetched.script, SERVER_URL, SERVER_HOST);
    if (!answer.answer || isBlank(*answer.answer)) {
        print("Can not get proxy server address");
        if (!answer.error.empty())
            print("Reason: " + answer.error);
        return std::nullopt;
    }
    const PacProxy proxy = proxyFromPacAnswer(*answer.answer);
    if (!proxy.proxyUrl && !proxy.direct) {
        print("Can not get proxy server address");
        print("Reason: " + remote::maskProxyPassword(proxy.error));
    }
    return proxy.proxyUrl;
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
    return check_and_return_proxy(currentUserRegistry(), _msg);
}

std::optional<std::string> check_and_return_proxy(const ValueSource &source, const MessageCallback &_msg)
{
    const Settings settings(source);
    const auto autoConfigUrl = textIfSet(settings.getValue("AutoConfigURL"));
    const bool proxyEnable = numberIsSet(settings.getValue("ProxyEnable"));
    const auto proxyServer = textIfSet(settings.getValue("ProxyServer"));

    std::optional<std::string> address;
    if (autoConfigUrl) {
        address = proxyFromPac(trimmed(*autoConfigUrl), _msg);
        showmsg("Proxy Address: " + shown(address), _msg);
    } else if (proxyEnable && proxyServer) {
        showmsg("proxy server: " + shown(proxyServer), _msg);
        address = proxyServer;
    } else {
        showmsg("Proxy server is not used.", _msg);
    }
    showmsg("Setting proxy to " + shown(address), _msg);
    return address;
}

} // namespace winproxy
