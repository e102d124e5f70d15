#pragma once
// Pieces of the HTML tokenizer for the cautious reading that finds where a
// long page may be cut into slices (listingslices.h): where a tag ends, and
// where its name does.
#include <cstddef>
#include <string_view>

namespace remote {

// Inline: the reading asks them of nearly every byte of a page.
inline bool isHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// Whether `s` holds `word` (lower case) at `at`, in any ASCII letter case.
bool startsWithNoCase(std::string_view s, std::size_t at, const char *word);

// The end of the tag whose name ends at `at` (the index of its ">"), read
// as the HTML tokenizer reads attributes; npos when the text ends first.
std::size_t tagEnd(std::string_view s, std::size_t at);

// The end of the tag name that begins at `at`.
std::size_t tagNameEnd(std::string_view s, std::size_t at);

} // namespace remote
