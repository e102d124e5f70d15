#pragma once
// Local paths from the UTF-8 texts that the rest of the code keeps.
// Windows reads a narrow std::filesystem::path in the ANSI code page, so a
// name such as "TSGC1_108_Göteborg" is garbled unless it is converted here.
#include <filesystem>
#include <string>

namespace platform {

// The path that `utf8` names, on every system.
std::filesystem::path fromUtf8(const std::string &utf8);
// The path as UTF-8 text.
std::string toUtf8(const std::filesystem::path &path);

// The form in which files are written: absolute against the current folder
// and normalised, without a trailing separator unless it is a root (a
// folder given as "dir/" names the folder itself: Windows takes "\\?\"
// paths as written). On Windows every "/" becomes "\" and the extended-length
// prefix "\\?\" lifts the 260-character limit ("\\server\share\..." becomes
// "\\?\UNC\server\share\..."); a text that has the prefix already is kept.
std::filesystem::path localPath(const std::string &utf8);

// `path` without the extended-length prefix, for the shell and for people.
std::string displayText(const std::filesystem::path &path);

} // namespace platform
