/*
 * Checks the in-memory tree of folders and files: how its nodes are linked, counted, walked and
 * printed, which names are accepted, and how a byte count becomes a size text. Nodes come from
 * create(), which puts each under a parent and returns a reference; the root's counters and walks
 * then take it in. Walks are compared as text, one line per node, so that their content and order
 * are checked together.
 */
#include "mirror/Tree.h"
#include "mirror/mirror.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Tree;

namespace {

template <typename T>
std::string texts(const std::vector<T *> &nodes)
{
    std::string s;
    for (const Node *n : nodes)
        s += n->text() + "\n";
    return s;
}

// / holds X (files z.doc, a.doc, then folder Y with f.zip) and Z.
struct Fixture {
    // Members are initialised in the order they are declared, and create() needs its parent to
    // exist, so a folder must stay above its contents. The same order decides the sibling order
    // that the walks below expect.
    RootNode root{"/a/b/"};
    DirNode &x = DirNode::create(root, "X", "2023/04/30 12:34");
    FileNode &z = FileNode::create(x, "z.doc", "1,5 KB", "2023/04/30 12:35");
    FileNode &a = FileNode::create(x, "a.doc", "2 KB");
    DirNode &y = DirNode::create(x, "Y");
    FileNode &f = FileNode::create(y, "f.zip", "0 KB");
    DirNode &zf = DirNode::create(root, "Z");
};

} // namespace

TEST(Tree, NewRoot)
{
    RootNode root("/a/b/");
    EXPECT_EQ(root.fullpath(), "/");
    EXPECT_EQ(root.path(), "");
    EXPECT_EQ(root.root, &root);
    EXPECT_EQ(root.parent, nullptr);
    // The root counts itself, so a tree without entries already has one folder.
    EXPECT_EQ(root.nfolders, 1);
    EXPECT_EQ(root.nfiles, 0);
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.text(), "[R] / (HOME: /a/b/)");
    EXPECT_EQ(root.nodetype(), "R");
    EXPECT_TRUE(root.isfolder());
    EXPECT_EQ(texts(root.nodes()), "[R] / (HOME: /a/b/)\n");
    EXPECT_EQ(root.folders().size(), 1u);
    EXPECT_TRUE(root.files().empty());
    std::ostringstream out;
    root.show({}, out);
    EXPECT_EQ(out.str(), " [R] / (HOME: /a/b/)\n");
}

TEST(Tree, CountersPathsWalkAndPrintout)
{
    Fixture t;
    EXPECT_EQ(t.root.nfolders, 4);
    EXPECT_EQ(t.root.nfiles, 3);

    EXPECT_EQ(t.x.path(), "/");
    EXPECT_EQ(t.x.fullpath(), "/X");
    // path() is the containing folder with its closing slash, so path() plus the name gives
    // fullpath().
    EXPECT_EQ(t.y.path(), "/X/");
    EXPECT_EQ(t.y.fullpath(), "/X/Y");
    EXPECT_EQ(t.f.path(), "/X/Y/");
    EXPECT_EQ(t.f.fullpath(), "/X/Y/f.zip");
    EXPECT_EQ(t.f.root, &t.root);
    EXPECT_EQ(t.f.parent, &t.y);
    EXPECT_EQ(t.z.getsize(), "1,5 KB");
    EXPECT_EQ(t.z.date, "2023/04/30 12:35");
    EXPECT_EQ(t.y.date, "");
    EXPECT_EQ(t.y.type, TYPE_DIR);
    EXPECT_EQ(t.f.nodetype(), "F");
    EXPECT_TRUE(t.f.isfile());
    EXPECT_FALSE(t.f.isfolder());

    // Files created before the subfolder come first, whatever their names.
    EXPECT_EQ(texts(t.root.nodes()),
              "[R] / (HOME: /a/b/)\n[D] /X\n[F] /X/z.doc\n[F] /X/a.doc\n[D] /X/Y\n[F] /X/Y/f.zip\n[D] /Z\n");
    // A walk from X starts with X itself and leaves out its sibling Z.
    EXPECT_EQ(texts(t.x.traverse()), "[D] /X\n[F] /X/z.doc\n[F] /X/a.doc\n[D] /X/Y\n[F] /X/Y/f.zip\n");
    EXPECT_EQ(texts(t.root.folders()),
              "[R] / (HOME: /a/b/)\n[D] /X\n[D] /X/Y\n[D] /Z\n");
    EXPECT_EQ(texts(t.root.files()),
              "[F] /X/z.doc\n[F] /X/a.doc\n[F] /X/Y/f.zip\n");

    // The printout shows folders only, three spaces deeper per level: 1 for the root, 4 for X, 7
    // for Y.
    std::ostringstream out;
    t.root.show({}, out);
    EXPECT_EQ(out.str(), " [R] / (HOME: /a/b/)\n    [D] /X\n       [D] /X/Y\n    [D] /Z\n");

    std::ostringstream node;
    node << t.f;
    EXPECT_EQ(node.str(), "[F] /X/Y/f.zip");
}

TEST(Tree, FilesInTheRootPrintOneLine)
{
    RootNode root("/r");
    FileNode::create(root, "a", "1 KB");
    FileNode::create(root, "b", "1 KB");
    EXPECT_EQ(root.files()[1]->fullpath(), "/b");
    EXPECT_EQ(root.files()[1]->path(), "/");
    std::ostringstream out;
    root.show({}, out);
    EXPECT_EQ(out.str(), " [R] / (HOME: /r)\n");
}

TEST(Tree, NameRule)
{
    RootNode root("/r");
    DirNode &good = DirNode::create(root, "good");
    DirNode &bad = DirNode::create(root, "..");
    EXPECT_TRUE(nameok(root));
    EXPECT_TRUE(nameok(good));
    EXPECT_TRUE(nameok(FileNode::create(good, "f.txt", "1 KB")));
    EXPECT_FALSE(nameok(bad));
    // The same f.txt passed under "good": a bad folder above spoils every path through it.
    EXPECT_FALSE(nameok(FileNode::create(bad, "f.txt", "1 KB")));
    for (const char *name : {"", ".", "..", "a/b", "a\\b"})
        EXPECT_FALSE(nameok(FileNode::create(good, name, "1 KB"))) << name;
}

TEST(GetKB, Table)
{
    // Tenths are cut off, not rounded, and a zero tenth is dropped: 1126 bytes are 10.99 tenths,
    // giving "1 KB", while 1127 are 11.005, giving "1,1 KB".
    const std::pair<std::uint64_t, const char *> cases[] = {
        {0, "0 KB"},        {102, "0 KB"},    {103, "0,1 KB"},     {1023, "0,9 KB"},
        {1024, "1 KB"},     {1126, "1 KB"},   {1127, "1,1 KB"},    {1536, "1,5 KB"},
        {1600, "1,5 KB"},   {1048576, "1024 KB"}, {999950, "976,5 KB"}, {1000000, "976,5 KB"},
    };
    for (const auto &[size, text] : cases)
        EXPECT_EQ(getKB(size), text) << size;
}
