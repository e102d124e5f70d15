#pragma once
#include "launcher/cmdline.h"

#include <optional>
#include <string>

namespace veltraneMain {

// Explorer mode: configures the explorer's proxy, checks the options,
// opens the window and runs the event loop.
void main(std::optional<cmdline::Args> args, const std::optional<std::string> &proxyaddr);

} // namespace veltraneMain
