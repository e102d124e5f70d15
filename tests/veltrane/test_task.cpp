/*
 * Checks how mirror processes are started, first with the launcher replaced by a recorder and then
 * with real detached programs. The recorder joins a program and its arguments into one line, so a
 * whole command line is compared as text. A real start is seen only through the file its child
 * leaves in a temporary folder, polled for up to ten seconds. The launcher and the proxy
 * configuration are global to the process, so a test that changes one of them puts it back at its
 * end.
 */
#include "veltrane/task.h"
#include "veltrane/veltraneconfig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <string>
#include <vector>

namespace {

class Recorder : public task::Launcher {
public:
    bool startDetached(const std::string &program, const std::vector<std::string> &args) override
    {
        // Each argument gets brackets of its own, so an empty one shows as "[]" and "[/Specs/A
        // b/]" can not be taken for two.
        std::string line = program;
        for (const auto &a : args)
            line += " [" + a + "]";
        calls.push_back(line);
        return result;
    }
    std::vector<std::string> calls;
    bool result = true;
};

TEST(Task, MirrorLaunchesStartThisExecutableWithTheMirrorCommandLine)
{
    // QCoreApplication keeps references to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "test_urlcheck";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(self)).isAbsolute());

    Recorder recorder;
    task::setLauncher(&recorder);
    EXPECT_TRUE(task::launch_mirror("https://h.example/ftp", "/Specs/A b/", "/tmp/dl/A b", std::string("150x130")));
    EXPECT_TRUE(task::launch_mirror("https://h.example/ftp", "/Specs/", "/tmp/dl/"));
    // The recorder still notes a call that it reports as failed, hence the third line expected
    // below.
    recorder.result = false;
    EXPECT_FALSE(task::launch_mirror("u", "/r/", "l"));
    // The recorder lives in this test's frame, so the global pointer to it has to go before the
    // test returns.
    task::setLauncher(nullptr);

    const std::string head = self + " [--cmd] [mirror] [--baseurl] [https://h.example/ftp] [--rfp] ";
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{
                  head + "[/Specs/A b/] [--lfolder] [/tmp/dl/A b] [--geo] [150x130]",
                  head + "[/Specs/] [--lfolder] [/tmp/dl/] [--geo] []",
                  self + " [--cmd] [mirror] [--baseurl] [u] [--rfp] [/r/] [--lfolder] [l] [--geo] []"}));
}

// The real launcher: arguments reach the program as they are, never through
// a shell, and a program that does not exist is reported.
TEST(Task, RealDetachedStart)
{
    QTemporaryDir tmp;
    const QString touch = QStandardPaths::findExecutable("touch");
    if (touch.isEmpty())
        GTEST_SKIP() << "no touch program";
    const QString file = tmp.path() + "/a b;$(echo x)'\"";
    ASSERT_TRUE(task::launch_program(touch.toStdString(), {file.toStdString()}));
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(file) && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    EXPECT_TRUE(QFileInfo::exists(file));
    // Exactly one file, under the full name: nothing was split at the blank or the semicolon, and
    // nothing was expanded.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});

    EXPECT_FALSE(task::launch_program((tmp.path() + "/no-such-program").toStdString(), {}));
}

// A started mirror finds the explorer's proxy in its environment: the
// address as found, or DIRECT when there was none.
TEST(Task, StartedProgramsAreHandedTheExplorersProxy)
{
    const QString sh = QStandardPaths::findExecutable("sh");
    if (sh.isEmpty())
        GTEST_SKIP() << "no sh program";
    QTemporaryDir tmp;
    const struct {
        std::optional<std::string> found;
        QByteArray handed;
    } cases[] = {{std::string("http://u:pw@127.0.0.1:9"), "http://u:pw@127.0.0.1:9"}, {std::nullopt, "DIRECT"}};
    int n = 0;
    for (const auto &c : cases) {
        veltraneconfig::setProxyConfiguration(c.found);
        const QString file = tmp.path() + "/handed" + QString::number(++n);
        // The script writes to "$1.part" and renames it, so the file polled for below appears only
        // with its text complete. The second "sh" fills $0, which makes the path $1.
        ASSERT_TRUE(task::launch_program(sh.toStdString(), {"-c", "printf %s \"$KESTRUNE_FOUND_PROXY\" >\"$1.part\"; "
                                                                  "mv \"$1.part\" \"$1\"",
                                                            "sh", file.toStdString()}));
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(file) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.handed);
    }
    veltraneconfig::setProxyConfiguration(std::nullopt);
}

} // namespace
