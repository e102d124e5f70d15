#include "platform/paths.h"
#include "platform/wide_win.h"

namespace fs = std::filesystem;

namespace platform {

namespace win {

std::wstring widen(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

std::string narrow(const wchar_t *text, size_t length)
{
    if (length == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), s.data(), n, nullptr, nullptr);
    return s;
}

} // namespace win

namespace {

const std::wstring PREFIX = L"\\\\?\\";
const std::wstring UNC_PREFIX = L"\\\\?\\UNC\\";

bool startsWith(const std::wstring &s, const std::wstring &head)
{
    return s.compare(0, head.size(), head) == 0;
}

// Windows drops the blanks at the end of a path unless a separator follows
// them. Names may end so (a remote "trail "), and the prefixed form keeps them.
bool endsInBlank(const std::wstring &path)
{
    return !path.empty() && path.back() == L' ';
}

} // namespace

fs::path fromUtf8(const std::string &utf8)
{
    return fs::path(win::widen(utf8));
}

std::string toUtf8(const fs::path &path)
{
    return win::narrow(path.native());
}

fs::path localPath(const std::string &utf8)
{
    std::wstring text = win::widen(utf8);
    // Windows takes a prefixed path exactly as written, so a prefixed text
    // is normalised like any other: without its prefix, then prefixed again.
    if (startsWith(text, UNC_PREFIX))
        text = L"\\\\" + text.substr(UNC_PREFIX.size());
    else if (startsWith(text, PREFIX))
        text = text.substr(PREFIX.size());
    if (endsInBlank(text))
        text += L'\\';  // goes again below
    // GetFullPathNameW, not std::filesystem::absolute: under mingw the
    // latter reads "\\server\share" as a folder of the current drive.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(text.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            win::fail("cannot make absolute path", fs::path(text), GetLastError());
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    // A trailing "\" goes, except after a drive ("C:\") or a share
    // ("\\server\share\"), where it makes the root.
    const bool unc = startsWith(full, L"\\\\");
    size_t rootEnd = full.find(L'\\', unc ? 2 : 0);
    if (unc && rootEnd != std::wstring::npos)
        rootEnd = full.find(L'\\', rootEnd + 1);
    while (rootEnd != std::wstring::npos && full.size() > rootEnd + 1 && full.back() == L'\\')
        full.pop_back();
    if (unc)  // a network share: \\server\share\...
        return fs::path(UNC_PREFIX + full.substr(2));
    return fs::path(PREFIX + full);
}

std::string displayText(const fs::path &path)
{
    const std::wstring &n = path.native();
    if (startsWith(n, UNC_PREFIX))
        return win::narrow(L"\\\\" + n.substr(UNC_PREFIX.size()));
    if (startsWith(n, PREFIX))
        return win::narrow(n.substr(PREFIX.size()));
    return win::narrow(n);
}

} // namespace platform
