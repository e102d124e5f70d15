/*
 * Checks the record kept for a fetched copy: key=value lines in a file of the copy's own name, in
 * a folder beside it. The tests write a record and read it back, give the reader bad texts made by
 * hand, and ask for a free numbered name. Each has a temporary folder of its own, so no state
 * passes between them.
 */
#include "remote/copyrecord.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

} // namespace

TEST(CopyRecord, WrittenReadAndRemovedBesideTheCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path copy = fs::path(dir.path().toStdString()) / "S2-2400001.zip";
    writeFile(copy, "zip");
    EXPECT_EQ(remote::readCopyRecord(copy), std::nullopt);

    remote::CopyRecord record;
    record.url = "https://h/ftp/Docs/S2-2400001.zip";
    record.fetched = {"2024/02/19 08:15", "27,3 KB", 27955};
    record.extraction = "S2-2400001";
    remote::writeCopyRecord(copy, record);
    const auto read = remote::readCopyRecord(copy);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url, record.url);
    EXPECT_EQ(read->fetched, record.fetched);
    EXPECT_EQ(read->extraction, record.extraction);
    // Only the copy and the records' folder, which holds the record alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path() / remote::RECORD_FOLDER), fs::directory_iterator()),
              1);

    // A line break in a text can not start a line of its own.
    record.fetched.date = "2024/02/19\nbytes=1";
    // The line break is stored as a blank. Kept as it is, it would put a line bytes=1 into the
    // record next to the true count of 27955.
    remote::writeCopyRecord(copy, record);
    EXPECT_EQ(remote::readCopyRecord(copy)->fetched.date, "2024/02/19 bytes=1");
    EXPECT_EQ(remote::readCopyRecord(copy)->fetched.bytes, 27955u);

    remote::removeCopyRecord(copy);
    EXPECT_EQ(remote::readCopyRecord(copy), std::nullopt);
    EXPECT_TRUE(fs::exists(copy));
}

TEST(CopyRecord, ARecordThatIsNotOursCountsForNothing)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    fs::create_directory(folder / remote::RECORD_FOLDER);
    // Twenty nines are about 10^20, past the 64-bit limit of about 1.8 * 10^19. The last text has
    // both needed keys, so only what follows them can make it fail.
    const std::string records[] = {
        "url=u\ndate=d\nsize=s\n",               // no byte count
        "date=d\nsize=s\nbytes=3\n",             // no URL
        "url=u\nbytes=3x\n",                     // not a number
        "url=u\nbytes=99999999999999999999\n",  // past 64 bits
        "url=u\nbytes=3\n" + std::string(70000, 'x'),
    };
    for (const auto &text : records) {
        writeFile(folder / remote::RECORD_FOLDER / "a.zip", text);
        EXPECT_EQ(remote::readCopyRecord(folder / "a.zip"), std::nullopt) << text.substr(0, 40);
    }
    // An unknown key does no harm, and date and size may be absent: url and bytes are enough.
    writeFile(folder / remote::RECORD_FOLDER / "a.zip", "url=u\nbytes=3\nother=x\n");
    EXPECT_TRUE(remote::readCopyRecord(folder / "a.zip"));
}

TEST(CopyRecord, TheFreeNumberedNameSkipsFilesAndRecords)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    writeFile(folder / "a.zip", "1");
    writeFile(folder / "a (2).zip", "2");
    remote::CopyRecord record;
    record.url = "u";
    remote::writeCopyRecord(folder / "a (3).zip", record);  // its copy is gone, its record is not
    // Numbers start at 2. a.zip and a (2).zip exist as files and a (3).zip only as a record, so 4
    // is the first free one.
    EXPECT_EQ(remote::freeNumberedName(folder.string() + "/", "a.zip"), "a (4).zip");

    EXPECT_TRUE(remote::isRecordFolderName(".Kestrune-Fetched"));
    EXPECT_FALSE(remote::isRecordFolderName("kestrune-fetched"));
}
