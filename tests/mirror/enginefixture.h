/*
 * Drives a Mirror through a read and then a copy, and keeps what its callbacks deliver for a test
 * to check afterwards. The fixture owns the server, the temporary folder and one Recorder, whose
 * vectors are filled under a mutex. Its run() connects just the two progress callbacks, so a test
 * that checks status or messages hands those callbacks to the Mirror itself.
 */
#pragma once
// What the engine tests share: a local listing server, a destination in a
// temporary folder, and a recorder of what the engine reports.
#include "listingserver.h"
#include "mirror/mirror.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

namespace enginetest {

namespace fs = std::filesystem;

inline constexpr std::int64_t LAST_MODIFIED_EPOCH = 1682858096;  // Sun, 30 Apr 2023 12:34:56 GMT
// 56 seconds less than the value above, because a listing row carries no seconds; a test can thus
// tell which of the two dates a time was taken from.
inline constexpr std::int64_t FOLDER_DATE_EPOCH = 1682858040;    // 2023/04/30 12:34

inline std::int64_t mtimeOf(const fs::path &p)
{
    // Zeroed first, so a failed stat records a test failure and the function gives 0.
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    return std::int64_t(st.st_mtime);
}

// Every file and folder below `root`, relative, sorted.
inline std::vector<std::string> contents(const fs::path &root)
{
    std::vector<std::string> out;
    if (!fs::exists(root))
        return out;
    // Folders end in "/" and the engine's own record file is left out; a root that does not exist
    // gives an empty list.
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.path().filename() != FetchRecord::FILE_NAME)
            out.push_back(fs::relative(e.path(), root).generic_string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// What the engine reports, from whichever thread.
struct Recorder {
    mutable std::mutex m;
    std::vector<std::string> status, messages;
    std::vector<int> p1, p2;
    std::function<void(const std::string &)> onStatus;

    Mirror::TextCallback statusCallback()
    {
        return [this](const std::string &t) {
            {
                std::lock_guard<std::mutex> g(m);
                status.push_back(t);
            }
            // Called after the lock is released: the mutex is not recursive, so a hook that calls
            // count() would otherwise block on itself.
            if (onStatus)
                onStatus(t);
        };
    }
    Mirror::TextCallback messageCallback()
    {
        return [this](const std::string &t) {
            std::lock_guard<std::mutex> g(m);
            messages.push_back(t);
        };
    }
    Mirror::ProgressCallback search()
    {
        return [this](int p) {
            std::lock_guard<std::mutex> g(m);
            p1.push_back(p);
        };
    }
    Mirror::ProgressCallback downloads()
    {
        return [this](int p) {
            std::lock_guard<std::mutex> g(m);
            p2.push_back(p);
        };
    }
    int count(const std::string &text) const
    {
        std::lock_guard<std::mutex> g(m);
        return int(std::count(status.begin(), status.end(), text));
    }
};

class Engine : public ::testing::Test {
protected:
    testsupport::ListingServer server;
    QTemporaryDir tmp;
    // Built from tmp, as lfolder is from lroot, so these three must stay declared in this order.
    fs::path lroot = fs::path(tmp.path().toStdString()) / "copy";
    std::string lfolder = lroot.string();
    Recorder rec;

    // Retries come quickly, and reports go to the temporary folder.
    void configure(Mirror &mirror)
    {
        mirror.setRetryBackoff(std::chrono::milliseconds(10));
        mirror.setReportFolder(tmp.path().toStdString() + "/reports");
    }

    // Runs read and copy with the standard output captured; gives the output.
    std::string run(Mirror &mirror, const std::string &rfolder)
    {
        configure(mirror);
        testing::internal::CaptureStdout();
        mirror.read(server.baseUrl(), rfolder, rec.search());
        mirror.copy(lfolder, rec.downloads());
        return testing::internal::GetCapturedStdout();
    }
};

inline std::string listingPage(const std::vector<std::pair<std::string, std::string>> &rows)
{
    std::string html = "<html><body><table>\n";
    // Names go in unescaped, so a row can carry markup such as a link.
    for (const auto &[name, size] : rows)
        html += "<tr><td></td><td>" + name + "</td><td>2023/04/30 12:34</td><td>" + size + "</td></tr>\n";
    return html + "</table></body></html>\n";
}

} // namespace enginetest
