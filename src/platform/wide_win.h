#pragma once
// UTF-8 and the UTF-16 of the wide Win32 functions, for the layer's own use.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN  // the shell's and COM's headers come where they are used
#endif
#include <windows.h>

#include "platform/paths.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace platform::win {

std::wstring widen(const std::string &utf8);
std::string narrow(const wchar_t *text, size_t length);
inline std::string narrow(const std::wstring &text)
{
    return narrow(text.data(), text.size());
}

// A path as people write it, without the extended-length prefix: the form
// that failure texts carry.
inline std::filesystem::path shown(const std::filesystem::path &path)
{
    return fromUtf8(displayText(path));
}

[[noreturn]] inline void fail(const char *what, const std::filesystem::path &path, DWORD error)
{
    throw std::filesystem::filesystem_error(what, shown(path),
                                            std::error_code(int(error), std::system_category()));
}

} // namespace platform::win
