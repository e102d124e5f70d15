// The mirror against a server that redirects a folder asked for without its
// trailing "/": after the first such redirect the other folders are asked
// for with the "/", and no request path holds "//".
#include "enginefixture.h"
#include "nginxorigin.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace enginetest;

namespace {

int countOf(const std::vector<std::string> &requests, const std::string &status)
{
    return int(std::count_if(requests.begin(), requests.end(),
                             [&](const std::string &r) { return r.rfind(status + " ", 0) == 0; }));
}

} // namespace

TEST(FolderSlash, ARerunAsksEachFolderOnceAfterTheFirstRedirect)
{
    testsupport::NginxOrigin origin;
    if (!origin.failure().empty())
        GTEST_SKIP() << origin.failure();
    // Three folders of two folders of one file: ten folders in all.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const std::string path = "/d" + std::to_string(i) + "/s" + std::to_string(j) + "/f.txt";
            origin.addFile("/top" + path, "file " + path, LAST_MODIFIED_EPOCH);
        }
    origin.writeListingPages();
    const std::vector<std::string> local{"d0/",      "d0/s0/", "d0/s0/f.txt", "d0/s1/", "d0/s1/f.txt",
                                         "d1/",      "d1/s0/", "d1/s0/f.txt", "d1/s1/", "d1/s1/f.txt",
                                         "d2/",      "d2/s0/", "d2/s0/f.txt", "d2/s1/", "d2/s1/f.txt"};
    constexpr int FOLDERS = 10;

    QTemporaryDir tmp;
    const std::string lfolder = tmp.path().toStdString() + "/copy";
    struct Case {
        const char *rfolder;
        // Redirects at most: the mirrored folder's own, or those of its
        // folders asked for at once before the first answer came back.
        int redirects;
    };
    const Case cases[] = {{"/top", 1}, {"/top/", 3}, {"//top//", 3}};
    bool first = true;
    for (const Case &c : cases) {
        origin.clearRequests();
        Recorder rec;
        Mirror mirror(rec.statusCallback());
        mirror.setReportFolder(tmp.path().toStdString() + "/reports");
        testing::internal::CaptureStdout();
        mirror.read(origin.baseUrl(), c.rfolder, rec.search());
        mirror.copy(lfolder, rec.downloads());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rec.status.back(), "Downloading files [6/6]: Completed") << c.rfolder;
        EXPECT_EQ(contents(lfolder), local) << c.rfolder;

        const std::vector<std::string> requests = origin.requests();
        const int redirects = countOf(requests, "301");
        RecordProperty(std::string("requests ") + c.rfolder,
                       std::to_string(requests.size()) + " of which " + std::to_string(redirects) + " redirects");
        EXPECT_LE(redirects, c.redirects) << c.rfolder;
        EXPECT_EQ(countOf(requests, "200"), FOLDERS + (first ? 6 : 0)) << c.rfolder;
        EXPECT_EQ(int(requests.size()), FOLDERS + (first ? 6 : 0) + redirects) << c.rfolder;
        for (const std::string &r : requests)
            EXPECT_EQ(r.find("//"), std::string::npos) << c.rfolder << ": " << r;
        first = false;
    }
}
