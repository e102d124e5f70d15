/*
 * Checks the byte-level text helpers: trimming Unicode white space, telling valid UTF-8 from
 * invalid, reading windows-1252 and making a QString of UTF-8. The cases are tables of raw bytes
 * and expected results, chosen mostly at the edges of the valid ranges. Where the bytes hold a
 * NUL, the string is built with an explicit length, as it would otherwise end there.
 */
#include "listing/utf8.h"

#include <gtest/gtest.h>

#include <string>

using remote::isValidUtf8;
using remote::trimUnicodeSpace;
using remote::windows1252ToUtf8;

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {" a b ", "a b"},
        {"\xC2\xA0x\xC2\x85", "x"},
        {"\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8Ax\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80", "x"},
        {"a\xE2\x80\x83" "b", "a\xE2\x80\x83" "b"},
        // Not white space: U+200B, U+FEFF (a leading one too), U+001F.
        {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
        {"\xEF\xBB\xBFx\xEF\xBB\xBF", "\xEF\xBB\xBFx\xEF\xBB\xBF"},
        {"\x1Fx", "\x1Fx"},
        {std::string(" a\0b ", 5), std::string("a\0b", 3)},
        // Bytes that are not UTF-8 are kept, blanks and all.
        {"\xE9t\xE9 ", "\xE9t\xE9 "},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(trimUnicodeSpace(in), out) << in;
}

TEST(Utf8, ValidityRefusesOverlongFormsSurrogatesAndCutSequences)
{
    // The fourth case holds the neighbours of the refused ranges: U+D7FF and U+E000 on either side
    // of the surrogates, then U+FFFF and U+10FFFF. ED A0 80 would be U+D800 and F4 90 80 80 would
    // be U+110000, one past the end.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},
        {"\xEF\xBB\xBFx", true},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x80\x80", false},
        {"\xF0\x80\x80\x80", false},
        {"\xED\xA0\x80", false},
        {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xFF", false},
        {"a\xC3", false},
        {"\xF0\x9F\x98", false},
    };
    for (const auto &[bytes, valid] : cases)
        EXPECT_EQ(isValidUtf8(bytes), valid) << bytes;
}

TEST(Utf8, Windows1252AsBrowsersReadIt)
{
    // 0x80-0x9F, the five undefined bytes as the C1 controls of their number.
    const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // The table starts at byte 0x80, so byte 0x80 reads high[0], the euro sign, and 0x9F reads
    // high[31].
    for (int b = 0x80; b < 0xA0; ++b)
        EXPECT_EQ(windows1252ToUtf8(std::string(1, char(b))), QString(QChar(high[b - 0x80])).toStdString()) << b;
    // Six bytes become nine: the three below 0x80 stay single, NUL included, and the three from
    // 0xA0 up take two bytes each.
    EXPECT_EQ(windows1252ToUtf8(std::string("a\0\x7F\xA0\xE9\xFF", 6)), std::string("a\0\x7F\xC2\xA0\xC3\xA9\xC3\xBF", 9));
}

TEST(Utf8, TextOfUtf8KeepsALeadingByteOrderMark)
{
    // The expected text is put together from the code unit itself, so it holds the mark without
    // decoding those bytes.
    EXPECT_EQ(remote::textOfUtf8("\xEF\xBB\xBFx"), QString(QChar(0xFEFF)) + "x");
}
