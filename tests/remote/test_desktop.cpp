/*
 * Checks how paths and URLs travel from the opener functions to the desktop. The first test
 * installs a recording desktop and compares what arrives, in order. The second, left out on
 * Windows and macOS, controls what PATH offers as xdg-open and checks that a failed start or exit
 * status becomes a DesktopError.
 */
#include "mirror/mutil.h"
#include "veltrane/veltraneutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both kinds of call go into one list under their own prefix, so a wrong order shows up as well as
// a path sent as a URL.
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
    // The installed pointer refers to a local object, so it is taken back before the test ends.
    // Null brings back the system desktop.
    remote::setDesktop(nullptr);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"path rel/a b.doc",
                                                        "url https://h.example/ftp/index.htm?x=1",
                                                        "path /tmp/m folder", "url https://h.example/ftp/Specs/"}));
    EXPECT_EQ(&remote::desktop(), &remote::systemDesktop());
}

#ifndef _WIN32
#ifndef __APPLE__
// The checked open runs the real xdg-open found on PATH; here a stand-in
// script that ends as the real one does.
TEST(Desktop, CheckedOpenReportsAnOpenerThatCannotStartOrFindsNoProgram)
{
    QTemporaryDir bin;
    const auto opener = [&](const char *body) {
        QFile script(bin.path() + "/xdg-open");
        script.remove();
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray savedPath = qgetenv("PATH");
    // This folder becomes the whole PATH, so an installed xdg-open can't be picked up and the
    // scripts must manage with shell built-ins.
    qputenv("PATH", bin.path().toUtf8());
    struct Case {
        const char *script;  // nullptr: no xdg-open at all
        const char *reason;  // nullptr: opened
    } const cases[] = {
        {nullptr, "xdg-open could not be started"},
        {"exit 3", "no program to open it was found (xdg-open status 3)"},
        {"exit 4", "the program that opens it failed (xdg-open status 4)"},
        {"exit 0", nullptr},
    };
    // The row without a script has to stay first, because later rows leave their xdg-open in the
    // folder.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script ? c.script : "none");
        if (c.script)
            opener(c.script);
        try {
            remote::os_open_checked("/tmp/a b.doc");
            EXPECT_EQ(c.reason, nullptr);
        } catch (const remote::DesktopError &e) {
            ASSERT_NE(c.reason, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // The text reaches the opener as one argument.
    opener("printf '%s' \"$1\" > \"${0%/*}/arg\"");
    // Had the text been split at its space, the script would have saved only the part before it.
    remote::url_open_checked("https://h.example/ftp/a b.htm");
    QFile arg(bin.path() + "/arg");
    ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
    EXPECT_EQ(arg.readAll(), "https://h.example/ftp/a b.htm");
    qputenv("PATH", savedPath);
}
#endif
#endif

} // namespace
