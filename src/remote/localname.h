#pragma once
// Which remote names may become local ones, and the names a copy takes
// beside another of the same name.
#include <string>

namespace remote {

// A name that the local system takes as one entry of a folder
// (platform::nameProblem finds none).
bool usableName(const std::string &name);

// The name of the `n`-th copy beside a file named `name`, as browsers number
// their downloads: `name` itself for n = 1, else " (n)" before the
// extension ("Report.docx" -> "Report (2).docx", "README" -> "README (2)",
// ".profile" -> ".profile (2)").
std::string numberedName(const std::string &name, int n);

} // namespace remote
