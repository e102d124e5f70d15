#pragma once
// The destination side of a mirror: what the engine may write, and the
// leftovers of runs that were killed.
#include <filesystem>
#include <optional>
#include <string>

namespace localtree {

// Whether `name` is a temporary download name ("NAME__ZRK<pid>_<thread>_
// <10 digits>"), and the process that made it.
std::optional<unsigned long long> temporaryOwner(const std::string &name);

// Removes from `folder` (not below it) the temporary files of processes that
// no longer run. Gives the number removed; errors are ignored.
int removeStaleTemporaries(const std::filesystem::path &folder);

// Creates and removes a small file in `folder`: the cause when the folder
// does not take new files.
[[nodiscard]] std::optional<std::string> writeProbe(const std::filesystem::path &folder);

// Whether the file system of `folder` takes names in another letter case for
// the same entry: a probe file is made, looked for under its name in upper
// case, and removed. Always true on Windows; false when no probe can be made.
bool foldsLetterCase(const std::filesystem::path &folder);

} // namespace localtree
