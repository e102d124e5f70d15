/*
 * Answers questions about the process with POSIX calls, choosing the Linux or macOS variant at
 * compile time where they differ. The console functions are empty and hasConsole() is constantly
 * true.
 */
#include "platform/system.h"

#include <cerrno>
#include <cstdint>

#include <thread>

#include <pthread.h>
#ifdef __linux__
#include <sched.h>
#endif
#include <signal.h>
#include <unistd.h>
#ifndef __APPLE__
#include <sys/syscall.h>
#endif

namespace platform {

unsigned long long processId()
{
    return static_cast<unsigned long long>(getpid());
}

unsigned long long threadId()
{
#ifdef __APPLE__
    std::uint64_t id = 0;
    pthread_threadid_np(nullptr, &id);
    return id;
#else
    return static_cast<unsigned long long>(syscall(SYS_gettid));
#endif
}

bool processAlive(unsigned long long pid)
{
    // kill() reads 0 as the caller's own process group and negative ids as groups; 4294967295
    // would become -1 in a 32-bit pid_t.
    if (pid == 0 || pid > static_cast<unsigned long long>(INT32_MAX))
        return false;
    // Signal 0 delivers nothing and only checks the id; EPERM means the process exists but may not
    // be signalled.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

unsigned processorsAvailable()
{
#ifdef __linux__
    // A process pinned to some cores (taskset, a container's limit) would
    // only crowd them with a thread for every core of the machine.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
#endif
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency() gives 0 when the count is unknown.
    return n > 0 ? n : 1;
}

std::tm localTime(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::vector<std::string> utf8Arguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void useParentConsole() {}

void releaseParentConsole() {}

bool hasConsole()
{
    return true;
}

void showError(const std::string &, const std::string &) {}

} // namespace platform
