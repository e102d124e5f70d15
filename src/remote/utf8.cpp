#include "remote/utf8.h"

#include <QTextCodec>

#include <cstdint>

namespace remote {

namespace {

constexpr char32_t INVALID = 0xFFFFFFFF;

bool isUnicodeSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
           || c == 0x3000;
}

// The code point that starts at `at` and its length in bytes; INVALID for
// a malformed sequence (then the length is 1).
char32_t decodeAt(std::string_view s, size_t at, size_t &length)
{
    const auto b0 = static_cast<unsigned char>(s[at]);
    length = 1;
    if (b0 < 0x80)
        return b0;
    size_t n;
    char32_t c, min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return INVALID;
    }
    if (at + n > s.size())
        return INVALID;
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80)
            return INVALID;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return INVALID;
    length = n;
    return c;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The characters that windows-1252 puts at 0x80-0x9F; the five bytes it
// leaves undefined stand for the C1 controls of the same number.
const char16_t WINDOWS_1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::string trimUnicodeSpace(std::string_view text)
{
    size_t begin = 0, length = 0;
    while (begin < text.size() && isUnicodeSpace(decodeAt(text, begin, length)))
        begin += length;
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        // Back to the first byte of the last character (at most 3 steps).
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        if (!isUnicodeSpace(decodeAt(text, start, length)) || start + length != end)
            break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

bool isValidUtf8(std::string_view bytes)
{
    size_t length = 0;
    for (size_t at = 0; at < bytes.size(); at += length) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            length = 1;
            continue;
        }
        if (decodeAt(bytes, at, length) == INVALID)
            return false;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            appendUtf8(out, b < 0xA0 ? WINDOWS_1252_HIGH[b - 0x80] : char32_t(b));
    }
    return out;
}

QString textOfUtf8(const std::string &utf8)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForMib(106)->toUnicode(utf8.data(), int(utf8.size()), &state);
}

} // namespace remote
