#pragma once
#include "listing/listingbounds.h"
#include "listing/parsethreads.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace remote {

inline const std::string FTYPE_DIR = "<DIR>";
inline const std::string FTYPE_FILE = "<FILE>";

struct ListingEntry {
    std::string name;
    std::string date;
    std::string ftype;                // "<DIR>" or "<FILE>"
    std::optional<std::string> size;  // files only
    // The name's length in the page when it was longer than
    // MAX_ENTRY_NAME_BYTES and `name` holds its beginning only; else 0.
    std::size_t nameBytes = 0;

    bool isDir() const { return ftype == FTYPE_DIR; }
    bool nameCut() const { return nameBytes > 0; }
    bool operator==(const ListingEntry &o) const
    {
        return name == o.name && date == o.date && ftype == o.ftype && size == o.size && nameBytes == o.nameBytes;
    }
};

// The entries of a listing page, in page order.
std::vector<ListingEntry> find_list(const std::string &html);

// Pages from twice this size on are parsed in slices where they allow it:
// each parse holds the tree of one slice only, and the slices parse on
// several threads at once (parsethreads.h).
constexpr std::size_t LISTING_SLICE_BYTES = 64 * 1024;
// The same with slices of about `sliceBytes` (0: the page whole), parsed on
// `threads`. The result is the same whatever the size of the slices and
// the threads.
std::vector<ListingEntry> find_list(const std::string &html, std::size_t sliceBytes,
                                    SliceThreads threads = SliceThreads::Shared);

// What a page gives: its entries, and whether it is a folder listing at
// all: one with entries, or with a row of column titles alone (header
// cells only), as the page of an empty folder has.
struct ListingPage {
    std::vector<ListingEntry> entries;
    bool isListing = false;
};
// Raises ListingError when the page passes a bound of listingbounds.h (the
// find_list above too) or `cancel` is set.
ListingPage read_listing(const std::string &html, const std::atomic<bool> *cancel = nullptr,
                         std::size_t sliceBytes = LISTING_SLICE_BYTES, SliceThreads threads = SliceThreads::Shared);

// Decodes a page body to UTF-8 as browsers do: a byte-order mark, else the
// charset of the Content-Type header, else that of the page's meta tag (the
// Latin-1 and ASCII labels meaning windows-1252), else UTF-8 when the bytes
// are valid UTF-8 and windows-1252 when they are not.
std::string decode_body(std::string body, const std::string &contentType);

} // namespace remote
