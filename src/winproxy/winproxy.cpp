#include "winproxy/winproxy.h"

#include "net/proxyaddress.h"
#include "net/proxyhandover.h"
#include "winproxy/desktopproxy.h"
#include "winproxy/pacclient.h"
#include "text/printline.h"
#include "text/textutil.h"

#include <QUrl>

namespace winproxy {

namespace {

// Discovery may run beside the window, whose lines are printed too.
void print(const std::string &text)
{
    remote::printLine(text);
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

// Absent, zero and not a number all count as off.
bool numberIsSet(const std::optional<RegistryValue> &value)
{
    if (!value)
        return false;
    const auto *number = std::get_if<std::uint64_t>(&*value);
    return number && *number != 0;
}

std::string hostOf(const std::string &serverUrl)
{
    return QUrl(QString::fromStdString(serverUrl)).host(QUrl::FullyEncoded).toStdString();
}

std::optional<std::string> proxyFromPac(const std::string &pacUrl, const MessageCallback &_msg,
                                        std::chrono::milliseconds limit, const std::string &serverUrl)
{
    showmsg("Downloading pac file from " + remote::maskProxyPassword(pacUrl) + " ", _msg);
    const PacScript fetched = fetchPacScript(pacUrl);
    if (!fetched.script) {
        print("Can not access to pac_url " + remote::maskProxyPassword(pacUrl));
        print("Reason: " + remote::maskSecrets(fetched.error, pacUrl));
        return std::nullopt;
    }
    showmsg("Evaluating pac_script...", _msg);
    const PacAnswer answer = findProxyForURL(*fetched.script, serverUrl, hostOf(serverUrl), limit);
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
std::optional<std::string> proxyFromElsewhere(const MessageCallback &_msg, std::chrono::milliseconds pacLimit,
                                              const std::string &serverUrl)
{
    if (const auto variable = remote::environmentProxyVariable(serverUrl)) {
        const auto address = remote::environmentProxy(serverUrl);
        showmsg("Proxy from the environment variable " + *variable, _msg);
        showmsg("proxy server: " + shown(address), _msg);
        return address;
    }
    const DesktopProxy desktop = desktopProxyFor(serverUrl, pacLimit);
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

// The values are read once here, so later registry changes do not reach this object.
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
        print(text);
}

std::string discoveryServer(const std::optional<std::string> &baseurl)
{
    if (!baseurl)
        return SERVER_URL;
    const QUrl url(QString::fromStdString(*baseurl));
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return SERVER_URL;
    // No user, path or query: the PAC script sees a server, as a browser's
    // sees the address typed.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

std::optional<std::string> check_and_return_proxy(const MessageCallback &_msg)
{
    return discoverProxy(SERVER_URL, _msg);
}

std::optional<std::string> discoverProxy(const std::string &serverUrl, const MessageCallback &_msg)
{
    // A mirror started by the explorer takes what the explorer found.
    if (const auto handed = remote::takeHandedProxy()) {
        showmsg("Proxy found by the explorer: " + shown(firstOf(*handed)), _msg);
        showmsg("Setting proxy to " + shown(firstOf(*handed)), _msg);
        return *handed;
    }
    return check_and_return_proxy(currentUserRegistry(), _msg, PAC_EVAL_LIMIT, serverUrl);
}

std::optional<std::string> check_and_return_proxy(const ValueSource &source, const MessageCallback &_msg,
                                                  std::chrono::milliseconds pacLimit, const std::string &serverUrl)
{
    const Settings settings(source);
    const auto autoConfigUrl = textIfSet(settings.getValue("AutoConfigURL"));
    const bool proxyEnable = numberIsSet(settings.getValue("ProxyEnable"));
    const auto proxyServer = textIfSet(settings.getValue("ProxyServer"));

    std::optional<std::string> address;
    std::optional<std::string> first;  // what the lines show of it
    if (autoConfigUrl) {
        address = proxyFromPac(remote::trim(*autoConfigUrl), _msg, pacLimit, serverUrl);
        first = firstOf(address);
        showmsg("Proxy Address: " + shown(first), _msg);
    } else if (proxyEnable && proxyServer) {
        showmsg("proxy server: " + shown(proxyServer), _msg);
        address = first = proxyServer;
    } else if ((address = proxyFromElsewhere(_msg, pacLimit, serverUrl))) {
        first = firstOf(address);
    } else {
        showmsg("Proxy server is not used.", _msg);
    }
    showmsg("Setting proxy to " + shown(first), _msg);
    // Named without what it holds, and left out of every request.
    if (address)
        for (const remote::ProxyEntry &entry : remote::proxyRoute(*address, serverUrl))
            if (entry.unreadable)
                print("The proxy address " + entry.url()
                      + " can not be read (a \";\", \"@\" or \":\" in its user name or password is written"
                        " %3B, %40 or %3A): it is not used");
    return address;
}

} // namespace winproxy
