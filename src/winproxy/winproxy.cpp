#include "winproxy/winproxy.h"

#include <iostream>

namespace winproxy {

void showmsg(const std::string &text, const MessageCallback &_msg)
{
    if (_msg)
        _msg(text);
    else
        std::cout << text << std::endl;
}

std::optional<std::string> check_and_return_proxy(const MessageCallback &_msg)
{
    // No registry is read yet: the key has no values.
    showmsg("Proxy server is not used.", _msg);
    showmsg("Setting proxy to None", _msg);
    return std::nullopt;
}

} // namespace winproxy
