/*
 * Looks for a proxy script's URL in environment variables, then GNOME's settings, then KDE's
 * configuration file. A reader that finds no script gives nothing, which passes the search on; the
 * first URL found ends it. The URL is neither checked nor fetched here.
 */
#include "winproxy/desktoppacurl.h"

#include "text/textutil.h"

#include <cstdlib>
#include <fstream>

#ifdef KESTRUNE_GSETTINGS
#include <gio/gio.h>
#endif

namespace winproxy {

namespace {

// A variable with an ordinary proxy address is passed over: with one in http_proxy and "pac+URL"
// in all_proxy, the result is URL.
std::optional<std::string> fromEnvironment()
{
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        if (const char *v = std::getenv(name); v && std::string(v).rfind("pac+", 0) == 0)
            return std::string(v).substr(4);
    return std::nullopt;
}

std::optional<std::string> fromGnome()
{
#ifdef KESTRUNE_GSETTINGS
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    // Creating settings for a schema that is not installed would abort the program, so it is
    // looked up first.
    GSettingsSchema *schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE) : nullptr;
    if (!schema)
        return std::nullopt;
    std::optional<std::string> url;
    GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
    gchar *mode = g_settings_get_string(settings, "mode");
    // A URL may stay stored while another mode is chosen; it counts in this mode only.
    if (mode && std::string(mode) == "auto") {
        gchar *value = g_settings_get_string(settings, "autoconfig-url");
        if (value && *value)
            url = value;
        g_free(value);
    }
    g_free(mode);
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return url;
#else
    return std::nullopt;
#endif
}

// ~/.config/kioslaverc: [Proxy Settings] ProxyType=2 ("use this script")
// and "Proxy Config Script=URL".
std::optional<std::string> fromKde()
{
    std::string folder;
    if (const char *v = std::getenv("XDG_CONFIG_HOME"); v && *v)
        folder = v;
    else if (const char *home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return std::nullopt;
    std::ifstream in(folder + "/kioslaverc");
    bool inProxy = false;
    bool byScript = false;
    std::string script;
    for (std::string line; std::getline(in, line);) {
        line = remote::trim(line);
        if (!line.empty() && line.front() == '[') {
            inProxy = line == "[Proxy Settings]";
            continue;
        }
        // Only the first equals sign splits the line, so a URL keeps those in its query.
        const auto eq = line.find('=');
        if (!inProxy || eq == std::string::npos)
            continue;
        const std::string key = remote::trim(line.substr(0, eq));
        const std::string value = remote::trim(line.substr(eq + 1));
        if (key == "ProxyType")
            byScript = value == "2";
        else if (key == "Proxy Config Script")
            script = value;
    }
    // Decided after the loop, as the two keys may come in either order; a file that did not open
    // leaves both unset.
    if (byScript && !script.empty())
        return script;
    return std::nullopt;
}

} // namespace

std::optional<std::string> desktopPacUrl()
{
    if (auto url = fromEnvironment())
        return url;
    if (auto url = fromGnome())
        return url;
    return fromKde();
}

} // namespace winproxy
