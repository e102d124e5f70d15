#pragma once
// A connection to one of the program's SQLite files for the length of one
// use: Qt's connections belong to the thread that made them, and a file is
// read and written from the GUI thread and from tasks alike.
#include <QSqlDatabase>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace store {

struct ConnectionOptions {
    // How long a write waits for another connection's (another window's or
    // a run's) to end.
    std::chrono::milliseconds busyTimeout{2000};
    bool readOnly = false;
};

// Runs `use` on a connection of its own to `file` (UTF-8), made and removed
// around the call. The text of the failure when the file could not be
// opened, and `use` was not run.
std::optional<std::string> withConnection(const std::string &file, const ConnectionOptions &options,
                                          const std::function<void(QSqlDatabase &)> &use);

} // namespace store
