#include "platform/system.h"

#include <cstdint>

#include <pthread.h>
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

} // namespace platform
