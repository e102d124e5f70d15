#pragma once
#include <string>

namespace remote {

// The name under which a download receives its body beside the target:
// "{file}__ZRK{pid}_{thread}_{%m%d%H%M%S}", so that writers in other threads
// and processes never share one.
std::string tmpfilename(const std::string &filename);

} // namespace remote
