#pragma once
// Where the user already has a copy of a remote file or folder: for "Show
// in folder" on a row.
#include <optional>
#include <string>

namespace localcopies {

struct Where {
    std::string downloadFolder;  // ends with a separator; may be empty
    std::string cache;           // the cache's top folder, ends with "/"; may be empty
};

// The local copy of the entry `name` of the remote folder `folderPath`
// below `base` (a folder when `isFolder`), looked for in turn:
// - a copy in the download folder whose record names this file (under
//   its name or a numbered one, see remote::numberedName);
// - in a mirror below the download folder: the folder of the mirror of
//   `folderPath` (named after its last folder) holding the entry, or, for
//   a folder, the mirror of the folder itself;
// - for a file, its copy in the cache.
// The copy's path, or nothing when none is there.
std::optional<std::string> find(const Where &where, const std::string &base, const std::string &folderPath,
                                const std::string &name, bool isFolder);

} // namespace localcopies
