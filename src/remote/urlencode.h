#pragma once
#include <string>

namespace remote {

// Percent-encodes every byte of the UTF-8 text except ASCII letters, digits
// and "_.-~/".
std::string percent_encode(const std::string &path);

} // namespace remote
