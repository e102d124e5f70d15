#include "platform/userfolder.h"
#include "platform/wide_win.h"

namespace platform {

std::string applicationDataFolder()
{
    // Windows matches variable names in any letter case itself. An empty
    // value also gives 0, with no error set.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (n == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? "%appdata%" : "";
    std::wstring value(n, L'\0');
    const DWORD len = GetEnvironmentVariableW(L"APPDATA", value.data(), n);
    value.resize(len < n ? len : 0);
    return win::narrow(value);
}

} // namespace platform
