#pragma once
// What the mirror takes of a folder's listing: each name once, and only
// names that a local file system can hold.
#include "remote/listing.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The longest name a local file system holds: 255 bytes, or 255 UTF-16
// units on Windows.
constexpr std::size_t MAX_LOCAL_NAME = 255;
// The length of `name` as this platform's file systems count it.
std::size_t localNameLength(const std::string &name);

// `entries` with the first entry of each name alone, less the names longer
// than MAX_LOCAL_NAME. `refused(entry, shownName, cause)` is called once for
// each name listed more than once and for each name too long, with the
// name as a report shows it: a long one is cut and its length named.
using RefusedEntry = std::function<void(const remote::ListingEntry &, const std::string &, const std::string &)>;
std::vector<remote::ListingEntry> usableEntries(std::vector<remote::ListingEntry> entries,
                                                const RefusedEntry &refused);
