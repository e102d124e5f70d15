/*
 * Sets times on local paths; a folder's date text is parsed first, then goes through updatemtime.
 */
#include "remote/filetime.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace remote {

void updatemtime(const std::string &path, const DateTime &t)
{
    platform::setFileTimes(platform::localPath(path), toEpochSeconds(t));
}

void updatefoldertime(const std::string &localfolder, const std::string &date)
{
    // Nothing is caught here, so errors reach the caller.
    updatemtime(localfolder, parseFolderDate(date));
}

} // namespace remote
