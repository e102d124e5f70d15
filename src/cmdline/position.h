#pragma once
#include <optional>
#include <string>
#include <utility>

namespace cmdline {

// Reads a window position "NxM" (x first; "X" serves as well). Absent or
// empty text gives no position; text of another form gives none either,
// after a line on standard output.
std::optional<std::pair<int, int>> parsePosition(const std::optional<std::string> &text);

} // namespace cmdline
