#pragma once
// The desktop's open operation. Each call gives nothing when the open was
// handed on, else a text that names the target and the cause.
#include <optional>
#include <string>

namespace platform {

// A local file or folder with its default application. Windows: the shell's
// open of the absolute path, returning at once. macOS: `open` with the text,
// waiting for it to end. Elsewhere: xdg-open on the absolute path, detached.
[[nodiscard]] std::optional<std::string> openPath(const std::string &path);
// A URL (or any text that the opener accepts), passed on unchanged.
[[nodiscard]] std::optional<std::string> openText(const std::string &text);

} // namespace platform
