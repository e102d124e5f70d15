/*
 * Compares percent-encoding and decoding with tables of expected results, naming the input of a
 * row that fails.
 */
#include "text/urlencode.h"

#include <gtest/gtest.h>

TEST(PercentEncode, ByteByByte)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/", "/"},
        {"/a b/", "/a%20b/"},
        {"/x#y?z", "/x%23y%3Fz"},
        {"/100%", "/100%25"},
        {"/%20", "/%2520"},
        {"/caf\xC3\xA9", "/caf%C3%A9"},
        {"/a//b/", "/a//b/"},
        {"/Az09_.-~", "/Az09_.-~"},
        // Bytes that are not UTF-8 are encoded as they are.
        {"/\xE9t\xE9", "/%E9t%E9"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(remote::percent_encode(in), out) << in;
}

// Decoding is a single pass: %2520 becomes %20 and not a blank, and in %%41 the first percent
// stays while %41 becomes A.
TEST(PercentDecode, KeepsAPercentWithoutTwoDigits)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a%20b", "a b"},
        {"%c3%A9", "\xC3\xA9"},
        {"%E9", "\xE9"},
        {"%2520", "%20"},
        {"100%", "100%"},
        {"%2", "%2"},
        {"%G0%0g", "%G0%0g"},
        {"%%41", "%A"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(remote::percent_decode(in), out) << in;
}
