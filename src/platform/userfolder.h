#pragma once
#include <string>

namespace platform {

// The per-user application-data folder (UTF-8, no trailing separator) that
// holds the program's own folder: the value of APPDATA, whose name is
// matched in any letter case, wherever it is set. Without it: the text
// "%appdata%" on Windows, ~/Library/Application Support on macOS, and
// elsewhere $XDG_DATA_HOME or ~/.local/share; these two are created when
// missing.
std::string applicationDataFolder();

} // namespace platform
