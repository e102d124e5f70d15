#include "remote/localname.h"

#include "platform/names.h"

namespace remote {

bool usableName(const std::string &name)
{
    return !platform::nameProblem(name);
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
