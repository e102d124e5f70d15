#pragma once
#include <string>
#include <utility>
#include <vector>

namespace remote {

// Header fields of a request or a response, in order, as name and value.
using Headers = std::vector<std::pair<std::string, std::string>>;

} // namespace remote
