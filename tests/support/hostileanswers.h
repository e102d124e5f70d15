#pragma once
// Answers that do not vouch for a file, each with the listing's size text of
// the file and the part of the failure's text that names the cause. The
// download tests and the mirror engine tests share them.
#include "rawserver.h"

#include <string>
#include <vector>

namespace testsupport {

struct HostileCase {
    std::string name;
    RawServer::Answer answer;
    std::string listed;  // the listing's size text
    std::string cause;   // in the failure's text
    bool passing = false;  // a failure that is worth another attempt
};

// The file as the server should have sent it: 3000 bytes, "2,9 KB".
inline std::string hostileFileBody()
{
    std::string s(3000, '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = char('a' + i % 19);
    return s;
}

inline std::vector<HostileCase> hostileCases()
{
    const std::string body = hostileFileBody();
    const std::string listed = "2,9 KB";
    const auto plain = [&body](const std::string &status, const std::string &headers = "") {
        return RawServer::reply(status, body, headers);
    };
    // 207 bytes ("0,2 KB"), as a proxy's page in place of the file.
    const std::string blockPage = "<html><head><title>Blocked</title></head><body><h1>Access denied</h1>"
                                  "<p>This site is blocked by your organisation's policy.</p>"
                                  "<p>Ask your administrator or the help desk, quoting this page.</p></body></html>";
    RawServer::Answer halfOfAHugeLength = RawServer::reply(
        "200 OK", body.substr(0, 1500), "Content-Length: 36893488147419103232\r\nConnection: close\r\n");
    halfOfAHugeLength.close = true;
    RawServer::Answer cut = RawServer::reply("200 OK", body.substr(0, 1000), "Content-Length: 3000\r\n");
    cut.close = true;
    return {
        {"partial.bin", plain("206 Partial Content", "Content-Range: bytes 0-2999/6000\r\n"), listed,
         "HTTP Error 206: Partial Content: "},
        {"choices.bin", plain("300 Multiple Choices"), listed, "HTTP Error 300: Multiple Choices: "},
        {"accepted.bin", plain("202 Accepted"), listed, "HTTP Error 202: Accepted: "},
        {"emptylocation.bin", plain("302 Found", "Location: \r\n"), listed, "HTTP Error 302: Found: "},
        {"nolocation.bin", plain("302 Found"), listed, "HTTP Error 302: Found: "},
        {"status600.bin", plain("600 Strange"), listed, "HTTP Error 600: Strange: "},
        {"status999.bin", plain("999 Request Denied"), listed, "HTTP Error 999: Request Denied: "},
        {"zerolength.bin", plain("200 OK", "Content-Length: 0\r\n"), listed,
         "size 0 KB does not match the listing's 2,9 KB: "},
        {"hugelength.bin", halfOfAHugeLength, listed,
         "Content-Length is not a whole number of at most 64 bits (36893488147419103232): "},
        {"rubbishlength.bin", plain("200 OK", "Content-Length: 3000abc\r\n"), listed, "Content-Length"},
        {"cut.bin", cut, listed, "transfer closed with 2000 bytes remaining", true},
        {"blockpage.bin", RawServer::reply("200 OK", blockPage), "1,9 KB",
         "size 0,2 KB does not match the listing's 1,9 KB: "},
        {"toftp.bin", plain("302 Found", "Location: ftp://127.0.0.1:9/file.bin\r\n"), listed,
         "redirected to ftp://127.0.0.1:9/file.bin, which is neither http nor https"},
    };
}

} // namespace testsupport
