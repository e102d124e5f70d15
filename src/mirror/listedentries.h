#pragma once
// What the mirror takes of a folder's listing: each name once, and only
// names that a local file system can hold.
#include "listing/listing.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// `entries` with the first entry of each name alone, less the names longer
// than a local file system holds (platform::MAX_NAME_LENGTH). `refused(entry, shownName, cause)` is called once for
// each name listed more than once and for each name too long, with the
// name as a report shows it: a long one is cut and its length named.
using RefusedEntry = std::function<void(const remote::ListingEntry &, const std::string &, const std::string &)>;
std::vector<remote::ListingEntry> usableEntries(std::vector<remote::ListingEntry> entries,
                                                const RefusedEntry &refused);
