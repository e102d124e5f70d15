#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cmdline {

struct Args {
    std::optional<std::string> cmd;
    std::optional<std::string> baseurl;
    std::optional<std::string> rfp;
    std::optional<std::string> lfolder;
    std::optional<std::string> geo;
};

// Keeps the process's command line (program name first) for `parse`, as
// UTF-8 on every system (Windows hands `argv` over in its ANSI code page).
void setProcessArguments(int argc, char **argv);
const std::vector<std::string> &processArguments();

// Outcome of reading a command line: the options, or the status with which
// the process must end (0 after help, 2 after a rejected command line).
struct ParseOutcome {
    std::optional<Args> args;
    int exitStatus = 0;
};

// Reads `argv` (program name first). Help goes to `out`, rejections to `err`.
ParseOutcome parseArguments(const std::vector<std::string> &argv, std::ostream &out, std::ostream &err);

// "Parse: cmd = ..., baseurl = ..., rfp = ..., lfolder = ..., geo = ..."
std::string parseLine(const Args &args);

// Reads the process's command line, prints the "Parse:" line and returns
// the options; ends the process on help (0) or rejection (2).
Args parse();

// Ends the process with `status` after a command line that can not be used:
// `text` goes to `stream` (standard output or error, as the caller's rule
// is) and, where nobody would read it there (Windows, started from Explorer
// or a shortcut), into a message box first.
[[noreturn]] void refuse(const std::string &text, std::ostream &stream, int status);

// True when the text is present and not empty.
inline bool given(const std::optional<std::string> &v) { return v && !v->empty(); }

} // namespace cmdline
