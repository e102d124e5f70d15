#include "remote/tmpfilename.h"

#include "platform/names.h"
#include "platform/system.h"
#include "remote/localtime.h"

namespace remote {

std::string tmpfilename(const std::string &filename)
{
    const std::string suffix = "__ZRK" + std::to_string(platform::processId()) + "_"
        + std::to_string(platform::threadId()) + "_" + localTimeText("%m%d%H%M%S");
    std::string stem = filename;
    while (!stem.empty() && platform::nameLength(stem + suffix) > platform::MAX_NAME_LENGTH) {
        // The last character goes: its continuation bytes, then its lead.
        std::size_t cut = stem.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.erase(cut);
    }
    return stem + suffix;
}

} // namespace remote
