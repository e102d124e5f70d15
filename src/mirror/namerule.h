#pragma once
// The name rule: which remote names may become local ones, and the local
// path of a node, made of them.
#include "mirror/Tree.h"
#include "remote/localname.h"

#include <filesystem>
#include <optional>
#include <string>

// A name that the local system takes as one entry of a folder
// (platform::nameProblem).
using remote::usableName;

// Why a node can not be written locally: the first name on its full path
// (the root's excepted) that the local system would not take as one entry
// of its folder, with the cause; nothing when every one is usable.
std::optional<std::string> nameProblemOf(const Tree::Node &node);

// True when a node may be written locally (nameProblemOf finds nothing).
bool nameok(const Tree::Node &node);

// The node's local path below `top` (the mirror's destination, in the form
// of platform::localPath), each name joined by platform::inFolder: it never
// leaves `top`. Raises platform::UnusableName when nameok is false.
std::filesystem::path localPathIn(const std::filesystem::path &top, const Tree::Node &node);
