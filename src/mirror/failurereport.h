#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One thing a mirror run could not put in place.
struct MirrorFailure {
    enum class Kind { Folder, File };
    Kind kind = Kind::File;
    std::string remotePath;  // as requested, below the base URL
    std::string localPath;
    std::string cause;
    std::string relativePath;  // below the mirrored folder, "/" for the folder itself
};

// One line a failure, its path below the mirrored folder: "folder PATH:
// CAUSE" or "file   PATH: CAUSE".
std::string failureLine(const MirrorFailure &failure);

// The plain-text report of a run's failures, as written to its file;
// `unlisted` more failed beyond those listed.
std::string failureReport(const std::string &source, const std::string &destination,
                          const std::vector<MirrorFailure> &failures, std::size_t unlisted = 0);

// Writes the report into `folder` (made when missing) under a name of its
// own and gives the file's path. Raises when it can not be written.
std::string writeFailureReport(const std::string &folder, const std::string &source,
                               const std::string &destination, const std::vector<MirrorFailure> &failures,
                               std::size_t unlisted = 0);
