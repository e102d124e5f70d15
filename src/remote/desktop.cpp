#include "remote/desktop.h"

#include "platform/shellopen.h"
#include "platform/system.h"
#include "text/printline.h"

#include <atomic>

namespace remote {

namespace {

// Read from background threads while a test may install a recorder.
std::atomic<Desktop *> installed{nullptr};

using platform::OpenCheck;

// An unchecked open that failed: Windows' shell says so at once and the
// caller hears it; elsewhere the opener's failure to start is printed.
void report(const std::optional<std::string> &failure)
{
    if (!failure)
        return;
    if (platform::IS_WINDOWS)
        throw DesktopError(*failure);
    printLine(*failure);
}

void raise(const std::optional<std::string> &failure)
{
    if (failure)
        throw DesktopError(*failure);
}

class SystemDesktop : public Desktop {
public:
    void openPath(const std::string &path) override { report(platform::openPath(path)); }
    void openUrl(const std::string &url) override { report(platform::openText(url)); }
    void openPathChecked(const std::string &path) override
    {
        raise(platform::openPath(path, OpenCheck::Verdict));
    }
    void openUrlChecked(const std::string &url) override { raise(platform::openText(url, OpenCheck::Verdict)); }
};

} // namespace

Desktop &systemDesktop()
{
    static SystemDesktop d;
    return d;
}

Desktop &desktop()
{
    Desktop *d = installed.load();
    return d ? *d : systemDesktop();
}

void setDesktop(Desktop *d)
{
    installed.store(d);
}

void os_open(const std::string &filename)
{
    desktop().openPath(filename);
}

void url_open(const std::string &url)
{
    desktop().openUrl(url);
}

void os_open_checked(const std::string &filename)
{
    desktop().openPathChecked(filename);
}

void url_open_checked(const std::string &url)
{
    desktop().openUrlChecked(url);
}

void startfile(const std::string &text)
{
    desktop().openUrl(text);
}

} // namespace remote
