#pragma once
// Work that may never end (a proxy script's loop), run where it can be given
// up: a child process, ended at the deadline. With fork the child is a copy
// of the program that runs `work` at once; on Windows it is the program
// started anew with `childOption`, which hands its standard input to
// serveBoundedChild with the same `work` (see the launcher), in a job object
// that is ended at the deadline with whatever the child started.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace winproxy {

// How `why` begins when the work ended without returning (a crash).
inline const std::string ENDED_ABNORMALLY = "the evaluation ended abnormally";

// From the input text to the answer text; raises when it fails.
using BoundedWork = std::function<std::string(const std::string &input)>;

// The text that `work` returned for `input`, or nothing when it did not
// return within `limit`, ended abnormally or could not be started (`why`
// says which). In the child `work` may not print; its standard output is
// the answer's way (Windows) or leads nowhere.
std::optional<std::string> runBounded(const std::string &childOption, const BoundedWork &work,
                                      const std::string &input, std::chrono::milliseconds limit, std::string &why);

// The child's side, in a program started with the child option: reads the
// whole standard input, writes what `work` made of it on standard output
// and gives the exit status (0, or 2 when `work` raised).
int serveBoundedChild(const BoundedWork &work);

} // namespace winproxy
