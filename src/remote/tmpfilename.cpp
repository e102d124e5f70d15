#include "remote/tmpfilename.h"

#include "platform/system.h"
#include "remote/localtime.h"

namespace remote {

std::string tmpfilename(const std::string &filename)
{
    return filename + "__ZRK" + std::to_string(platform::processId()) + "_" + std::to_string(platform::threadId())
        + "_" + localTimeText("%m%d%H%M%S");
}

} // namespace remote
