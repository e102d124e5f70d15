/*
 * Splits the text at its only "x" and reads each side as a signed whole number; the pair comes
 * back only when both sides read. " -5 X +7" gives (-5, 7), while "10x", "10x20x30" and a text of
 * blanks alone end at the message.
 */
#include "cmdline/position.h"
#include "text/ascii.h"

#include <algorithm>
#include <climits>
#include <iostream>

namespace cmdline {

namespace {

std::optional<int> wholeNumber(const std::string &piece)
{
    size_t b = 0, e = piece.size();
    while (b < e && text::isAsciiBlank(piece[b]))
        ++b;
    while (e > b && text::isAsciiBlank(piece[e - 1]))
        --e;
    if (b == e)
        return std::nullopt;
    size_t i = b;
    if (piece[i] == '+' || piece[i] == '-')
        ++i;
    if (i == e)
        return std::nullopt;
    // The limit is checked after each digit, so v is at most INT_MAX before the next
    // multiplication and can not overflow. The sign is applied last, which leaves INT_MIN out.
    long long v = 0;
    for (size_t k = i; k < e; ++k) {
        if (!text::isAsciiDigit(piece[k]))
            return std::nullopt;
        v = v * 10 + (piece[k] - '0');
        if (v > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(piece[b] == '-' ? -v : v);
}

} // namespace

std::optional<std::pair<int, int>> parsePosition(const std::optional<std::string> &text)
{
    if (!text || text->empty())
        return std::nullopt;
    const std::string t = text::asciiLower(*text);
    const auto x = t.find('x');
    if (x != std::string::npos && t.find('x', x + 1) == std::string::npos) {
        const auto px = wholeNumber(t.substr(0, x));
        const auto py = wholeNumber(t.substr(x + 1));
        if (px && py)
            return std::make_pair(*px, *py);
    }
    std::cout << "Ignoring the window position '" << *text << "': expected NxM, for example 200x200"
              << std::endl;
    return std::nullopt;
}

} // namespace cmdline
