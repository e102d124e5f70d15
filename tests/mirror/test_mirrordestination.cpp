// The destination: what ends a run, what stays with one folder, what is
// never written through, what earlier runs left, and when a present file is
// fetched again.
#include "enginefixture.h"

#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace enginetest;

namespace {

// Root writes into read-only folders anyway; without CAP_DAC_OVERRIDE (on
// this thread and the threads it starts) it meets the folder's mode.
class NoOverride {
public:
    NoOverride()
    {
        if (geteuid() != 0)
            return;
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~NoOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

void setMtime(const fs::path &p, std::int64_t t)
{
    const timeval times[2] = {{time_t(t), 0}, {time_t(t), 0}};
    ASSERT_EQ(lutimes(p.c_str(), times), 0);
}

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned long long deadPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<unsigned long long>(child);
}

} // namespace

// When the destination itself can not take the copy, the run ends with
// "ERROR: ..." before any file is asked for.
TEST_F(Engine, DestinationThatTakesNothingEndsTheRun)
{
    server.addFile("/d/a.txt", "a");
    struct Case {
        std::string name;
        std::function<std::string()> prepare;  // gives the destination
        std::string cause;
    };
    const fs::path base = fs::path(tmp.path().toStdString());
    const Case cases[] = {
        {"read-only", [&] {
             fs::create_directories(base / "ro");
             fs::permissions(base / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return (base / "ro").string();
         },
         "Can not write in "},
        {"under a file", [&] {
             std::ofstream(base / "blocker") << "x";
             return (base / "blocker" / "a" / "copy").string();
         },
         "cannot create directory: Not a directory [" + (base / "blocker" / "a").string() + "]"},
        {"a file", [&] {
             std::ofstream(base / "plain") << "x";
             return (base / "plain").string();
         },
         "Not a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lfolder = c.prepare();
        server.resetCounters();
        Recorder r;
        Mirror mirror(r.statusCallback());
        {
            NoOverride asUser;
            configure(mirror);
            testing::internal::CaptureStdout();
            mirror.read(server.baseUrl(), "/d");
            mirror.copy(lfolder, r.downloads());
            testing::internal::GetCapturedStdout();
        }
        ASSERT_TRUE(mirror.fatalError());
        EXPECT_NE(mirror.fatalError()->find(c.cause), std::string::npos) << *mirror.fatalError();
        EXPECT_EQ(r.status.back(), "ERROR: " + *mirror.fatalError());
        EXPECT_EQ(server.fileRequestCount(), 0);
        EXPECT_TRUE(r.p2.empty());
    }
    fs::permissions(base / "ro", fs::perms::owner_all);
}

// Folders missing above the destination are made with it.
TEST_F(Engine, DestinationUnderMissingFoldersIsMade)
{
    server.addFile("/d/a.txt", "a");
    server.addFile("/d/X/b.txt", "b");
    lroot = fs::path(tmp.path().toStdString()) / "one" / "two" / "copy";
    lfolder = lroot.string();
    Mirror mirror(rec.statusCallback());
    run(mirror, "/d");

    EXPECT_FALSE(mirror.fatalError());
    EXPECT_EQ(rec.status.back(), "Downloading files [2/2]: Completed");
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"X/", "X/b.txt", "a.txt"}));
    EXPECT_EQ(readAll(lroot / "X" / "b.txt"), "b");
}

// A folder that can not be made ready is reported and left alone with
// everything below it; the rest of the tree is copied. A user's file in the
// place of a folder keeps its content and its time.
TEST_F(Engine, FolderPassFailuresStayWithTheirFolder)
{
    server.addFile("/f/X/a.txt", "a");
    server.addFile("/f/X/Y/b.txt", "b");
    server.addFile("/f/Z/z.txt", "z");
    server.addFolder("/f/Z", "30.04.2023");  // a date that can not be read
    server.addFile("/f/c.txt", "c");
    fs::create_directories(lroot);
    std::ofstream(lroot / "X") << "mine";
    setMtime(lroot / "X", 1000000000);

    Mirror mirror(rec.statusCallback());
    run(mirror, "/f");

    EXPECT_EQ(readAll(lroot / "X"), "mine");
    EXPECT_EQ(mtimeOf(lroot / "X"), 1000000000);
    EXPECT_EQ(server.requestsOf("/f/X/a.txt") + server.requestsOf("/f/X/Y/b.txt") + server.requestsOf("/f/Z/z.txt"), 0);
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"X", "Z/", "c.txt"}));
    EXPECT_EQ(mirror.failedFolders(), 2);
    EXPECT_EQ(mirror.failed(), 3);
    EXPECT_EQ(rec.status.back(), "Downloading files [1/4]: Ended with 5 failures");
    const auto list = mirror.failures();
    const auto folderX = std::find_if(list.begin(), list.end(), [](const auto &f) { return f.remotePath == "/f/X"; });
    ASSERT_NE(folderX, list.end());
    EXPECT_NE(folderX->cause.find("a file stands where this folder must go"), std::string::npos);
}

TEST_F(Engine, NothingIsWrittenThroughSymbolicLinks)
{
    server.addFile("/l/X/a.txt", "a");
    server.addFile("/l/b.txt", "b");
    server.addFile("/l/c.txt", "c");
    const fs::path outside = fs::path(tmp.path().toStdString()) / "outside";
    fs::create_directories(outside / "dir");
    std::ofstream(outside / "file") << "keep";
    fs::create_directories(lroot);
    fs::create_directory_symlink(outside / "dir", lroot / "X");
    fs::create_symlink(outside / "file", lroot / "b.txt");

    Mirror mirror(rec.statusCallback());
    run(mirror, "/l");

    EXPECT_TRUE(fs::is_empty(outside / "dir"));
    EXPECT_EQ(readAll(outside / "file"), "keep");
    EXPECT_TRUE(fs::is_symlink(lroot / "b.txt"));
    EXPECT_EQ(readAll(lroot / "c.txt"), "c");
    EXPECT_EQ(server.requestsOf("/l/X/a.txt") + server.requestsOf("/l/b.txt"), 0);
    EXPECT_EQ(rec.status.back(), "Downloading files [1/3]: Ended with 3 failures");
}

// Temporary files of a run that was killed go when a later run reaches
// their folder; those of running processes stay. A name too long for a
// temporary suffix still downloads.
TEST_F(Engine, LeftoversOfKilledRunsGoAndLongNamesFit)
{
    const std::string longName = std::string(246, 'n') + ".txt";
    server.addFile("/k/sub/" + longName, "long");
    fs::create_directories(lroot / "sub");
    const std::string stamp = "_77_1216101010";
    const std::string dead = "a.doc__ZRK" + std::to_string(deadPid()) + stamp;
    const std::string alive = "b.doc__ZRK1" + stamp;
    const std::string mine = "c.doc__ZRK" + std::to_string(getpid()) + stamp;
    for (const auto &name : {dead, alive, mine})
        std::ofstream(lroot / "sub" / name) << "partial";

    Mirror mirror(rec.statusCallback());
    run(mirror, "/k");

    EXPECT_EQ(rec.status.back(), "Downloading files [1/1]: Completed");
    EXPECT_EQ(readAll(lroot / "sub" / longName), "long");
    EXPECT_FALSE(fs::exists(lroot / "sub" / dead));
    EXPECT_TRUE(fs::exists(lroot / "sub" / alive));
    EXPECT_TRUE(fs::exists(lroot / "sub" / mine));
}

// A file is fetched again when the listing shows it changed or the local
// copy is no longer what was written, even with the same size text; an
// unchanged tree costs no file request.
TEST_F(Engine, ChangedFilesAreFetchedAgain)
{
    server.addFile("/c/same-size.txt", std::string(2000, 'a'), "2023/04/30 12:34");
    server.addFile("/c/cut-locally.txt", std::string(2000, 'c'));
    server.addFile("/c/steady.txt", std::string(2000, 's'));
    const auto runOnce = [&] {
        server.resetCounters();
        Recorder r;
        Mirror mirror(r.statusCallback());
        run(mirror, "/c");
        return r.status.back();
    };
    EXPECT_EQ(runOnce(), "Downloading files [3/3]: Completed");
    EXPECT_EQ(server.fileRequestCount(), 3);

    EXPECT_EQ(runOnce(), "Downloading files [3/3]: Completed");
    EXPECT_EQ(server.fileRequestCount(), 0);

    // Revised on the server with the same size text; shortened locally
    // within the same size text.
    server.addFile("/c/same-size.txt", std::string(2000, 'b'), "2023/05/01 09:00");
    fs::resize_file(lroot / "cut-locally.txt", 1990);
    EXPECT_EQ(getKB(1990), getKB(2000));
    EXPECT_EQ(runOnce(), "Downloading files [3/3]: Completed");
    auto asked = server.requestedPaths();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/c", "/c/cut-locally.txt", "/c/same-size.txt"}));
    EXPECT_EQ(readAll(lroot / "same-size.txt"), std::string(2000, 'b'));
    EXPECT_EQ(fs::file_size(lroot / "cut-locally.txt"), 2000u);

    EXPECT_EQ(runOnce(), "Downloading files [3/3]: Completed");
    EXPECT_EQ(server.fileRequestCount(), 0);
}
