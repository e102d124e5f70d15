#include "platform/names.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "text/ascii.h"


namespace fs = std::filesystem;

namespace platform {

namespace detail {

// The rules of this system beyond those of every system (names_win.cpp,
// names_posix.cpp).
std::optional<std::string> systemProblem(const std::string &utf8);

} // namespace detail

UnusableName::UnusableName(const std::string &name, const std::string &cause)
    : std::runtime_error("\"" + name + "\" can not be a local name: " + cause), m_name(name), m_cause(cause)
{
}

std::optional<std::string> nameProblem(const std::string &utf8)
{
    if (utf8.empty())
        return "it is empty";
    if (utf8 == "." || utf8 == "..")
        return "\"" + utf8 + "\" names a folder, not an entry of it";
    if (utf8.find('/') != std::string::npos)
        return "it holds the separator \"/\"";
    // A separator on Windows; refused everywhere, so that a copy made on
    // one system can be taken to the other.
    if (utf8.find('\\') != std::string::npos)
        return "it holds the separator \"\\\"";
    if (utf8.find('\0') != std::string::npos)
        return "it holds a NUL character";
    if (const auto why = detail::systemProblem(utf8))
        return why;
    const std::size_t length = nameLength(utf8);
    if (length > MAX_NAME_LENGTH)
        return "it is " + std::to_string(length) + (IS_WINDOWS ? " UTF-16 units" : " bytes")
            + " long, more than the " + std::to_string(MAX_NAME_LENGTH) + " that a name may have";
    return std::nullopt;
}

bool looksLikeShortName(const std::string &utf8)
{
    const auto dot = utf8.rfind('.');
    const std::string stem = dot == std::string::npos ? utf8 : utf8.substr(0, dot);
    const std::size_t extension = dot == std::string::npos ? 0 : utf8.size() - dot - 1;
    if (stem.empty() || stem.size() > 8 || extension > 3)
        return false;
    const auto tilde = stem.find('~');
    if (tilde == std::string::npos || tilde + 1 >= stem.size())
        return false;
    return text::isAsciiDigit(stem[tilde + 1]);
}

fs::path inFolder(const fs::path &folder, const std::string &name)
{
    if (const auto why = nameProblem(name))
        throw UnusableName(name, *why);
    // A name without a root or a separator only ever appends.
    return folder / fromUtf8(name);
}

} // namespace platform
