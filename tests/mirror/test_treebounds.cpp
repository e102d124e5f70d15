// A server whose tree has no end: the search stops at its bounds (depth and
// number of entries), each folder past them is a named failure, and what lies
// within them is copied.
#include "enginefixture.h"

using namespace enginetest;

namespace {

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(Engine, EndlessDepthStopsAtTheDeepestLevel)
{
    server.setEndless("/endless");
    fs::path deepest = lroot, beyond;
    std::string beyondPath;
    for (int level = 0; level < MAX_DEPTH; ++level)
        deepest /= "d0";
    beyond = deepest / "d0";
    for (int level = 0; level <= MAX_DEPTH; ++level)
        beyondPath += "/d0";
    // An older copy past the bound stays as it is.
    fs::create_directories(beyond);
    std::ofstream(beyond / "old.txt") << "older";

    Mirror mirror(rec.statusCallback());
    run(mirror, "/endless");

    EXPECT_EQ(server.listingRequestCount(), MAX_DEPTH + 1);
    EXPECT_EQ(readAll(deepest / "f.txt"), "e");
    EXPECT_FALSE(fs::exists(beyond / "f.txt"));
    EXPECT_EQ(readAll(beyond / "old.txt"), "older");
    ASSERT_EQ(mirror.failures().size(), 1u);
    EXPECT_EQ(failureLine(mirror.failures()[0]),
              "folder " + beyondPath + ": more than 64 levels below the mirrored folder; not listed");
    const int files = MAX_DEPTH + 1;
    EXPECT_EQ(rec.status.back(),
              "Downloading files [" + std::to_string(files) + "/" + std::to_string(files) + "]: Ended with 1 failures");
    EXPECT_EQ(rec.p1.back(), 100);
}

// Three folders in every folder: the tree takes whole listings while they
// fit in its bound, and leaves every later folder empty, by name.
TEST_F(Engine, EndlessWidthStopsAtTheTreeBound)
{
    server.setEndless("/wide", 3);
    constexpr std::size_t BOUND = 40;  // the root and 9 listings of 4 entries fit
    Mirror mirror(rec.statusCallback());
    mirror.setTreeBound(BOUND);
    run(mirror, "/wide");

    const Tree::RootNode &tree = *mirror.tree();
    EXPECT_LE(std::size_t(tree.nfolders + tree.nfiles), BOUND);
    EXPECT_EQ(tree.nfiles, 9);
    // 4 of the 9 folders at the second level, and the 15 below the other 5.
    const auto failures = mirror.failures();
    ASSERT_EQ(failures.size(), 19u);
    for (const auto &f : failures)
        EXPECT_EQ(f.cause, "its 4 entries would take the tree past 40 files and folders; it is left empty")
            << f.relativePath;
    EXPECT_EQ(rec.status.back(), "Downloading files [9/9]: Ended with 19 failures");
    EXPECT_GE(rec.p1.back(), 99);  // thirds of thirds add up to just below 1
}
