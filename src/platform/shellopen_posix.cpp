#include "platform/shellopen.h"

#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace platform {

namespace {

// Starts `program` with `text` as its only argument; no shell reads the text.
std::optional<std::string> run(const char *program, const std::string &text, bool wait)
{
    std::string arg = text;
    char *argv[] = {const_cast<char *>(program), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return "Can not open " + text + ": " + program + " could not be started";
    if (wait) {
        int status = 0;
        waitpid(pid, &status, 0);
    } else {
        // Detached: the opener may outlive the call; its end is only collected.
        std::thread([pid] {
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
    }
    return std::nullopt;
}

} // namespace

#ifdef __APPLE__
// `open` waits for nothing itself; its outcome tells nothing useful here.
std::optional<std::string> openPath(const std::string &path)
{
    return run("open", path, true);
}

std::optional<std::string> openText(const std::string &text)
{
    return run("open", text, true);
}
#else
std::optional<std::string> openPath(const std::string &path)
{
    // Absolute, so that a name beginning with "-" is never read as an option.
    std::string p = std::filesystem::absolute(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return run("xdg-open", p, false);
}

std::optional<std::string> openText(const std::string &text)
{
    return run("xdg-open", text, false);
}
#endif

} // namespace platform
