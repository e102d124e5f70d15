#include "mirror/ownfiles.h"

#include "mirror/fetchrecord.h"
#include "mirror/localtree.h"
#include "text/ascii.h"

#include <algorithm>

namespace ownfiles {

std::optional<std::string> clash(const Tree::Node &node)
{
    const bool top = node.parent && node.parent->type == Tree::TYPE_ROOT;
    if (top && FetchRecord::isOwnName(node.name))
        return "\"" + node.name + "\" is the mirror's own file (its record of fetched files); it is not written";
    // Compared in capitals: on Windows and macOS "__zrk" would be the same file.
    const std::string upper = text::asciiUpper(node.name);
    if (localtree::temporaryOwner(upper))
        return "\"" + node.name + "\" is named like the mirror's own temporary files; it is not written";
    return std::nullopt;
}

} // namespace ownfiles
