#include <gtest/gtest.h>

#include <array>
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
