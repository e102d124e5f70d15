/*
 * Tests the command line at two levels. The CommandLine tests call the parser and
 * cmdline::parsePosition directly, capturing what they print. The CommandLineProcess test starts
 * the built program through a shell and judges it by exit status and output, which also covers the
 * proxy lines printed between parsing and the final check.
 */
#include "launcher/cmdline.h"
#include "launcher/position.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace {

// A status of -1 means that the process did not exit normally.
struct ProcessRun {
    int status = -1;
    std::string out;
};

// Runs the real executable with `args` (shell-quoted by the caller) and
// collects its standard output and its exit status.
ProcessRun runKestrune(const std::string &args, bool withStderr = false)
{
    // The environment variable names the program under test; without it the shell looks for
    // "kestrune" on its PATH.
    const char *exe = std::getenv("KESTRUNE_EXE");
    // The program path is quoted here but `args` is not, so the shell splits it. Input comes from
    // /dev/null, so the program can not wait for the terminal.
    std::string cmd = std::string("'") + (exe ? exe : "kestrune") + "' " + args + " </dev/null"
                      + (withStderr ? " 2>&1" : " 2>/dev/null");
    ProcessRun r;
    FILE *p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    // Reads to the end of the output before pclose, so that a full pipe can not block the child.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    // The wait status packs several facts together; the exit code is valid only after a normal
    // exit, not after a signal.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Both streams are fresh on each call and the targets are overwritten, so a loop sees only the
// text of its latest case.
cmdline::ParseOutcome parseOf(std::vector<std::string> argv, std::string *out = nullptr,
                              std::string *err = nullptr)
{
    argv.insert(argv.begin(), "kestrune");
    std::ostringstream o, e;
    auto r = cmdline::parseArguments(argv, o, e);
    if (out)
        *out = o.str();
    if (err)
        *err = e.str();
    return r;
}

} // namespace

TEST(CommandLine, FormsOfOptions)
{
    auto r = parseOf({"--cmd", "mirror", "--base=http://h", "--rfp", "/a/", "--lf", "/tmp/x", "--geo=200x200"});
    ASSERT_TRUE(r.args);
    EXPECT_EQ(cmdline::parseLine(*r.args),
              "Parse: cmd = mirror, baseurl = http://h, rfp = /a/, lfolder = /tmp/x, geo = 200x200");

    // "--geo" ends up empty because its second use replaces "1x1".
    r = parseOf({"--geo", "1x1", "--geo", "", "--rfp="});
    ASSERT_TRUE(r.args);
    EXPECT_EQ(cmdline::parseLine(*r.args), "Parse: cmd = None, baseurl = None, rfp = , lfolder = None, geo = ");

    r = parseOf({});
    ASSERT_TRUE(r.args);
    EXPECT_EQ(cmdline::parseLine(*r.args),
              "Parse: cmd = None, baseurl = None, rfp = None, lfolder = None, geo = None");
}

TEST(CommandLine, RejectionsAndHelp)
{
    std::string out, err;
    // An unknown option, a stray word, a missing value, an option in place of a value and an
    // unknown short option must all be refused with status 2.
    for (const std::vector<std::string> &bad : std::vector<std::vector<std::string>>{
             {"--bogus", "1"}, {"stray"}, {"--geo"}, {"--rfp", "--cmd", "x"}, {"-x"}}) {
        const auto r = parseOf(bad, &out, &err);
        EXPECT_FALSE(r.args);
        EXPECT_EQ(r.exitStatus, 2) << bad[0];
        EXPECT_NE(err.find("usage:"), std::string::npos);
        EXPECT_NE(err.find("error:"), std::string::npos);
        EXPECT_TRUE(out.empty());
    }
    // "-h" takes effect even after a valid option.
    const auto h = parseOf({"--cmd", "mirror", "-h"}, &out, &err);
    EXPECT_FALSE(h.args);
    EXPECT_EQ(h.exitStatus, 0);
    EXPECT_NE(out.find("This script processes some arguments."), std::string::npos);
    EXPECT_NE(out.find("identify which program to launch one of 'mirror' or 'veltrane'"), std::string::npos);
    EXPECT_NE(out.find("Local folder path for storing the mirrored folder"), std::string::npos);
}

TEST(CommandLine, PositionText)
{
    using P = std::optional<std::pair<int, int>>;
    // The capture must be read before the loop starts its own, since only one can be active at a
    // time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdline::parsePosition(std::string("200x200")), P({200, 200}));
    EXPECT_EQ(cmdline::parsePosition(std::string("200X150")), P({200, 150}));
    EXPECT_EQ(cmdline::parsePosition(std::string(" -5 x +7 ")), P({-5, 7}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Absent and empty text both give no position; whether they print anything is not checked.
    EXPECT_EQ(cmdline::parsePosition(std::nullopt), P());
    EXPECT_EQ(cmdline::parsePosition(std::string()), P());
    for (const char *bad : {"200", "1x2x3", "ax1", "1x", "99999999999x1"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(cmdline::parsePosition(std::string(bad)), P()) << bad;
        EXPECT_NE(testing::internal::GetCapturedStdout(), "") << bad;
    }
}

TEST(CommandLineProcess, HelpRejectionAndMissingValues)
{
    // Help must end the program before it prints the parsed arguments or looks for a proxy.
    ProcessRun r = runKestrune("-h");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage:"), std::string::npos);
    EXPECT_EQ(r.out.find("Parse:"), std::string::npos);
    EXPECT_EQ(r.out.find("Setting proxy"), std::string::npos);

    // The usage text goes to standard error, which this run discards, so the output is empty.
    r = runKestrune("--nope");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");

    // The first case leaves out --lfolder. The second passes an empty --rfp, which the shell hands
    // over as a real but empty argument and which must count as missing too.
    for (const char *args : {"--cmd mirror --baseurl http://h --rfp /a/", "--cmd veltrane --baseurl http://h "
                                                                            "--rfp '' --lfolder /tmp"}) {
        r = runKestrune(args);
        EXPECT_EQ(r.status, 1) << args;
        // Searching from one character past the first match finds only a second copy.
        const auto first = r.out.find("Parse:");
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(r.out.find("Parse:", first + 1), std::string::npos) << "printed twice";
        // Holds only where proxy discovery finds nothing, so the outcome depends on the
        // environment of the test run.
        EXPECT_NE(r.out.find("Setting proxy to None\n"), std::string::npos);
        // What libcurl can answer a proxy with here, after the proxy lines.
        EXPECT_NE(r.out.find("Setting proxy to None\nProxy authentication: "), std::string::npos) << r.out;
        // Missing values are reported only after the proxy lines, and with status 1 instead of the
        // parser's 2.
        EXPECT_NE(r.out.find("Error: --baseurl, --rfp, --lfolder must be present\n"), std::string::npos);
    }
}
