#include "remote/desktop.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#ifndef __APPLE__
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;
#endif

namespace remote {

namespace {

#ifdef __APPLE__
// `open` with the text as its only argument; waits until it ends and, as
// there is nothing useful to do with it, ignores its outcome.
void openText(const std::string &text)
{
    QProcess::execute(QStringLiteral("open"), {QString::fromStdString(text)});
}

// `open` answers once it has handed the text on, or found no application.
void openTextChecked(const std::string &text)
{
    const int code = QProcess::execute(QStringLiteral("open"), {QString::fromStdString(text)});
    if (code == -2)
        throw DesktopError("open could not be started");
    if (code != 0)
        throw DesktopError("open found no application for it (status " + std::to_string(code) + ")");
}
#else
// The desktop's default application through xdg-open, started detached with
// an argument list so that no shell ever reads the text.
void openText(const std::string &text)
{
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(text)}))
        std::cout << "Can not open " << text << ": xdg-open could not be started" << std::endl;
}

// How long a checked open waits for xdg-open's verdict. It ends at once
// when it finds no program, and soon after handing the text to one; some
// desktops keep it running as long as the program runs.
constexpr auto OPENER_WAIT = std::chrono::seconds(3);

std::string exitReason(int status)
{
    if (WIFSIGNALED(status))
        return "xdg-open ended by signal " + std::to_string(WTERMSIG(status));
    const int code = WEXITSTATUS(status);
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
}

// xdg-open as above, but its start and its early exit status are looked at.
// A child still running after the wait is left to itself; a thread of its
// own collects it when it ends.
void openTextChecked(const std::string &text)
{
    std::string program = "xdg-open";
    std::string argument = text;
    char *argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0)
        throw DesktopError("xdg-open could not be started: " + std::string(std::strerror(rc)));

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
    if (!outcome->ended.wait_for(lock, OPENER_WAIT, [&] { return outcome->done; }))
        return;
    if (WIFEXITED(outcome->status) && WEXITSTATUS(outcome->status) == 0)
        return;
    throw DesktopError(exitReason(outcome->status));
}
#endif

// Absolute, so that a name beginning with "-" is never read as an option.
std::string absolute(const std::string &path)
{
#ifdef __APPLE__
    return path;
#else
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
#endif
}

class SystemDesktop : public Desktop {
public:
    void openPath(const std::string &path) override { openText(absolute(path)); }
    void openUrl(const std::string &url) override { openText(url); }
    void openPathChecked(const std::string &path) override { openTextChecked(absolute(path)); }
    void openUrlChecked(const std::string &url) override { openTextChecked(url); }
};

} // namespace

Desktop &systemDesktop()
{
    static SystemDesktop d;
    return d;
}

} // namespace remote
