#pragma once
// The files the engine keeps in a destination itself: the record of fetched
// files beside the copy's top folder, and the temporary files that
// downloads and the write test make in any folder. A remote entry of such a
// name is never written: it would overwrite the engine's file, or be taken
// for a leftover temporary file and removed by a later run.
#include "mirror/Tree.h"

#include <optional>
#include <string>

namespace ownfiles {

// The cause, when `node` has one of those names where it would be written.
std::optional<std::string> clash(const Tree::Node &node);

} // namespace ownfiles
