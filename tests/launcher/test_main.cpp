#include "loopback.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

// The real executable: what it prints and how it ends before any window opens.
namespace {

struct ProcessRun {
    int status = -1;
    std::string out;
};

// Runs the real executable with `args` (shell-quoted by the caller) and
// collects its standard output and its exit status.
ProcessRun runKestrune(const std::string &args, bool withStderr = false, const std::string &environment = "")
{
    const char *exe = std::getenv("KESTRUNE_EXE");
    std::string cmd = environment + "'" + (exe ? exe : "kestrune") + "' " + args + " </dev/null"
                      + (withStderr ? " 2>&1" : " 2>/dev/null");
    ProcessRun r;
    FILE *p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace

TEST(CommandLineProcess, HelpRejectionAndMissingValues)
{
    ProcessRun r = runKestrune("-h");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage:"), std::string::npos);
    EXPECT_EQ(r.out.find("Parse:"), std::string::npos);
    EXPECT_EQ(r.out.find("Setting proxy"), std::string::npos);

    r = runKestrune("--nope");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");

    for (const char *args : {"--cmd mirror --baseurl http://h --rfp /a/", "--cmd veltrane --baseurl http://h "
                                                                            "--rfp '' --lfolder /tmp"}) {
        r = runKestrune(args);
        EXPECT_EQ(r.status, 1) << args;
        const auto first = r.out.find("Parse:");
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(r.out.find("Parse:", first + 1), std::string::npos) << "printed twice";
        EXPECT_NE(r.out.find("Setting proxy to None\n"), std::string::npos);
        // What libcurl can answer a proxy with here, after the proxy lines.
        EXPECT_NE(r.out.find("Setting proxy to None\nProxy authentication: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Error: --baseurl, --rfp, --lfolder must be present\n"), std::string::npos);
    }
}

// The program started as the child that runs a proxy script (as proxy
// discovery starts it on Windows): the request on standard input, the
// answer on standard output, nothing else of the program.
TEST(CommandLineProcess, ProxyScriptChildAnswersOnItsOutput)
{
    const char *exe = std::getenv("KESTRUNE_EXE");
    const struct {
        const char *script;
        const char *answer;
    } cases[] = {
        {"function FindProxyForURL(url, host) { return \"PROXY \" + host + \":3128\"; }", "APROXY h.example:3128"},
        {"function FindProxyForURL(url, host) {", "E"},
    };
    for (const auto &c : cases) {
        const std::string cmd = std::string("printf '%s\\n%s\\n%s' 'https://h.example' 'h.example' '") + c.script
                                + "' | '" + (exe ? exe : "kestrune") + "' --pac-eval 2>/dev/null";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        const int st = pclose(p);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << c.script;
        EXPECT_EQ(out.substr(0, std::string(c.answer).size()), c.answer) << c.script << ": " << out;
        EXPECT_EQ(out.find("Parse:"), std::string::npos) << "nothing else of the program";
    }
}

// A mirror started by the explorer takes the proxy that the explorer found
// (handed in its environment) and does not look again; the password in it
// is never printed.
TEST(CommandLineProcess, AMirrorTakesTheProxyHandedToIt)
{
    const struct {
        const char *handed;
        const char *line;
    } cases[] = {
        {"http://u:s3cr3t@127.0.0.1:9", "Setting proxy to http://u:***@127.0.0.1:9\n"},
        {"DIRECT", "Setting proxy to None\n"},
    };
    for (const auto &c : cases) {
        const ProcessRun r = runKestrune(std::string("--cmd mirror --baseurl http://h"), false,
                                         std::string("KESTRUNE_FOUND_PROXY='") + c.handed + "' ");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("Proxy found by the explorer: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("s3cr3t"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Proxy server is not used."), std::string::npos) << "no discovery of its own";
    }
}

// A PAC address that takes connections and never answers holds discovery up
// for its whole time limit: the window shows at once all the same, and its
// status line says what it waits for.
TEST(CommandLineProcess, AWindowShowsWhileAProxyScriptDoesNotAnswer)
{
    // (libproxy goes direct to loopback servers without asking the script.)
    // Listening, never accepting: the system completes the connections and
    // the request waits for an answer that does not come.
    int port = 0;
    const int silent = testsupport::boundLoopbackSocket(port);
    ASSERT_EQ(listen(silent, 16), 0);
    const QString pac = QStringLiteral("pac+http://127.0.0.1:%1/proxy.pac").arg(port);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const char *exe = std::getenv("KESTRUNE_EXE");
    const QStringList commands[] = {
        {"--cmd", "mirror", "--baseurl", "http://archive.example:9", "--rfp", "/a/", "--lfolder", home.filePath("to")},
        {"--cmd", "veltrane", "--baseurl", "http://archive.example:9", "--rfp", "/a/", "--lfolder", home.filePath("to")},
    };
    for (const QStringList &args : commands) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTRUNE_ECHO_STATUS", "1");
        environment.insert("http_proxy", pac);
        environment.insert("no_proxy", "");
        environment.insert("PX_CONFIG_ORDER", "config_envvar");
        environment.insert("HOME", home.path());
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString::fromLocal8Bit(exe ? exe : "kestrune"), args);
        ASSERT_TRUE(process.waitForStarted()) << args.join(' ').toStdString();
        QByteArray out;
        const QByteArray looking = QStringLiteral("status: Looking for the proxy\u2026\n").toUtf8();
        // Well before the proxy script's limit of 10 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!out.contains(looking) && process.state() == QProcess::Running
               && std::chrono::steady_clock::now() < deadline) {
            process.waitForReadyRead(200);
            out += process.readAll();
        }
        EXPECT_TRUE(out.contains(looking)) << args.join(' ').toStdString() << ":\n" << out.toStdString();
        EXPECT_FALSE(out.contains("Setting proxy to")) << "discovery still runs: " << out.toStdString();
        process.kill();
        process.waitForFinished();
    }
    close(silent);
}
