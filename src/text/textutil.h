#pragma once
#include "text/ascii.h"

#include <string>

namespace remote {

// ASCII lower case, for scheme and header names.
inline std::string lower(std::string s)
{
    return text::asciiLower(std::move(s));
}

// Without blanks, tabs and line ends at both ends.
inline std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace remote
