#pragma once
#include <string>

namespace remote {

inline const std::string PROGNAME = "Kestrune";

// The per-user folder of the program, ending with "/": PROGNAME inside
// APPDATA where that variable exists; elsewhere inside the platform's
// per-user data folder ($XDG_DATA_HOME or ~/.local/share on Linux,
// ~/Library/Application Support on macOS). Made when missing; a folder
// that can not be made raises std::filesystem::filesystem_error.
std::string userDataFolder();

// Creates `folder` (one level) when it is missing and gives it back; a
// missing parent, or a file in its place, raises.
std::string ensuredFolder(const std::string &folder);

} // namespace remote
