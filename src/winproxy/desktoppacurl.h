#pragma once
// The proxy script that the desktop's settings name, read the way libproxy
// reads them: libproxy itself gives a direct connection without a word when
// that script can not be fetched, so the start lines ask for it again.
#include <optional>
#include <string>

namespace winproxy {

// The script's URL from a proxy variable written "pac+URL", GNOME's proxy
// settings in "auto" mode, or KDE's (kioslaverc), in that order; nothing
// when none of them names one.
std::optional<std::string> desktopPacUrl();

} // namespace winproxy
