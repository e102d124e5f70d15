#include "platform/paths.h"
#include "platform/shellopen.h"
#include "platform/wide_win.h"

#include <objbase.h>
#include <shellapi.h>

namespace platform {

namespace {

std::string reason(DWORD error, const std::wstring &file)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such file or folder";
    case ERROR_NO_ASSOCIATION:
        return "no application is associated with this type";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    default:
        break;
    }
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring w(text ? text : L"", n);
    if (text)
        LocalFree(text);
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.'))
        w.pop_back();
    // Some texts have a place for the file's name ("%1"), left as it is
    // since nothing was inserted.
    const std::wstring name = file.substr(file.find_last_of(L"\\/") + 1);
    for (size_t at = w.find(L"%1"); at != std::wstring::npos; at = w.find(L"%1", at + name.size()))
        w.replace(at, 2, name);
    return (w.empty() ? std::string("error") : win::narrow(w)) + " (" + std::to_string(error) + ")";
}

// The shell's open operation. No error dialog: the caller shows the text.
// Some shell extensions need COM on the calling thread, and callers include
// background threads that may end right after the call.
std::optional<std::string> shellOpen(const std::string &target)
{
    const std::wstring file = win::widen(target);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    const BOOL ok = ShellExecuteExW(&info);
    const DWORD error = GetLastError();
    if (SUCCEEDED(com))
        CoUninitialize();
    if (ok)
        return std::nullopt;
    return "Can not open " + target + ": " + reason(error, file);
}

} // namespace

// The shell's open reports its failures at once, so both checks are one.
std::optional<std::string> openPath(const std::string &path, OpenCheck)
{
    // The shell takes no "\\?\" paths.
    return shellOpen(displayText(localPath(path)));
}

std::optional<std::string> openText(const std::string &text, OpenCheck)
{
    return shellOpen(text);
}

} // namespace platform
