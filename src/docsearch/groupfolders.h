#pragma once
// Where each working group keeps its meetings in the archive, below the
// archive's top folder ("/ftp" on the public server).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace docsearch {

// Key and folder ("tsg_sa/WG2_Arch"), in the order of the meeting-name
// lists.
extern const std::vector<std::pair<std::string, std::string>> GROUP_FOLDERS;

// The folder of group `key` (upper case), or none for an unknown key.
std::optional<std::string> groupFolder(const std::string &key);

// "SP, S1, S2, ...": the keys known, for a message.
std::string knownGroups();

// The archive's top folder for a folder below it: the part of `path`
// before its first "tsg_..." folder, or `path` itself when it holds none
// (ends with "/").
std::string archiveTop(const std::string &path);

} // namespace docsearch
