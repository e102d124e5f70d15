/*
 * Filters a folder's listing in two passes. The first keeps the first entry of each name, in
 * listing order, and counts the repeats; the second reports repeated names and drops those that
 * are too long. Reports go out through the callback while the second pass runs.
 */
#include "mirror/listedentries.h"

#include "platform/names.h"
#include "platform/system.h"

#include <algorithm>
#include <unordered_map>

namespace {

// What a report shows of a name too long to use: its beginning.
constexpr std::size_t SHOWN_BYTES = 64;

std::string beginningOf(const std::string &name)
{
    std::size_t keep = std::min(SHOWN_BYTES, name.size());
    // Moves the cut back to the start of a UTF-8 character; a name kept whole needs no such step.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + "...";
}

const char *const LENGTH_UNIT = platform::IS_WINDOWS ? " UTF-16 units" : " bytes";

} // namespace

std::vector<remote::ListingEntry> usableEntries(std::vector<remote::ListingEntry> entries, const RefusedEntry &refused)
{
    // The entries of each name, counted at its first.
    std::unordered_map<std::string, std::size_t> listed;
    // Runs parallel to `kept`. The pointers lead to counts inside the map and stay valid while it
    // grows, since rehashing an unordered_map does not move its elements.
    std::vector<std::size_t *> counts;
    std::vector<remote::ListingEntry> kept;
    for (auto &e : entries) {
        const auto [at, first] = listed.try_emplace(e.name, 0);
        ++at->second;
        if (!first)
            continue;
        counts.push_back(&at->second);
        kept.push_back(std::move(e));
    }
    std::vector<remote::ListingEntry> usable;
    usable.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        remote::ListingEntry &e = kept[i];
        // A cut name can not be measured from its text, so its recorded byte count is used, and
        // the report then says bytes on any system.
        const std::size_t length = e.nameCut() ? e.nameBytes : platform::nameLength(e.name);
        if (length > platform::MAX_NAME_LENGTH) {
            refused(e, beginningOf(e.name),
                    "its name is " + std::to_string(length) + (e.nameCut() ? " bytes" : LENGTH_UNIT)
                        + " long, longer than a local file system holds (" + std::to_string(platform::MAX_NAME_LENGTH) + ")");
            // Leaves before the check for repeats, so a long name listed twice is reported once,
            // for its length.
            continue;
        }
        if (*counts[i] > 1)
            refused(e, e.name, "listed " + std::to_string(*counts[i]) + " times in its folder; fetched once, as its first entry says");
        usable.push_back(std::move(e));
    }
    return usable;
}
