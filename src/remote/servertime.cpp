// The server's file time set on a local copy: apart from filetime.cpp, as
// it reads HTTP dates through libcurl and the Windows checks build the rest
// without it.
#include "remote/filetime.h"

namespace remote {

void updatefiletime(const std::string &localfile, const std::string &lastModified)
{
    updatemtime(localfile, parseHttpDate(lastModified));
}

} // namespace remote
