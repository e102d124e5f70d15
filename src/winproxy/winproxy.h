#pragma once
#include <functional>
#include <optional>
#include <string>

namespace winproxy {

using MessageCallback = std::function<void(const std::string &)>;

// Finds the user's proxy: the address, or nothing for a direct connection.
std::optional<std::string> check_and_return_proxy(const MessageCallback &_msg = {});

// Passes the text to `_msg` when given, else prints it.
void showmsg(const std::string &text, const MessageCallback &_msg = {});

} // namespace winproxy
