/*
 * Finds a name clash by asking the disk which name it stores for a path, and words the cause.
 */
#include "mirror/onename.h"

#include "platform/files.h"
#include "platform/names.h"

std::string oneNameCause(const std::string &first, const std::string &second, bool folder)
{
    return first + " and " + second + " are one name on this disk; " + second
        + (folder ? " and what it holds were not written" : " was not written");
}

std::optional<std::string> shortNameClash(const std::filesystem::path &local, const Tree::Node &node)
{
    // Most names end here, without a look at the disk.
    if (!platform::looksLikeShortName(node.name))
        return std::nullopt;
    const auto stored = platform::storedName(local);
    // A stored name that differs only in letter case is no short-name clash.
    if (!stored || platform::nameKey(*stored, true) == platform::nameKey(node.name, true))
        return std::nullopt;
    return oneNameCause(*stored, node.name, node.isfolder());
}
