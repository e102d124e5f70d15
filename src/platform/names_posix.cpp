#include "platform/names.h"

namespace platform {

std::size_t nameLength(const std::string &utf8)
{
    return utf8.size();
}

namespace detail {

// POSIX takes every byte but "/" and NUL.
std::optional<std::string> systemProblem(const std::string &)
{
    return std::nullopt;
}

} // namespace detail

} // namespace platform
