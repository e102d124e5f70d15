#include "platform/names.h"

#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace platform {

std::size_t nameLength(const std::string &utf8)
{
    return utf8.size();
}

namespace {

// The letters' upper case by Unicode's table, whatever locale the process
// runs in (the "C" locale knows the ASCII letters alone).
char32_t upperOf(char32_t c)
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    const auto wide = static_cast<std::wint_t>(c);
    return char32_t(unicode ? towupper_l(wide, unicode) : std::towupper(wide));
}

} // namespace

std::string nameKey(const std::string &utf8, bool foldCase)
{
    if (!foldCase)
        return utf8;
    // Letter by letter: a byte that does not start a well-formed sequence
    // is kept as it is, so that every name has a key.
    std::string key;
    key.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        bool wellFormed = length > 0 && i + length <= utf8.size();
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!wellFormed) {
            key += utf8[i++];
            continue;
        }
        i += length;
        c = lead < 0x80 ? char32_t(lead >= 'a' && lead <= 'z' ? lead - 'a' + 'A' : lead)
                        : upperOf(c);
        if (c < 0x80) {
            key += char(c);
        } else if (c < 0x800) {
            key += char(0xC0 | (c >> 6));
            key += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            key += char(0xE0 | (c >> 12));
            key += char(0x80 | ((c >> 6) & 0x3F));
            key += char(0x80 | (c & 0x3F));
        } else {
            key += char(0xF0 | (c >> 18));
            key += char(0x80 | ((c >> 12) & 0x3F));
            key += char(0x80 | ((c >> 6) & 0x3F));
            key += char(0x80 | (c & 0x3F));
        }
    }
    return key;
}

namespace detail {

// POSIX takes every byte but "/" and NUL.
std::optional<std::string> systemProblem(const std::string &)
{
    return std::nullopt;
}

} // namespace detail

} // namespace platform
