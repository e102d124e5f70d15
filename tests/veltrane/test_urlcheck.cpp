/*
 * Checks the functions that turn the text of the address field into a server and a folder path,
 * and a path back into text. On the way in, urlparse() splits the text, check_url() judges the two
 * parts joined again, and decodePath() undoes the percent escapes once. On the way out,
 * addressPath() escapes a path for display. The last test sends each name round the whole way, so
 * a change to one direction has to be matched in the other. Text beyond ASCII is written as UTF-8
 * bytes.
 */
#include "veltrane/veltraneutil.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Address, CheckUrl)
{
    struct Case {
        const char *text;
        bool valid;
    } const cases[] = {
        {"https://192.0.2.10:8080/ftp/", true},
        {"http://192.0.2.10/ftp", true},
        {"192.0.2.10/ftp", true},
        {"999.1.22.333", true},
        {"1.2.3/ftp", false},
        {"https://www.3gpp.org/ftp", true},
        {"www.3gpp.org", true},
        {"https://my-host.example.co.uk:443/a/b.c/d?x=1&y=%20", true},
        {"files.example://8080/ftp", false},
        {"HTTP://www.3gpp.org", false},
        {"ftp://www.3gpp.org", false},
        {"localhost/ftp", false},
        {"http://localhost:8080/ftp", false},
        {"host.toolongtld", false},
        {"https://www.3gpp.org/ftp#top", false},
        {"https://www.3gpp.org/ftp/a b", true},  // folder names hold blanks
        {"https://www.3gpp.org/ftp/a%20b/", true},
        {"https://www.3gpp.org/ftp/a\tb", false},
        {"https://www.3gpp.org/ftp\n", false},
        {"", false},
        {" ", false},
        {"https://www.3gpp.org/ftp/\xD0\xA1\xD0\xBF\xD0\xB5\xD1\x86_\xE4\xBC\x9A\xE8\xAE\xAE", true},
        {"https://www.3gpp.org:\xD9\xA8\xD9\xA0/ftp", true},            // Arabic-Indic digits as port
        {"\xD9\xA1\xD9\xA9.0.2.\xD9\xA1/ftp", true},                     // and in an address
        {"https://www.3gpp.org/ftp/\xE2\x82\xAC", false},                // a symbol is no word character
        {"https://www.3gpp.org/ftp/Rel-18+ (draft)/a,b;c'd!/~x@y:z$*/", true},  // as a browser shows them
        {"https://www.3gpp.org/ftp/a[b]", false},
        {"https://www.3gpp.org/ftp/a\"b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(veltraneutil::check_url(c.text), c.valid) << c.text;
}

TEST(Address, Urlparse)
{
    struct Case {
        const char *text;
        const char *base;
        const char *path;
    } const cases[] = {
        {"https://192.0.2.10:8080/ftp/", "https://192.0.2.10:8080", "/ftp/"},
        {"192.0.2.10/ftp", "http://192.0.2.10", "/ftp"},
        {"files.example:8080/ftp", "files.example://", "8080/ftp"},
        {"localhost:8080", "localhost://", "8080"},
        {"1host.example:80/x", "http://1host.example:80", "/x"},
        {"https://www.3gpp.org/ftp/Specs?sortby=date#top", "https://www.3gpp.org", "/ftp/Specs"},
        {"https://h.example#a?b", "https://h.example", ""},
        {"https://h.example?q=/x", "https://h.example", ""},
        {"https://h.example/a;b/c;type=a", "https://h.example", "/a;b/c"},
        {"HTTPS://H.Example/Ftp", "https://H.Example", "/Ftp"},
        {"www.3gpp.org", "http://www.3gpp.org", ""},
        {"http:/ftp", "http://", "/ftp"},
        {"", "http://", ""},
    };
    for (const Case &c : cases) {
        const auto [base, path] = veltraneutil::urlparse(c.text);
        EXPECT_EQ(base, c.base) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
    }
    // The typed host with a port but no scheme fails the check afterwards.
    const auto parts = veltraneutil::urlparse("files.example:8080/ftp");
    EXPECT_FALSE(veltraneutil::check_url(parts.base + parts.path));
}

TEST(Address, PathsAreDecodedOnce)
{
    // "%2520" becomes "%20" and is left at that; a second pass would turn it into a blank and lead
    // to another folder. A "%" without two hexadecimal digits behind it stays as it is.
    struct Case {
        const char *pasted;
        const char *decoded;
    } const cases[] = {
        {"/ftp/Meeting%20A/", "/ftp/Meeting A/"},
        {"/ftp/a%2520b/", "/ftp/a%20b/"},
        {"/ftp/r%C3%A9sum%c3%a9/", "/ftp/r\xC3\xA9sum\xC3\xA9/"},
        {"/ftp/100%/", "/ftp/100%/"},
        {"/ftp/%zz%4", "/ftp/%zz%4"},
        {"/ftp/caf%E9/", "/ftp/caf%E9/"},  // no UTF-8 behind the escapes: kept as pasted
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(veltraneutil::decodePath(c.pasted), c.decoded) << c.pasted;
}

// Whatever the address field shows for a folder, Return goes to that same
// folder, and a browser given the text reaches it too.
TEST(Address, ShownPathsComeBackAsTheFolder)
{
    // "%", "#" and "?" have to be escaped, as they would otherwise read as an escape, a fragment
    // or a query: "100%" is shown as "100%25" and decodes to "100%" again. Letters of other
    // scripts stay readable, while symbols such as the euro sign are escaped because check_url()
    // refuses them. The literal before "break" is split since its "b" would be read as one more
    // hexadecimal digit.
    struct Case {
        const char *name;
        const char *shown;  // of the name, in the field
    } const cases[] = {
        {"Meeting A", "Meeting%20A"},
        {" two  blanks ", "%20two%20%20blanks%20"},
        {"hash#tag", "hash%23tag"},
        {"100%", "100%25"},
        {"a%20b literal", "a%2520b%20literal"},
        {"%zz", "%25zz"},
        {"why?", "why%3F"},
        {"a?b=c&d", "a%3Fb=c&d"},
        {"Rel-18+", "Rel-18+"},
        {"C++ (draft), v1;2", "C++%20(draft),%20v1;2"},
        {"r\xC3\xA9sum\xC3\xA9 \xE4\xBC\x9A\xE8\xAE\xAE", "r\xC3\xA9sum\xC3\xA9%20\xE4\xBC\x9A\xE8\xAE\xAE"},
        {"5 \xE2\x82\xAC", "5%20%E2%82%AC"},
        {"no\xC2\xA0" "break", "no%C2%A0break"},
        {"trailing...", "trailing..."},
        {"x.", "x."},
        {"tab\there\x7F", "tab%09here%7F"},
        {"emoji \xF0\x9F\x93\x81", "emoji%20%F0%9F%93%81"},
        {"a[1]\"q\"<b>", "a%5B1%5D%22q%22%3Cb%3E"},
    };
    const std::string base = "https://www.3gpp.org";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/ftp/" + std::string(c.name) + "/";
        const std::string shown = base + veltraneutil::addressPath(path);
        EXPECT_EQ(shown, base + "/ftp/" + c.shown + "/");

        // Return in the field: split, checked, decoded once.
        const auto parts = veltraneutil::urlparse(shown);
        EXPECT_EQ(parts.base, base);
        EXPECT_TRUE(veltraneutil::check_url(parts.base + parts.path)) << parts.path;
        EXPECT_EQ(veltraneutil::decodePath(parts.path), path);

        // Copied into a browser.
        const QUrl url(QString::fromStdString(shown));
        EXPECT_TRUE(url.isValid());
        // Null and not just empty: a bare "#" or "?" in the text would already give a part that is
        // empty but present.
        EXPECT_TRUE(url.fragment().isNull());
        EXPECT_TRUE(url.query().isNull());
        EXPECT_EQ(url.path(QUrl::FullyDecoded).toStdString(), path);
    }
}

} // namespace
