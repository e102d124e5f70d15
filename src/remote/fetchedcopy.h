#pragma once
// What a local copy was fetched as, and when it still is the file a listing
// shows: the rule by which the mirror skips a file and the explorer reuses
// its copy without a request.
#include <cstdint>
#include <string>

namespace remote {

struct FetchedCopy {
    // The date and size texts of the file's listing row when it was fetched.
    std::string date;
    std::string size;
    // The bytes written.
    std::uint64_t bytes = 0;

    // The listing still shows the date and size of the fetch, and the local
    // file still has the bytes that were written. A listing without either
    // text vouches for nothing.
    bool current(const std::string &listedDate, const std::string &listedSize, std::uint64_t localBytes) const;

    bool operator==(const FetchedCopy &o) const { return date == o.date && size == o.size && bytes == o.bytes; }
};

} // namespace remote
