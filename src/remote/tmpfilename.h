#pragma once
#include <string>

namespace remote {

// The name under which a download receives its body beside the target:
// "{file}__ZRK{pid}_{thread}_{%m%d%H%M%S}", so that writers in other threads
// and processes never share one. A file name too long to take the suffix
// within a name's limit (platform::MAX_NAME_LENGTH) is cut, on a character
// boundary, for the temporary name: the suffix stays whole, so the name is
// still known as a temporary one (localtree::temporaryOwner).
std::string tmpfilename(const std::string &filename);

} // namespace remote
