#pragma once
// Work that may never end (a proxy script's loop), run where it can be given
// up: a child process, killed at the deadline, on systems with fork; a thread
// of its own, left behind at the deadline, elsewhere.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace winproxy {

// How `why` begins when the work ended without returning (a crash).
inline const std::string ENDED_ABNORMALLY = "the evaluation ended abnormally";

// The text that `work` returned, or nothing when it did not return within
// `limit`, ended abnormally or could not be started (`why` says which). In
// the child process `work` may not print; its standard streams lead nowhere.
std::optional<std::string> runBounded(const std::function<std::string()> &work, std::chrono::milliseconds limit,
                                      std::string &why);

} // namespace winproxy
