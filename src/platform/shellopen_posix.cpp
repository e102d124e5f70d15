#include "platform/shellopen.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace platform {

namespace {

#ifdef __APPLE__
const char *const OPENER = "open";
#else
const char *const OPENER = "xdg-open";
#endif

// Why the opener ended with `status`.
std::string verdict(int status)
{
    const std::string opener = OPENER;
    if (WIFSIGNALED(status))
        return opener + " ended by signal " + std::to_string(WTERMSIG(status));
    const int code = WEXITSTATUS(status);
#ifdef __APPLE__
    return "open found no application for it (status " + std::to_string(code) + ")";
#else
    const std::string tail = " (xdg-open status " + std::to_string(code) + ")";
    switch (code) {
    case 2:
        return "it does not exist" + tail;
    case 3:
        return "no program to open it was found" + tail;
    case 4:
        return "the program that opens it failed" + tail;
    default:
        return "xdg-open failed" + tail;
    }
#endif
}

// Starts the opener with `text` as its only argument (no shell reads the
// text) and waits for it as `check` says, at most `wait`. A child still
// running after the wait is left to itself; a thread of its own collects it
// when it ends.
std::optional<std::string> run(const std::string &text, OpenCheck check, std::chrono::seconds wait)
{
    std::string program = OPENER;
    std::string argument = text;
    char *argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0)
        return "Can not open " + text + ": " + program + " could not be started";

    struct Outcome {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        int status = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread([pid, outcome] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> lock(outcome->mutex);
        outcome->done = true;
        outcome->status = status;
        outcome->ended.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(outcome->mutex);
    if (!outcome->ended.wait_for(lock, wait, [&] { return outcome->done; }) || check == OpenCheck::Started)
        return std::nullopt;
    if (WIFEXITED(outcome->status) && WEXITSTATUS(outcome->status) == 0)
        return std::nullopt;
    return "Can not open " + text + ": " + verdict(outcome->status);
}

#ifdef __APPLE__
// `open` answers once it has handed the text on or found no application, so
// it is always waited for.
std::chrono::seconds waitFor(OpenCheck)
{
    return std::chrono::hours(24);
}
#else
// xdg-open ends at once when it finds no program, and soon after handing the
// text to one; some desktops keep it running as long as the program runs.
std::chrono::seconds waitFor(OpenCheck check)
{
    return std::chrono::seconds(check == OpenCheck::Verdict ? 3 : 0);
}
#endif

} // namespace

std::optional<std::string> openPath(const std::string &path, OpenCheck check)
{
#ifdef __APPLE__
    return run(path, check, waitFor(check));
#else
    // Absolute, so that a name beginning with "-" is never read as an option.
    std::string p = std::filesystem::absolute(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return run(p, check, waitFor(check));
#endif
}

std::optional<std::string> openText(const std::string &text, OpenCheck check)
{
    return run(text, check, waitFor(check));
}

} // namespace platform
