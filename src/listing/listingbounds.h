#pragma once
// What a listing page may ask of the parser. A real folder of the archive
// (a few thousand rows, 2-3 MB) stays far below each bound; a page past one
// is no listing that anybody reads, and parsing it would take the memory or
// the time of the whole program.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace remote {

// The page as text, after decoding (the largest real folders are ~3 MB).
constexpr std::size_t MAX_LISTING_BYTES = 32 * 1024 * 1024;
// Elements nested in the parser's tree (a real listing: about 10; tables
// nested in cells take 4 each). The parser looks through its open elements
// at most tags: past this depth a page costs it more than its size.
constexpr int MAX_LISTING_DEPTH = 10000;
// The parser's memory for one parse (one slice of a long page, or a page
// that cannot be sliced): a listing's tree takes about 15 times its text.
constexpr std::size_t MAX_PARSER_BYTES = 128 * 1024 * 1024;
// The same for the parses of all pages of the process at once (the
// mirror's ten workers): a page from LARGE_LISTING_BYTES on waits for a
// whole page's share; a smaller one can not take much (its tree takes some
// 15 times its text, 30 at most).
constexpr std::size_t MAX_PARSING_BYTES = 3 * MAX_PARSER_BYTES;
constexpr std::size_t LARGE_LISTING_BYTES = 1024 * 1024;
// A last resort for pages that slip past the count of open elements: the
// parsing thread's processor time, so that a busy machine does not fail a
// page that an idle one reads.
constexpr int MAX_PARSE_SECONDS = 20;
// Entries a page may give (rows of nested tables count once per table),
// and the memory they may take (a real folder's: under 4 MB).
constexpr std::size_t MAX_LISTING_ENTRIES = 2'000'000;
constexpr std::size_t MAX_LISTING_ENTRY_BYTES = 32 * 1024 * 1024;
// The longest texts an entry keeps, in bytes. A name is cut past the
// longest a local file system holds (255 bytes, or 255 UTF-16 units: at most
// 765 bytes), and its entry tells its length in the page; a date or a size
// is cut where it can no longer be one.
constexpr std::size_t MAX_ENTRY_NAME_BYTES = 1024;
constexpr std::size_t MAX_ENTRY_VALUE_BYTES = 256;

// A page that cannot be read as a folder listing; the text names the cause.
class ListingError : public std::runtime_error {
public:
    enum Cause { NoListing, TooLarge, Cancelled };
    ListingError(Cause cause, const std::string &what) : std::runtime_error(what), m_cause(cause) {}
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

} // namespace remote
