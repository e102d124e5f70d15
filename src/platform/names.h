#pragma once
// Local names made from remote ones. Every local path that is written below
// a folder from a name that came from elsewhere (a listing, an archive's
// entry) is made by inFolder(), which refuses a name that the local system
// would read as anything but one entry of that folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// The most a name may hold, in the units of nameLength().
inline constexpr std::size_t MAX_NAME_LENGTH = 255;

// The length of a UTF-8 name as the file system counts it: bytes on POSIX,
// UTF-16 units on Windows (never more than the bytes).
std::size_t nameLength(const std::string &utf8);

// Why `utf8` can not be one entry of a local folder, or nothing when it can.
// On every system: empty, "." or "..", a "/" or "\", a NUL character, or
// longer than MAX_NAME_LENGTH. On Windows also: a ":" (a drive, "C:x", or a
// stream, "a:b"), one of <>"|?*, a control character, a device (CON, PRN,
// AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, in any letter case, also with
// an extension or trailing blanks and dots), and a blank or a period at
// the end (Windows drops them).
std::optional<std::string> nameProblem(const std::string &utf8);

// `utf8` as a file system compares names, so that two names of one key are
// one entry of a folder: with `foldCase`, every letter upper-cased one by one
// (ordinal, as Windows compares; no locale's rules); on Windows also without
// the blanks and periods that end it, which Windows drops.
std::string nameKey(const std::string &utf8, bool foldCase);

// True when `utf8` has the form of an 8.3 short name that Windows makes for
// a longer one: a "~" followed by digits in a stem of at most 8 characters,
// and an extension of at most 3 ("REPORT~1.DOC").
bool looksLikeShortName(const std::string &utf8);

// A name that nameProblem() refuses; the text names it and gives the cause.
class UnusableName : public std::runtime_error {
public:
    UnusableName(const std::string &name, const std::string &cause);
    const std::string &name() const { return m_name; }
    const std::string &cause() const { return m_cause; }

private:
    std::string m_name;
    std::string m_cause;
};

// The entry `name` (UTF-8) of `folder` (a path in the form of localPath()):
// always directly inside `folder`. Raises UnusableName for a name that
// nameProblem() refuses.
std::filesystem::path inFolder(const std::filesystem::path &folder, const std::string &name);

} // namespace platform
