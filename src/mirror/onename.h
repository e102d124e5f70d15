#pragma once
// Two remote names that the destination takes for one entry: the second is
// never written over the first, and fails with a cause that names both.
#include "mirror/Tree.h"

#include <filesystem>
#include <optional>
#include <string>

// "Report.doc and report.DOC are one name on this disk; report.DOC was not
// written" (for a folder: "... SUB and what it holds were not written").
std::string oneNameCause(const std::string &first, const std::string &second, bool folder);

// The cause when `node`'s name has the form of an 8.3 short name and its
// local path `local` reaches an entry that the folder holds under another
// (long) name: writing there would replace that entry.
std::optional<std::string> shortNameClash(const std::filesystem::path &local, const Tree::Node &node);
