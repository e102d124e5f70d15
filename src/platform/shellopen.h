#pragma once
// The desktop's open operation. Each call gives nothing when the open was
// handed on, else a text "Can not open {target}: {cause}".
#include <optional>
#include <string>

namespace platform {

// How much of the opener's answer a call waits for. The Windows shell
// answers at once either way.
enum class OpenCheck {
    // Only that the opener could start: xdg-open is left to run detached;
    // macOS's `open` is waited for and its outcome not looked at.
    Started,
    // Also the opener's verdict: that it found no program for the target, or
    // that the target is missing. xdg-open's verdict is awaited for a few
    // seconds, the time it takes to fail; one that runs on is taken as a
    // success. Call from a worker thread.
    Verdict,
};

// A local file or folder with its default application. Windows: the shell's
// open of the absolute path, returning at once. macOS: `open` with the text.
// Elsewhere: xdg-open on the absolute path.
[[nodiscard]] std::optional<std::string> openPath(const std::string &path, OpenCheck check = OpenCheck::Started);
// A URL (or any text that the opener accepts), passed on unchanged.
[[nodiscard]] std::optional<std::string> openText(const std::string &text, OpenCheck check = OpenCheck::Started);

} // namespace platform
