/*
 * Checks the temporary names made for downloads: the original name followed by a suffix that tells
 * processes, threads and times apart, with long names shortened at the stem.
 */
#include "remote/tmpfilename.h"

#include "platform/names.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <regex>
#include <thread>

#include <unistd.h>

namespace {

// The suffix: process, thread, month day hour minute second.
const QRegularExpression SUFFIX("__ZRK\\d+_\\d+_\\d{10}$");

} // namespace

TEST(TmpFileName, Form)
{
    const std::string name = remote::tmpfilename("report.doc");
    const std::regex form("report\\.doc__ZRK" + std::to_string(getpid()) + "_([0-9]+)_[0-9]{10}");
    std::smatch m;
    // Stops the test on a mismatch, as the captured thread part is read below.
    ASSERT_TRUE(std::regex_match(name, m, form)) << name;
    std::string other;
    // This thread is still alive while the other runs, so their ids cannot coincide.
    std::thread([&] { other = remote::tmpfilename("report.doc"); }).join();
    std::smatch m2;
    ASSERT_TRUE(std::regex_match(other, m2, form)) << other;
    EXPECT_NE(m[1].str(), m2[1].str());  // another thread, another name
}

TEST(TmpFileName, ALongNameIsCutOnACharacterBoundaryAndTheSuffixStays)
{
    std::string longName;
    for (int i = 0; i < 200; ++i)
        longName += "\xC3\xA9";  // 400 bytes
    const std::string name = remote::tmpfilename(longName);
    EXPECT_LE(platform::nameLength(name), platform::MAX_NAME_LENGTH);
    EXPECT_TRUE(SUFFIX.match(QString::fromStdString(name)).hasMatch()) << name;
    const std::string stem = name.substr(0, name.find("__ZRK"));
    // Each character here takes two bytes, so an odd length would mean half a character.
    EXPECT_EQ(stem.size() % 2, 0u) << "cut inside a character";
    // Finding the stem at position 0 means that it is an unchanged beginning of the long name.
    EXPECT_EQ(longName.rfind(stem, 0), 0u);
}
