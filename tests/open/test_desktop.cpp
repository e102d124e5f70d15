/*
 * Checks that the four open functions pass their path or address on unchanged, by installing a
 * desktop that records calls instead of opening anything.
 */
#include "mirror/mutil.h"
#include "veltrane/veltraneutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorder : public remote::Desktop {
public:
    void openPath(const std::string &path) override { calls.push_back("path " + path); }
    void openUrl(const std::string &url) override { calls.push_back("url " + url); }
    std::vector<std::string> calls;
};

TEST(Desktop, OpenersReachTheInstalledDesktopUnchanged)
{
    Recorder recorder;
    remote::setDesktop(&recorder);
    veltraneutil::os_open("rel/a b.doc");
    veltraneutil::url_open("https://h.example/ftp/index.htm?x=1");
    mutil::os_open("/tmp/m folder");
    mutil::startfile("https://h.example/ftp/Specs/");
    // The recorder lives on this test's stack, so it is uninstalled before the checks. Passing
    // null brings back the system desktop, as the last check confirms.
    remote::setDesktop(nullptr);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"path rel/a b.doc",
                                                        "url https://h.example/ftp/index.htm?x=1",
                                                        "path /tmp/m folder", "url https://h.example/ftp/Specs/"}));
    EXPECT_EQ(&remote::desktop(), &remote::systemDesktop());
}

} // namespace
