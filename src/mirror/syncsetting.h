#pragma once
// Whether a destination is kept in sync by itself, and how often: kept in
// the destination's record beside what was fetched, so that every window
// on that folder finds it again.
#include <filesystem>
#include <optional>
#include <string>

namespace syncsetting {

constexpr int DEFAULT_MINUTES = 15;

struct Sync {
    bool on = false;
    int minutes = DEFAULT_MINUTES;
    bool operator==(const Sync &o) const { return on == o.on && minutes == o.minutes; }
};

// What the record in `folder` holds for `source` (base URL and remote
// folder); off, every DEFAULT_MINUTES, when there is no record or it holds
// nothing for it. Never makes the record.
Sync read(const std::filesystem::path &folder, const std::string &source);

// Keeps `sync` for `source` in the record in `folder` (made when missing,
// the folder not). Gives the reason when it can not.
[[nodiscard]] std::optional<std::string> write(const std::filesystem::path &folder, const std::string &source,
                                               const Sync &sync);

} // namespace syncsetting
