#pragma once
// The name rule: which remote names may become local ones.
#include "mirror/Tree.h"
#include "remote/localname.h"

#include <string>

// Not empty, "." or "..", and holds neither "/" nor "\".
using remote::usableName;

// True when a node may be written locally: no name on its full path (the
// root's excepted) is "", "." or "..", or holds "/" or "\".
bool nameok(const Tree::Node &node);
