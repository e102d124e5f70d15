#pragma once
// Letter case and character classes of ASCII, for everything read from
// protocols and pages: header and scheme names, hosts, HTML names, PAC
// keywords, extensions. The C library's tolower, isdigit and isspace follow
// the user's locale (under a Turkish one "I" lowers to a dotless i, and a
// byte above 127 may count as a letter), which must not change what the
// program reads.
#include <string>
#include <string_view>

namespace text {

constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool isAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}

constexpr bool isAsciiAlpha(char c)
{
    return isAsciiUpper(c) || isAsciiLower(c);
}

constexpr bool isAsciiAlnum(char c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c);
}

constexpr bool isAsciiHexDigit(char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Blank, tab, line feed, carriage return, form feed and vertical tab: what
// isspace takes in the C locale.
constexpr bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr char asciiLower(char c)
{
    return isAsciiUpper(c) ? char(c - 'A' + 'a') : c;
}

constexpr char asciiUpper(char c)
{
    return isAsciiLower(c) ? char(c - 'a' + 'A') : c;
}

// Bytes outside ASCII are left as they are.
inline std::string asciiLower(std::string s)
{
    for (char &c : s)
        c = asciiLower(c);
    return s;
}

inline std::string asciiUpper(std::string s)
{
    for (char &c : s)
        c = asciiUpper(c);
    return s;
}

inline bool asciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

inline bool asciiStartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && asciiEqualNoCase(s.substr(0, prefix.size()), prefix);
}

} // namespace text
