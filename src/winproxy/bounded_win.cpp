#include "winproxy/bounded.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace winproxy {

namespace {

// Closes what it holds as it goes.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }
    void reset()
    {
        if (h)
            CloseHandle(h);
        h = nullptr;
    }
};

std::string failure(const char *what)
{
    return std::string("can not start the evaluation: ") + what + " (error " + std::to_string(GetLastError()) + ")";
}

// A pipe whose end `childEnd` (0 read, 1 write) the child inherits.
bool makePipe(Handle &read, Handle &write, int childEnd)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inherit, 0))
        return false;
    read.h = r;
    write.h = w;
    return SetHandleInformation(childEnd == 0 ? w : r, HANDLE_FLAG_INHERIT, 0);
}

void writeAll(HANDLE h, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        const DWORD chunk = DWORD(std::min<size_t>(text.size() - done, 1 << 16));
        if (!WriteFile(h, text.data() + done, chunk, &n, nullptr) || n == 0)
            return;
        done += n;
    }
}

std::string readAll(HANDLE h)
{
    std::string text;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        text.append(buf, n);
    return text;
}

} // namespace

std::optional<std::string> runBounded(const std::string &childOption, const BoundedWork &, const std::string &input,
                                      std::chrono::milliseconds limit, std::string &why)
{
    // A thread can not be stopped in the middle of a script: the work runs
    // in a new process of this program, in a job that takes it (and
    // anything it starts) down at the deadline, or when this process ends.
    std::vector<wchar_t> self(32768);
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
    if (length == 0 || length >= self.size()) {
        why = failure("the program's own path is unknown");
        return std::nullopt;
    }
    std::wstring command = L"\"" + std::wstring(self.data(), length) + L"\" "
                           + std::wstring(childOption.begin(), childOption.end());

    Handle inRead, inWrite, outRead, outWrite;
    if (!makePipe(inRead, inWrite, 0) || !makePipe(outRead, outWrite, 1)) {
        why = failure("no pipe");
        return std::nullopt;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle nowhere(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job.h || !SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        why = failure("no job object");
        return std::nullopt;
    }

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead.h;
    si.hStdOutput = outWrite.h;
    si.hStdError = nowhere.h;
    PROCESS_INFORMATION pi{};
    // Suspended until it is in the job, so that nothing of it runs outside.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi)) {
        why = failure("the program does not start");
        return std::nullopt;
    }
    Handle process(pi.hProcess), thread(pi.hThread);
    if (!AssignProcessToJobObject(job.h, process.h)) {
        why = failure("the child is not in its job");
        TerminateProcess(process.h, 1);
        WaitForSingleObject(process.h, INFINITE);
        return std::nullopt;
    }
    ResumeThread(thread.h);
    // Only the child holds its ends now: its end of the pipes ends theirs.
    inRead.reset();
    outWrite.reset();
    nowhere.reset();

    // The input and the answer go while the deadline runs: either may be
    // larger than a pipe holds.
    std::string answer;
    std::thread writer([&] {
        writeAll(inWrite.h, input);
        inWrite.reset();
    });
    std::thread reader([&] { answer = readAll(outRead.h); });
    const bool ended = WaitForSingleObject(process.h, DWORD(limit.count())) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateJobObject(job.h, 1);
        WaitForSingleObject(process.h, INFINITE);
    }
    // The child's ends are closed with it: both threads end now.
    writer.join();
    reader.join();
    if (!ended) {
        why = "no answer within " + std::to_string(limit.count() / 1000) + " s";
        return std::nullopt;
    }
    DWORD status = 1;
    GetExitCodeProcess(process.h, &status);
    if (status != 0) {
        why = ENDED_ABNORMALLY + " (exit status " + std::to_string(status) + ")";
        return std::nullopt;
    }
    return answer;
}

int serveBoundedChild(const BoundedWork &work)
{
    const std::string input = readAll(GetStdHandle(STD_INPUT_HANDLE));
    std::string result;
    try {
        result = work(input);
    } catch (...) {
        return 2;
    }
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), result);
    return 0;
}

} // namespace winproxy
