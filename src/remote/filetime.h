#pragma once
#include "net/datetime.h"

#include <filesystem>  // the error that updatemtime raises
#include <string>

namespace remote {

// Sets access and modification times of `path` to `t` read as UTC, whatever
// the local zone and its daylight-saving state. A path that can not be
// changed raises std::filesystem::filesystem_error.
void updatemtime(const std::string &path, const DateTime &t);
// Reads a server file time (see parseHttpDate) and sets it on `localfile`.
void updatefiletime(const std::string &localfile, const std::string &lastModified);
// Reads a folder date (see parseFolderDate) and sets it on `localfolder`.
void updatefoldertime(const std::string &localfolder, const std::string &date);

} // namespace remote
