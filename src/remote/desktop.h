#pragma once
#include <stdexcept>
#include <string>

namespace remote {

// The desktop's open operation. Tests install a recorder in its place.
class Desktop {
public:
    virtual ~Desktop() = default;
    // A local file or folder, with its default application.
    virtual void openPath(const std::string &path) = 0;
    // A URL (or any text the system's opener accepts), normally in the web browser.
    virtual void openUrl(const std::string &url) = 0;
    // The same, but an opener that cannot start, or that answers at once
    // that it cannot open the text (no program for the type), raises
    // DesktopError. The system's opener may wait a moment for that answer:
    // call these from a worker thread. By default, the unchecked open.
    virtual void openPathChecked(const std::string &path) { openPath(path); }
    virtual void openUrlChecked(const std::string &url) { openUrl(url); }
};

// An open that the desktop could not carry out; the text gives the cause.
class DesktopError : public std::runtime_error {
public:
    explicit DesktopError(const std::string &what) : std::runtime_error(what) {}
};

// The system's own opener: the shell's open operation on Windows, the `open`
// command on macOS, xdg-open elsewhere. Failures of the unchecked opens on
// Windows raise DesktopError naming the target; elsewhere they print a line
// and return.
Desktop &systemDesktop();

// The opener in use: the system's own unless one was installed.
Desktop &desktop();
// Installs `d` (not owned) as the opener; nullptr restores the system's.
void setDesktop(Desktop *d);

void os_open(const std::string &filename);
void url_open(const std::string &url);
// os_open and url_open that raise DesktopError when nothing could be opened.
void os_open_checked(const std::string &filename);
void url_open_checked(const std::string &url);
// The mirror's open of its text as given (a folder path or a URL); the same
// as url_open, which on Windows is the shell's open of the unchanged text.
void startfile(const std::string &text);

} // namespace remote
