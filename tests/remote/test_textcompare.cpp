// Our hand-written text rules side by side with Qt's, on the same inputs,
// before Qt's take their place.
#include "remote/urlencode.h"
#include "remote/utf8.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <string>

namespace {

std::string qtWindows1252(const std::string &bytes)
{
    return QTextCodec::codecForName("windows-1252")->toUnicode(bytes.data(), int(bytes.size())).toUtf8().toStdString();
}

bool qtValidUtf8(const std::string &bytes)
{
    // IgnoreHeader turns off the codec's special handling of a byte order mark, so a leading one
    // is converted like other input.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    // 106 is the registered MIB number of UTF-8.
    QTextCodec::codecForMib(106)->toUnicode(bytes.data(), int(bytes.size()), &state);
    // Malformed sequences are counted as invalid; a sequence cut off at the end only shows up as
    // remaining, so both have to be zero.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

std::string qtTrimmed(const std::string &text)
{
    return remote::textOfUtf8(text).trimmed().toUtf8().toStdString();
}

std::string qtPercentEncode(const std::string &path)
{
    // The slash is exempted so that a path keeps its separators.
    return QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
}

// Writes each byte as two digits and a space, so 0xC3 becomes "C3 ", which keeps failures readable
// for control bytes and broken UTF-8. The loop variable is unsigned because a negative char would
// index outside DIGITS.
std::string hex(const std::string &s)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : s)
        out += std::string{DIGITS[c >> 4], DIGITS[c & 15], ' '};
    return out;
}

std::string allBytes()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += char(b);
    return s;
}

// The well-formed inputs include the edges of the valid ranges: U+D7FF and U+E000 on either side
// of the surrogates, and U+10FFFF as the last code point.
const std::string UTF8_INPUTS[] = {
    "", "plain", std::string("nul\0byte", 8), "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBB\xBFx",
    "\xEF\xBF\xBF", "\xED\x9F\xBF", "\xEE\x80\x80", "\xF4\x8F\xBF\xBF",
    // Overlong forms, surrogates, past U+10FFFF, cut and stray bytes.
    "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xED\xA0\x80", "\xED\xBF\xBF",
    "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\x80", "a\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC3\xA9\x80",
    "\xE9t\xE9",
};

// Covers white space beyond ASCII, such as U+00A0, U+0085 and U+3000, at either end, and also
// inside a text, where it has to stay.
const std::string SPACED_INPUTS[] = {
    "", " ", "a", " a ", "\t\n\v\f\ra\r", "\xC2\xA0x\xC2\xA0", "\xC2\x85x\xC2\x85", "\xE1\x9A\x80x\xE3\x80\x80",
    "\xE2\x80\x80x\xE2\x80\x8A", "\xE2\x80\xA8x\xE2\x80\xA9", "\xE2\x80\xAFx\xE2\x81\x9F",
    // Not white space: U+200B, U+FEFF, U+180E, U+001C..1F.
    "\xE2\x80\x8Bx\xE2\x80\x8B", "\xEF\xBB\xBFx\xEF\xBB\xBF", "\xE1\xA0\x8Ex", "\x1Cx\x1F",
    "a \xE2\x80\x83 b", " \xC3\xA9 ", "\xE3\x80\x80\xE3\x80\x80",
    // Bytes that are not UTF-8 beside white space.
    " \xFF ", "\xE9t\xE9 ", " \xE3\x80", "\xE3\xE3\x80\x80", " \xC0\xA0 ",
};

} // namespace

TEST(TextCompare, Windows1252)
{
    const std::string bytes = allBytes();
    // One byte at a time, so that a failure names the byte that differs.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const std::string b = bytes.substr(i, 1);
        EXPECT_EQ(hex(remote::windows1252ToUtf8(b)), hex(qtWindows1252(b))) << "byte " << hex(b);
    }
}

TEST(TextCompare, Utf8Validity)
{
    for (const auto &s : UTF8_INPUTS)
        EXPECT_EQ(remote::isValidUtf8(s), qtValidUtf8(s)) << hex(s);
}

TEST(TextCompare, Trim)
{
    // Qt replaces bytes that are not UTF-8 (and may swallow a character
    // after them); there the two differ.
    for (const auto &s : SPACED_INPUTS)
        if (remote::isValidUtf8(s))
            EXPECT_EQ(hex(remote::trimUnicodeSpace(s)), hex(qtTrimmed(s))) << hex(s);
        else
            EXPECT_NE(hex(remote::trimUnicodeSpace(s)), hex(qtTrimmed(s))) << hex(s);
}

TEST(TextCompare, PercentEncode)
{
    // allBytes() puts every byte value through both encoders, so a difference in which characters
    // stay unescaped cannot hide.
    for (const std::string &s : {std::string("/a b/#?%~_.-"), std::string("/caf\xC3\xA9//x"), allBytes()})
        EXPECT_EQ(remote::percent_encode(s), qtPercentEncode(s)) << hex(s);
}
