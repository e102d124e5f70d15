#pragma once
// Mirror processes started by the explorer: new, detached processes of this
// executable, started with an argument list and never through a shell.
#include <optional>
#include <string>
#include <vector>

namespace task {

// Starts programs. Tests install a recorder in its place.
class Launcher {
public:
    virtual ~Launcher() = default;
    // True when the process started.
    [[nodiscard]] virtual bool startDetached(const std::string &program, const std::vector<std::string> &args) = 0;
};

// The launcher in use: the system's own unless one was installed.
Launcher &launcher();
// Installs `l` (not owned) as the launcher; nullptr restores the system's.
void setLauncher(Launcher *l);

// "--cmd", "mirror", "--baseurl", B, "--rfp", P, "--lfolder", L, "--geo", G;
// G is empty when no position is given.
std::vector<std::string> mirrorArguments(const std::string &baseurl, const std::string &rfp,
                                         const std::string &lfolder, const std::optional<std::string> &position);

// Starts a mirror process of this executable (its absolute path as the
// application reports it). Returns whether it started.
[[nodiscard]] bool launch_mirror(const std::string &baseurl, const std::string &rfp, const std::string &lfolder,
                                 const std::optional<std::string> &position = std::nullopt);

// Starts `progname` with `args` as a new, detached process, its environment
// that of this one with the proxy that the explorer found
// (remote/proxyhandover.h). Returns whether it started.
[[nodiscard]] bool launch_program(const std::string &progname, const std::vector<std::string> &args);

} // namespace task
