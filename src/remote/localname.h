#pragma once
// Which remote names may become local ones, and the names a copy takes
// beside another of the same name.
#include <string>

namespace remote {

// Not empty, "." or "..", and holds neither "/" nor "\": a name that stays
// one part of a local path on every system.
bool usableName(const std::string &name);

// The name of the `n`-th copy beside a file named `name`, as browsers number
// their downloads: `name` itself for n = 1, else " (n)" before the
// extension ("Report.docx" -> "Report (2).docx", "README" -> "README (2)",
// ".profile" -> ".profile (2)").
std::string numberedName(const std::string &name, int n);

} // namespace remote
