#pragma once
// Pages as a server sends them compressed.
#include <string>

namespace testsupport {

// `data` in the gzip format, compressed as far as zlib goes.
std::string gzip(const std::string &data);

} // namespace testsupport
