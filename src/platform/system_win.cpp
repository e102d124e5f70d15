/*
 * Answers questions about the process through Win32 and manages a console borrowed from the parent
 * process. useParentConsole() attaches it, points stdout and stderr at it and remembers its code
 * page, which releaseParentConsole() later restores. hasConsole() also reads the attachment flag,
 * and showError() uses its answer to choose between returning silently and showing a message box.
 */
#include "platform/system.h"
#include "platform/wide_win.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

unsigned long long processId()
{
    return GetCurrentProcessId();
}

unsigned long long threadId()
{
    return GetCurrentThreadId();
}

bool processAlive(unsigned long long pid)
{
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    // Access denied still proves that a process with this id exists.
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;
    // A process handle is signalled once the process ends, so a zero wait that times out means it
    // still runs.
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

unsigned processorsAvailable()
{
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned n = 0;
        // Each round clears the lowest set bit, so the rounds count the processors: 1011 becomes
        // 1010, 1000, then 0, giving 3.
        for (; process; process &= process - 1)
            ++n;
        return n;
    }
    return 1;
}

std::tm localTime(std::time_t t)
{
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm;
}

std::vector<std::string> utf8Arguments(int argc, char **argv)
{
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i)
        args.push_back(win::narrow(wide[i], wcslen(wide[i])));
    // CommandLineToArgvW returns one block for the array and its strings, freed only after all are
    // copied.
    LocalFree(wide);
    return args;
}

namespace {

// The console's code page before the program set UTF-8; 0 while unchanged.
UINT consoleCodePage = 0;
// useParentConsole took the console of the program's parent.
bool attachedConsole = false;

// A standard handle that leads somewhere: a console, a file or a pipe.
bool handleLeadsSomewhere(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

} // namespace

void useParentConsole()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    attachedConsole = true;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    // The console is the user's: its code page goes back as the program ends,
    // by either way out.
    consoleCodePage = GetConsoleOutputCP();
    // 0 tells releaseParentConsole() that there is nothing to restore: the page was UTF-8 already
    // or could not be changed.
    if (consoleCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        consoleCodePage = 0;
    else
        std::atexit(releaseParentConsole);
}

void releaseParentConsole()
{
    if (consoleCodePage == 0)
        return;
    // Buffered UTF-8 text must reach the console before its code page changes back.
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(consoleCodePage);
    // Makes a second call, such as the one at exit, do nothing.
    consoleCodePage = 0;
}

bool hasConsole()
{
    return attachedConsole || GetConsoleWindow() != nullptr || handleLeadsSomewhere(STD_OUTPUT_HANDLE)
           || handleLeadsSomewhere(STD_ERROR_HANDLE);
}

void showError(const std::string &title, const std::string &text)
{
    if (hasConsole())
        return;
    MessageBoxW(nullptr, win::widen(text).c_str(), win::widen(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace platform
