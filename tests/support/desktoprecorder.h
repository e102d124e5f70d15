#pragma once
// Records what a window asks the desktop to open, in place of the desktop,
// for as long as it exists; called from task threads.
#include "remote/desktop.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class DesktopRecorder : public remote::Desktop {
public:
    DesktopRecorder() { remote::setDesktop(this); }
    ~DesktopRecorder() override { remote::setDesktop(nullptr); }
    void openPath(const std::string &path) override { add("path " + path); }
    void openUrl(const std::string &url) override { add("url " + url); }
    void openPathChecked(const std::string &path) override
    {
        openPath(path);
        failIfAsked();
    }
    void openUrlChecked(const std::string &url) override
    {
        openUrl(url);
        failIfAsked();
    }
    // When set, every checked open fails with this text, as when the
    // desktop has no opener or no program for the type.
    std::string failure;
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void failIfAsked() const
    {
        if (!failure.empty())
            throw remote::DesktopError(failure);
    }
    void add(const std::string &call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

} // namespace testsupport
