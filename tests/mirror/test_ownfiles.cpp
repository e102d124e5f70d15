// Remote entries named like the files the engine keeps in the destination:
// none is written, each is a named failure, and the record of fetched files
// stays as it was.
#include "enginefixture.h"

#include "mirror/ownfiles.h"
#include "turkishlocale.h"

using namespace enginetest;

namespace {

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(OwnFiles, NamesThatClash)
{
    Tree::RootNode root("/r");
    Tree::DirNode &sub = Tree::DirNode::create(root, "sub");
    struct Case {
        const Tree::Node &node;
        bool clashes;
    };
    const Case cases[] = {
        {Tree::FileNode::create(root, ".kestrune-mirror.db", "1 KB"), true},
        {Tree::FileNode::create(root, ".Kestrune-Mirror.DB-wal", "1 KB"), true},
        {Tree::FileNode::create(root, ".KESTRUNE-MIRROR.DB", "1 KB"), true},
        {Tree::FileNode::create(root, ".kestrune-mirror.db-shm", "1 KB"), true},
        {Tree::FileNode::create(root, ".kestrune-mirror.db-journal", "1 KB"), true},
        {Tree::DirNode::create(root, ".kestrune-mirror.db"), true},
        {Tree::FileNode::create(root, "a.txt__ZRK4242_7_0430123456", "1 KB"), true},
        {Tree::FileNode::create(sub, "a.txt__zrk4242_7_0430123456", "1 KB"), true},
        {Tree::FileNode::create(root, ".kestrune-write-test__ZRK1_1_0101000000", "1 KB"), true},
        // The record lives beside the top folder only.
        {Tree::FileNode::create(sub, ".kestrune-mirror.db", "1 KB"), false},
        {Tree::FileNode::create(root, ".kestrune-mirror.db.bak", "1 KB"), false},
        {Tree::FileNode::create(root, "a.txt__ZRK4242_7_043012345", "1 KB"), false},
        {Tree::FileNode::create(root, "S2-2400009.zip", "1 KB"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ownfiles::clash(c.node).has_value(), c.clashes) << c.node.fullpath();
    {
        // The same under a locale whose lower case of "I" is not "i".
        testsupport::TurkishLocale turkish;
        if (turkish.failure().empty()) {
            for (const auto &c : cases)
                EXPECT_EQ(ownfiles::clash(c.node).has_value(), c.clashes) << c.node.fullpath() << " in Turkish";
        }
    }
    EXPECT_EQ(*ownfiles::clash(cases[0].node),
              "\".kestrune-mirror.db\" is the mirror's own file (its record of fetched files); it is not written");
}

// A first run makes the record; a server that then shows entries named like
// the engine's own files gets each of them refused by name, while the record
// keeps every byte and still spares the unchanged file its request.
TEST_F(Engine, RemoteEntriesNeverReplaceTheMirrorsOwnFiles)
{
    server.addFile("/o/a.txt", "alpha");
    server.addFile("/o/sub/b.txt", "beta");
    {
        Mirror first(rec.statusCallback());
        run(first, "/o");
        ASSERT_EQ(rec.status.back(), "Downloading files [2/2]: Completed");
    }
    const fs::path record = lroot / FetchRecord::FILE_NAME;
    const std::string recordBytes = readAll(record);
    ASSERT_EQ(recordBytes.rfind("SQLite format 3", 0), 0u);

    // A temporary name of a process that can not exist (above Linux's
    // largest pid): a later run would take the file for a leftover and
    // remove it.
    const std::string temporary = "a.txt__ZRK4194305_1_0430123456";
    const std::vector<std::string> hostile = {
        "/o/.kestrune-mirror.db", "/o/.kestrune-mirror.db-wal", "/o/sub/" + temporary,
        "/o/.kestrune-mirror.db-shm/c.txt"};
    for (const auto &path : hostile)
        server.addFile(path, "not the mirror's");
    server.resetCounters();

    Mirror mirror(rec.statusCallback());
    run(mirror, "/o");

    EXPECT_TRUE(readAll(record) == recordBytes) << "the record changed";
    EXPECT_EQ(readAll(lroot / "a.txt"), "alpha");
    EXPECT_NE(readAll(lroot / ".kestrune-mirror.db-wal"), "not the mirror's");
    EXPECT_FALSE(fs::is_directory(lroot / ".kestrune-mirror.db-shm"));
    EXPECT_FALSE(fs::exists(lroot / "sub" / temporary));
    EXPECT_EQ(server.fileRequestCount(), 0) << "the record still decides";

    // Three files and one folder (whose file is then out of reach).
    std::vector<std::string> lines;
    for (const auto &f : mirror.failures())
        lines.push_back(failureLine(f));
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> expected = {
        "file   /.kestrune-mirror.db-shm/c.txt: not fetched: the folder " + lfolder
            + "/.kestrune-mirror.db-shm was left alone: \".kestrune-mirror.db-shm\" is the mirror's own file (its"
              " record of fetched files); it is not written",
        "file   /.kestrune-mirror.db-wal: \".kestrune-mirror.db-wal\" is the mirror's own file (its record of"
        " fetched files); it is not written",
        "file   /.kestrune-mirror.db: \".kestrune-mirror.db\" is the mirror's own file (its record of fetched"
        " files); it is not written",
        "file   /sub/" + temporary + ": \"" + temporary
            + "\" is named like the mirror's own temporary files; it is not written",
        "folder /.kestrune-mirror.db-shm: \".kestrune-mirror.db-shm\" is the mirror's own file (its record of"
        " fetched files); it is not written",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(rec.status.back(), "Downloading files [2/6]: Ended with 5 failures");
}
