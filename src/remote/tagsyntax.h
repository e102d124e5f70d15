#pragma once
// Pieces of the HTML tokenizer shared by the cautious readings of a page
// that come before the parser: where a tag ends, and its name.
#include <cstddef>
#include <string>
#include <string_view>

namespace remote {

// Inline: the readings ask them of nearly every byte of a page.
inline bool isHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
inline bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// As the HTML tokenizer lowers names: A to Z only, whatever the locale.
inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
// Whether `s` holds `word` (lower case) at `at`, in any ASCII letter case.
bool startsWithNoCase(std::string_view s, std::size_t at, const char *word);

// The end of the tag whose name ends at `at` (the index of its ">"), read
// as the HTML tokenizer reads attributes; npos when the text ends first.
std::size_t tagEnd(std::string_view s, std::size_t at);

// The end of the tag name that begins at `at`.
std::size_t tagNameEnd(std::string_view s, std::size_t at);
// The tag name from `at` to `end`, in lower case.
std::string tagName(std::string_view s, std::size_t at, std::size_t end);

} // namespace remote
