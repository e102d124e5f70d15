#include "remote/desktop.h"

#include <atomic>

namespace remote {

namespace {
// Read from background threads while a test may install a recorder.
std::atomic<Desktop *> installed{nullptr};
} // namespace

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
