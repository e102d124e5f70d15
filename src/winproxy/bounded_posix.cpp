#include "winproxy/bounded.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_ASAN_FORK 1
// The sanitizer runtime's own locks of its allocator (what its leak check
// takes to stop the world).
namespace __lsan {
void LockAllocator();
void UnlockAllocator();
} // namespace __lsan
#endif
#endif

namespace winproxy {

namespace {

// A child of a program with threads. Under AddressSanitizer (clang 14) the
// allocator's locks are not taken across fork: a child forked while another
// thread held one waited for it forever at its first allocation, so the
// sanitized build holds them all while it forks, as later runtimes do.
pid_t forkChild()
{
#ifdef KESTRUNE_ASAN_FORK
    __lsan::LockAllocator();
    const pid_t child = ::fork();
    __lsan::UnlockAllocator();
    return child;
#else
    return ::fork();
#endif
}

void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

} // namespace

std::optional<std::string> runBounded(const std::string &, const BoundedWork &work, const std::string &input,
                                      std::chrono::milliseconds limit, std::string &why)
{
    int out[2];
    // Close-on-exec: a program that the work starts (or that another thread
    // starts meanwhile) must not hold the pipe open after the child ended.
    if (::pipe(out) != 0) {
        why = std::string("can not start the evaluation: ") + std::strerror(errno);
        return std::nullopt;
    }
    ::fcntl(out[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(out[1], F_SETFD, FD_CLOEXEC);
    const pid_t child = forkChild();
    if (child < 0) {
        why = std::string("can not start the evaluation: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    if (child == 0) {
        // A group of its own, so that whatever it starts goes with it.
        ::setpgid(0, 0);
        ::close(out[0]);
        // Nothing of the child reaches the program's own output.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        std::string result;
        try {
            result = work(input);
        } catch (...) {
            ::_exit(2);
        }
        writeAll(out[1], result);
        // No exit handlers, no flushing of the parent's buffered output.
        ::_exit(0);
    }
    ::close(out[1]);

    std::string result;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ended = true;
        else
            result.append(buf, size_t(n));
    }
    ::close(out[0]);
    if (!ended) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        why = "no answer within " + std::to_string(limit.count() / 1000) + " s";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = ENDED_ABNORMALLY + " ("
              + (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                     : "exit status " + std::to_string(WEXITSTATUS(status)))
              + ")";
        return std::nullopt;
    }
    return result;
}

int serveBoundedChild(const BoundedWork &work)
{
    std::string input;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        input.append(buf, size_t(n));
    }
    std::string result;
    try {
        result = work(input);
    } catch (...) {
        return 2;
    }
    writeAll(1, result);
    return 0;
}

} // namespace winproxy
