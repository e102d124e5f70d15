// What the program reads from protocols and pages does not depend on the
// locale: the ASCII helpers, and the readers that use them, under a Turkish
// locale, where the C library leaves "I" as it is when lowering.
#include "remote/filetime.h"
#include "net/http.h"
#include "listing/listing.h"
#include "net/proxyaddress.h"
#include "scopedenv.h"
#include "text/ascii.h"
#include "turkishlocale.h"

#include <gtest/gtest.h>

TEST(AsciiText, LetterCaseAndClasses)
{
    EXPECT_EQ(text::asciiLower("DIRECT Last-Modified ISO-8859-1 \xC4\xB0"), "direct last-modified iso-8859-1 \xC4\xB0");
    EXPECT_EQ(text::asciiUpper("__zrk i \xC4\xB1"), "__ZRK I \xC4\xB1");
    EXPECT_TRUE(text::asciiEqualNoCase("LAST-MODIFIED", "last-modified"));
    EXPECT_FALSE(text::asciiEqualNoCase("DIRECT", "d\xC4\xB1rect"));
    EXPECT_TRUE(text::asciiStartsWithNoCase("FILE:///x", "file:"));
    const struct {
        char c;
        bool digit, hex, alpha, blank;
    } classes[] = {
        {'7', true, true, false, false},   {'F', false, true, true, false}, {'g', false, false, true, false},
        {' ', false, false, false, true},  {'\t', false, false, false, true}, {'\v', false, false, false, true},
        {'\xB2', false, false, false, false},  // a superscript two in Latin-1
        {'\xA0', false, false, false, false},  // a no-break space in Latin-1
    };
    for (const auto &k : classes) {
        EXPECT_EQ(text::isAsciiDigit(k.c), k.digit) << int(k.c);
        EXPECT_EQ(text::isAsciiHexDigit(k.c), k.hex) << int(k.c);
        EXPECT_EQ(text::isAsciiAlpha(k.c), k.alpha) << int(k.c);
        EXPECT_EQ(text::isAsciiBlank(k.c), k.blank) << int(k.c);
    }
}

TEST(AsciiText, ProtocolTextReadsTheSameUnderATurkishLocale)
{
    testsupport::TurkishLocale turkish;
    if (!turkish.failure().empty())
        GTEST_SKIP() << turkish.failure();

    // A proxy list that ends in DIRECT.
    const auto route = remote::proxyRoute("http://a:1;DIRECT", "http://h/x");
    ASSERT_EQ(route.size(), 2u);
    EXPECT_TRUE(route[1].direct);
    EXPECT_EQ(remote::proxyForUrl("HTTP=h1:80;HTTPS=h2:443", "HTTPS://h/x"), "http://h2:443");

    // Header names in capitals.
    remote::HttpResponse response;
    response.headers = {{"LAST-MODIFIED", "FRI, 01 APR 2022 10:00:00 GMT"}, {"CONTENT-TYPE", "text/html"}};
    ASSERT_EQ(response.header("Last-Modified").value_or("-"), "FRI, 01 APR 2022 10:00:00 GMT");
    EXPECT_EQ(remote::parseHttpDate(*response.header("Last-Modified")), (remote::DateTime{2022, 4, 1, 10, 0, 0}));

    // Pages labelled Latin-1 or ASCII, in the header or in the page.
    const std::string quotes = "\x80 \x93x\x94";
    const std::string shown = "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D";  // € “x”
    for (const std::string contentType : {"text/html; charset=ISO-8859-1", "text/html; CHARSET=US-ASCII",
                                          "text/html; charset=LATIN1"})
        EXPECT_EQ(remote::decode_body(quotes, contentType), shown) << contentType;
    EXPECT_EQ(remote::decode_body("<META CHARSET=\"ISO-8859-1\">" + quotes, "text/html"),
              "<META CHARSET=\"ISO-8859-1\">" + shown);

    // A host that no_proxy names in capitals.
    testsupport::ScopedEnv env;
    env.set("http_proxy", "http://proxy:3128");
    env.set("no_proxy", "INTRANET.EXAMPLE");
    EXPECT_EQ(remote::environmentProxy("http://wiki.intranet.example/"), std::nullopt);
    EXPECT_EQ(remote::environmentProxy("http://INTERNET.example/").value_or("-"), "http://proxy:3128");
}
