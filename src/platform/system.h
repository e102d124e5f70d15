#pragma once
// Facts about the running process that each system gives in its own way.
#include <ctime>
#include <string>
#include <vector>

namespace platform {

#if defined(_WIN32)
inline constexpr bool IS_WINDOWS = true;
inline const std::string OS_NAME = "Windows";
#elif defined(__APPLE__)
inline constexpr bool IS_WINDOWS = false;
inline const std::string OS_NAME = "Darwin";
#else
inline constexpr bool IS_WINDOWS = false;
inline const std::string OS_NAME = "Linux";
#endif

unsigned long long processId();
// The system's identifier of the calling thread.
unsigned long long threadId();
// False only when no process with this id runs now (an id that the system
// may since have given to another process counts as running).
bool processAlive(unsigned long long pid);
// The processors that this process may run on (at least 1).
unsigned processorsAvailable();
// `t` in the local zone, safely from any thread.
std::tm localTime(std::time_t t);

// The command line as UTF-8. Windows hands `argv` over in the ANSI code
// page, so there the wide command line is read instead.
std::vector<std::string> utf8Arguments(int argc, char **argv);

// The program is a windowed one on Windows, which gets no console of its
// own: when started from a console with nothing redirected, its standard
// output and error go to that console (as UTF-8). Elsewhere nothing to do.
void useParentConsole();
// Gives the console back as it was (its code page); also done at exit.
void releaseParentConsole();

// Whether the program's printed lines reach anybody: it has a console (its
// parent's, taken by useParentConsole) or a standard output or error that
// goes to a file or a pipe. On Windows a program started from Explorer or a
// shortcut has neither; elsewhere a program counts as always having one.
bool hasConsole();
// Shows the failure that ends the program where its printed lines reach
// nobody: on Windows without a console (hasConsole), in a message box, and
// returns once the user has closed it; otherwise nothing (the caller prints
// the text as always).
void showError(const std::string &title, const std::string &text);

} // namespace platform
