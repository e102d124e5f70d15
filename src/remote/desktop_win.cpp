#include "remote/desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <stdexcept>

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace remote {

namespace {

// The shell's open operation; returns at once. ShellExecuteW reports success
// with a value above 32. Some shell extensions need COM on the calling thread,
// and callers include background threads.
void shellOpen(const QString &text)
{
    const std::wstring w = text.toStdWString();
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto rc = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com))
        CoUninitialize();
    if (rc > 32)
        return;
    std::string reason;
    switch (rc) {
    case SE_ERR_FNF:
    case SE_ERR_PNF:
        reason = "file not found";
        break;
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        reason = "no application is associated with this type";
        break;
    case SE_ERR_ACCESSDENIED:
        reason = "access denied";
        break;
    default:
        reason = "error " + std::to_string(static_cast<long long>(rc));
    }
    throw DesktopError("Can not open " + text.toStdString() + ": " + reason);
}

class SystemDesktop : public Desktop {
public:
    void openPath(const std::string &path) override
    {
        shellOpen(QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absoluteFilePath()));
    }

    void openUrl(const std::string &url) override { shellOpen(QString::fromStdString(url)); }
    // The shell's open already reports its failures.
    void openPathChecked(const std::string &path) override { openPath(path); }
    void openUrlChecked(const std::string &url) override { openUrl(url); }
};

} // namespace

Desktop &systemDesktop()
{
    static SystemDesktop d;
    return d;
}

} // namespace remote
