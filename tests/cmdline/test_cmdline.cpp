/*
 * Exercises cmdline::parseArguments in memory, with string streams in place of the standard ones.
 * Accepted arguments are compared through the text of cmdline::parseLine, where an option that was
 * not given reads None. Refused ones are judged by exit status and by which stream received text.
 */
#include "cmdline/cmdline.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

cmdline::ParseOutcome parseOf(std::vector<std::string> argv, std::string *out = nullptr,
                              std::string *err = nullptr)
{
    // The parser expects the program name in front, as in a real argv.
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
    // Mixes "--name value" with "--name=value", and shortens baseurl and lfolder to "--base" and
    // "--lf".
    auto r = parseOf({"--cmd", "mirror", "--base=http://h", "--rfp", "/a/", "--lf", "/tmp/x", "--geo=200x200"});
    ASSERT_TRUE(r.args);
    EXPECT_EQ(cmdline::parseLine(*r.args),
              "Parse: cmd = mirror, baseurl = http://h, rfp = /a/, lfolder = /tmp/x, geo = 200x200");

    // The last of a repeated option wins, and an empty value stays distinct from None.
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
    // In the fourth case "--cmd" must not be taken as the value of "--rfp".
    for (const std::vector<std::string> &bad : std::vector<std::vector<std::string>>{
             {"--bogus", "1"}, {"stray"}, {"--geo"}, {"--rfp", "--cmd", "x"}, {"-x"}}) {
        const auto r = parseOf(bad, &out, &err);
        EXPECT_FALSE(r.args);
        EXPECT_EQ(r.exitStatus, 2) << bad[0];
        EXPECT_NE(err.find("usage:"), std::string::npos);
        EXPECT_NE(err.find("error:"), std::string::npos);
        EXPECT_TRUE(out.empty());
    }
    // Help also leaves args unset, but with status 0 and its text on the output stream.
    const auto h = parseOf({"--cmd", "mirror", "-h"}, &out, &err);
    EXPECT_FALSE(h.args);
    EXPECT_EQ(h.exitStatus, 0);
    EXPECT_NE(out.find("This script processes some arguments."), std::string::npos);
    EXPECT_NE(out.find("identify which program to launch one of 'mirror' or 'veltrane'"), std::string::npos);
    EXPECT_NE(out.find("Local folder path for storing the mirrored folder"), std::string::npos);
}
