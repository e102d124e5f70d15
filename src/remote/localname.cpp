#include "remote/localname.h"

namespace remote {

bool usableName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos;
}

std::string numberedName(const std::string &name, int n)
{
    if (n <= 1)
        return name;
    const std::string mark = " (" + std::to_string(n) + ")";
    const auto dot = name.rfind('.');
    // A leading dot begins the name, not an extension.
    if (dot == std::string::npos || dot == 0)
        return name + mark;
    return name.substr(0, dot) + mark + name.substr(dot);
}

} // namespace remote
