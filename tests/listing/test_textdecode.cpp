#include "listing/listing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string page(const std::string &head, const std::string &name)
{
    return "<html><head>" + head + "</head><body>" + name + "</body></html>";
}

} // namespace

// The bytes of each case read differently with and without their label, so
// each label shown is what decides.
TEST(TextDecode, TheMetaCharsetDecides)
{
    const std::string utf8 = "Gen\xC3\xA8ve";       // valid UTF-8
    const std::string asCp1252 = "Gen\xC3\x83\xC2\xA8ve";  // its bytes read as windows-1252
    const struct {
        const char *what;
        std::string head, contentType, name;
    } cases[] = {
        {"a meta charset", "<meta charset=\"windows-1252\">", "text/html", asCp1252},
        {"a quoted http-equiv", "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=ISO-8859-1'>",
         "text/html", asCp1252},
        {"no label: valid UTF-8 is UTF-8", "", "text/html", utf8},
        {"the header outranks the meta", "<meta charset=\"windows-1252\">", "text/html; charset=utf-8", utf8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remote::decode_body(page(c.head, utf8), c.contentType), page(c.head, c.name)) << c.what;
}

// Bytes that only a lax decoder takes for UTF-8 make the unlabelled page
// windows-1252.
TEST(TextDecode, OverlongFormsAndSurrogatesAreWindows1252)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a\xC0\x80" "b", "a\xC3\x80\xE2\x82\xAC" "b"},
        {"a\xE0\x80\x80" "b", "a\xC3\xA0\xE2\x82\xAC\xE2\x82\xAC" "b"},
        {"a\xED\xA0\x80" "b", "a\xC3\xAD\xC2\xA0\xE2\x82\xAC" "b"},
        {"a\xF4\x90\x80\x80" "b", "a\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC" "b"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(remote::decode_body(bytes, "text/html"), text) << bytes;
}
