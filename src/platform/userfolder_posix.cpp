/*
 * Picks the folder in a fixed order: APPDATA from the environment, else the system's default built
 * from HOME or XDG_DATA_HOME. Only the default is created; an APPDATA value is returned as it
 * stands, even an empty one.
 */
#include "platform/userfolder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <strings.h>

extern char **environ;

namespace fs = std::filesystem;

namespace platform {

namespace {

// APPDATA in any letter case; of several spellings the first in byte order.
std::optional<std::string> appdata()
{
    std::optional<std::string> name, value;
    for (char **e = environ; e && *e; ++e) {
        const char *eq = std::strchr(*e, '=');
        // The name must have exactly 7 characters, so APPDATA_DIR is passed over.
        if (!eq || eq - *e != 7 || strncasecmp(*e, "APPDATA", 7) != 0)
            continue;
        const std::string n(*e, size_t(eq - *e));
        // With AppData and APPDATA both set, APPDATA wins in either order, as "P" sorts before
        // "p".
        if (!name || n < *name) {
            name = n;
            value = std::string(eq + 1);
        }
    }
    return value;
}

std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

// $HOME cleaned as a path ("/" when unset), without a trailing "/".
std::string home()
{
    std::string h = env("HOME");
    if (h.empty())
        return "/";
    // "/home/a/../b/" becomes "/home/b/" here, and the loop drops the last "/".
    h = fs::path(h).lexically_normal().string();
    while (h.size() > 1 && h.back() == '/')
        h.pop_back();
    return h;
}

std::string platformDataFolder()
{
#ifdef __APPLE__
    return home() + "/Library/Application Support";
#else
    const std::string xdg = env("XDG_DATA_HOME");
    return xdg.empty() ? home() + "/.local/share" : xdg;
#endif
}

} // namespace

std::string applicationDataFolder()
{
    if (const auto a = appdata())
        return *a;
    const std::string folder = platformDataFolder();
    // An existing folder is left alone; a failure to create one throws filesystem_error.
    fs::create_directories(fs::path(folder));
    return folder;
}

} // namespace platform
