#pragma once
// What the mirror window's tests share: the application, a desktop that
// records what it is asked to open, and a temporary folder that is also the
// per-user folder (failure reports and the like go there).
#include "guitest.h"
#include "remote/desktop.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testmirror {

class DesktopRecorder : public remote::Desktop {
public:
    void openPath(const std::string &path) override { paths.push_back(path); }
    void openUrl(const std::string &url) override { urls.push_back(url); }
    std::vector<std::string> paths;
    std::vector<std::string> urls;
};

class MirrorWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        guitest::app();
        remote::setDesktop(&desktop);
        ASSERT_TRUE(tmp.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.path() + "/data-home"));
    }
    void TearDown() override { remote::setDesktop(nullptr); }

    // Where the window copies to.
    std::string local() const { return tmp.path().toStdString() + "/copy"; }

    DesktopRecorder desktop;
    QTemporaryDir tmp;
};

} // namespace testmirror
