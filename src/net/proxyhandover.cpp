#include "net/proxyhandover.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace remote {

std::string proxyHandoverValue(const std::optional<std::string> &proxyaddr)
{
    return proxyaddr && !proxyaddr->empty() ? *proxyaddr : PROXY_HANDOVER_DIRECT;
}

std::optional<std::optional<std::string>> takeHandedProxy()
{
    if (!qEnvironmentVariableIsSet(PROXY_HANDOVER_VARIABLE))
        return std::nullopt;
    // Read as UTF-16 on Windows, whatever the ANSI code page.
    const std::string value = qEnvironmentVariable(PROXY_HANDOVER_VARIABLE).toStdString();
    qunsetenv(PROXY_HANDOVER_VARIABLE);
    if (value.empty() || value == PROXY_HANDOVER_DIRECT)
        return std::optional<std::string>();
    return std::optional<std::string>(value);
}

} // namespace remote
