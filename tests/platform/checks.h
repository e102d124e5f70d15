#pragma once
// What the check program's cases share: the running case's failures, the
// checks that add to them, and small file and environment helpers.
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace platformcheck {

namespace fs = std::filesystem;
using namespace platform;

inline const std::string GOTEBORG = u8"TSGC1_108_G\u00f6teborg";
inline const std::string TOKYO = u8"\u6771\u4eac";
inline const std::string IE_SETTINGS = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The failures of the running case; a case passes when it adds none.
inline std::vector<std::string> failures;
// Why the running case could not be checked here, if it could not.
inline std::string skipped;

inline void check(bool ok, const std::string &what)
{
    if (!ok)
        failures.push_back(what);
}

template <typename A, typename B>
void checkEqual(const A &got, const B &want, const std::string &what)
{
    if (got == want)
        return;
    std::ostringstream s;
    s << what << ": got [" << got << "], want [" << want << "]";
    failures.push_back(s.str());
}

inline std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const auto &x : v)
        s += (s.empty() ? "" : "|") + x;
    return s;
}

template <typename F>
void checkRaises(F f, const std::string &mustName, const std::string &what)
{
    try {
        f();
        failures.push_back(what + ": nothing was raised");
    } catch (const fs::filesystem_error &e) {
        check(std::string(e.what()).find(mustName) != std::string::npos,
              what + ": the text does not name " + mustName + ": " + e.what());
    }
}

// Whether a name of `utf8` can be made on the disk under this run. Wine
// keeps Windows' names on a POSIX file system, which counts bytes: a name of
// 255 UTF-16 units that takes more than 255 bytes in UTF-8 exists on
// Windows alone.
inline bool makeableHere(const std::string &utf8)
{
#ifdef _WIN32
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return !wine || utf8.size() <= 255;
#else
    (void)utf8;
    return true;
#endif
}

// A path below `root`, in the form in which files are written.
inline fs::path under(const fs::path &root, const std::string &relative)
{
    return localPath(toUtf8(root) + "/" + relative);
}

inline void writeFile(const fs::path &p, const std::string &content)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    check(bool(out), "write " + toUtf8(p));
}

inline std::string readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void removeTree(const fs::path &p)
{
    if (isFolder(p))
        for (const std::string &name : folderEntries(p))
            removeTree(p / fromUtf8(name));
    removePath(p);
}

// An environment variable set (or removed) for one case, restored after.
class EnvVar {
public:
    EnvVar(const std::string &name, const std::optional<std::string> &value) : m_name(name)
    {
        m_saved = get(name);
        set(name, value);
    }
    ~EnvVar() { set(m_name, m_saved); }

    static std::optional<std::string> get(const std::string &name)
    {
#ifdef _WIN32
        const std::wstring w(name.begin(), name.end());
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
        if (n == 0)
            return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>("");
        std::wstring value(n, L'\0');
        value.resize(GetEnvironmentVariableW(w.c_str(), value.data(), n));
        return toUtf8(fs::path(value));
#else
        const char *v = std::getenv(name.c_str());
        return v ? std::optional<std::string>(v) : std::nullopt;
#endif
    }
    static void set(const std::string &name, const std::optional<std::string> &value)
    {
#ifdef _WIN32
        const std::wstring w(name.begin(), name.end());
        SetEnvironmentVariableW(w.c_str(), value ? fromUtf8(*value).c_str() : nullptr);
#else
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
#endif
    }

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

struct Context {
    fs::path root;                // a fresh folder for the run, in the local form
    int registryStage = 0;        // which registry values the script has set
    std::vector<std::string> arguments;  // what followed --arguments
    int argc = 0;                 // main's own
    char **argv = nullptr;
};

using Value = std::optional<RegistryValue>;

inline std::string describe(const Value &v)
{
    if (!v)
        return "missing";
    if (const auto *s = std::get_if<std::string>(&*v))
        return "text " + *s;
    if (const auto *n = std::get_if<std::uint64_t>(&*v))
        return "number " + std::to_string(*n);
    std::string hex = "bytes";
    for (auto b : std::get<std::vector<std::uint8_t>>(*v)) {
        static const char digits[] = "0123456789abcdef";
        hex += std::string(" ") + digits[b >> 4] + digits[b & 15];
    }
    return hex;
}

struct Case {
    const char *name;
    void (*run)(const Context &);
    bool everyStage;  // also in the runs after the first registry stage
};

// The cases of the code that uses the layer and needs neither Qt nor libcurl.
std::vector<Case> callerCases();

// The works that the bounded-child case runs, each under the option that
// starts this program as its child (Windows).
struct BoundedCase {
    std::string option;
    std::function<std::string(const std::string &)> work;
};
const std::vector<BoundedCase> &boundedCases();

} // namespace platformcheck
